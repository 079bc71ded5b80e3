#include "scripts/script_list.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

#include "app_logger.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "qobject_pointer.h"
#include "repositories/script_repository.h"
#include "script_filter_service.h"
#include "scripts/library_changes.h"
#include "scripts/script_load.h"

namespace tarnwick {

ScriptList::ScriptList(ProviderContainer& container, const Session& session)
    : _container(container), _session(session), _changes(container.read(libraryChangesProvider)) {
    // The user leaving sees an empty catalog until the next read makes one for the new session.
    // Answers asked for in the session that come later change nothing.
    onSessionEnd(container, this, [this] {
        _sessionEnded = true;
        if (_libraryIds) _libraryIds->settle();  // the first load waits no longer
        resetState();
    });
    if (!session.isSignedIn()) return;
    // The library changed elsewhere (a download, a deletion): the marks follow it.
    onLibraryChanged(*_changes, this, [this] {
        startDetached(loadMyScripts(), QStringLiteral("加载我的辅助失败"));
    });
    // Bound to the container as well: neither may be gone when the load starts.
    QTimer::singleShot(0, &container, [self = QPointer<ScriptList>(this)] {
        if (self) startDetached(self->loadMyScriptsThenData(), QStringLiteral("加载辅助列表失败"));
    });
}

QCoro::Task<> ScriptList::loadMyScriptsThenData() {
    QPointer<ScriptList> self(this);
    // Loading from the start: while the library's ids come, the catalog is not "empty" yet.
    ScriptListState loading = _state;
    loading.isLoading = true;
    setState(loading);
    // The library's ids come first, so the cards show at once whether they are in the library;
    // a library that has not answered within kLibraryIdsWait does not hold the catalog back
    // (the ids mark the cards whenever they arrive).
    const auto ids = std::make_shared<LibraryIdsArrival>();
    _libraryIds = ids;
    startDetached(loadMyScriptsAndSettle(), QStringLiteral("加载我的辅助失败"));
    if (!ids->isSettled()) co_await qCoro(ids.get(), &LibraryIdsArrival::settled, kLibraryIdsWait);
    if (self && !_sessionEnded) co_await loadData();
}

QCoro::Task<> ScriptList::loadMyScriptsAndSettle() {
    // Settled however the load ends, also when the notifier has gone meanwhile.
    const std::shared_ptr<LibraryIdsArrival> ids = _libraryIds;
    std::exception_ptr error;
    try {
        co_await loadMyScripts();
    } catch (...) {
        error = std::current_exception();
    }
    if (ids) ids->settle();
    if (error) std::rethrow_exception(error);
}

void ScriptList::setState(ScriptListState state) {
    if (state == _state) return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QList<ScriptModel> ScriptList::filteredScripts() const {
    return ScriptFilterService::apply(_state.scripts, {_state.keyword, _state.selectedTagId,
                                                       _state.selectedSort, _state.sortOrder});
}

QCoro::Task<> ScriptList::loadData() {
    QPointer<ScriptList> self(this);
    ScriptListState loading = _state;
    loading.isLoading = true;
    loading.errorMessage.reset();
    setState(loading);
    const ScriptLoadOutcome outcome =
        co_await loadScripts(_container, &ScriptRepository::getScriptList);
    if (!self || _sessionEnded) co_return;
    ScriptListState done = _state;
    done.isLoading = false;
    done.errorMessage = outcome.errorMessage;
    if (outcome.scripts) {
        done.scripts = *outcome.scripts;
        for (ScriptModel& s : done.scripts) s.isDownloaded = done.myScriptIds.contains(s.id);
    }
    setState(done);
}

QCoro::Task<> ScriptList::loadMyScripts() {
    QPointer<ScriptList> self(this);
    const auto repository = _container.tryRead(scriptRepositoryProvider);
    if (!repository) co_return;
    const auto result = co_await repository->getMyScripts();
    if (!self || _sessionEnded || result.isFailure()) co_return;  // the ids stay as they were
    ScriptListState next = _state;
    next.myScriptIds.clear();
    for (const ScriptModel& s : result.value()) next.myScriptIds.insert(s.id);
    for (ScriptModel& s : next.scripts) s.isDownloaded = next.myScriptIds.contains(s.id);
    setState(next);
}

QCoro::Task<bool> ScriptList::addToMyScripts(ScriptModel script) {
    QPointer<ScriptList> self(this);
    const auto& user = _session.user;
    if (!user || user->id.isEmpty()) {
        ScriptListState failed = _state;
        failed.errorMessage = QStringLiteral("用户未登录");
        setState(failed);
        co_return false;
    }
    const auto repository = _container.read(scriptRepositoryProvider);
    const auto result = co_await repository->addToMyScripts(user->id, script.id);
    if (!self || _sessionEnded) co_return result.isSuccess();
    if (result.isFailure()) {
        AppLogger::error(QStringLiteral("添加到我的辅助失败: ") + result.failure().message());
        ScriptListState failed = _state;
        failed.errorMessage = result.failure().message();
        setState(failed);
        co_return false;
    }
    ScriptListState added = _state;
    added.myScriptIds.insert(script.id);
    for (ScriptModel& s : added.scripts)
        if (s.id == script.id) s.isDownloaded = true;
    setState(added);
    _changes->announce(this);
    co_return true;
}

void ScriptList::updateKeyword(const QString& keyword) {
    ScriptListState next = _state;
    next.keyword = keyword;
    setState(next);
}

void ScriptList::updateTagId(std::optional<QString> tagId) {
    ScriptListState next = _state;
    next.selectedTagId = std::move(tagId);
    setState(next);
}

void ScriptList::updateSort(std::optional<QString> sortKey) {
    ScriptListState next = _state;
    next.selectedSort = std::move(sortKey);
    setState(next);
}

void ScriptList::toggleSortOrder() {
    ScriptListState next = _state;
    next.sortOrder =
        next.sortOrder == QLatin1String("asc") ? QStringLiteral("desc") : QStringLiteral("asc");
    setState(next);
}

void ScriptList::clearError() {
    ScriptListState next = _state;
    next.errorMessage.reset();
    setState(next);
}

void ScriptList::resetState() {
    setState(ScriptListState{});
}

const Provider<ScriptList> scriptListProvider(
    QStringLiteral("scriptListProvider"),
    [](ProviderContainer& c) { return makeQObjectShared<ScriptList>(c, *c.read(sessionProvider)); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick
