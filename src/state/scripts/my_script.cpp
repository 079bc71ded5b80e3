#include "scripts/my_script.h"

#include <qcorosignal.h>
#include <QPointer>
#include <QTimer>

#include "analytics.h"
#include "app_logger.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "qobject_pointer.h"
#include "repositories/script_repository.h"
#include "script_filter_service.h"
#include "scripts/library_changes.h"
#include "scripts/script_load.h"
#include "scripts/script_running.h"
#include "taskbar_downloads.h"

namespace tarnwick {

MyScript::MyScript(ProviderContainer& container, const Session& session)
    : _container(container),
      _session(session),
      _changes(container.read(libraryChangesProvider)),
      _taskbar(container.read(taskbarDownloadsProvider)) {
    // The user leaving sees an empty library until the next read makes one for the new session.
    // Answers asked for in the session that come later change nothing.
    onSessionEnd(container, this, [this] {
        _sessionEnded = true;
        resetState();
    });
    if (!session.isSignedIn()) return;
    // An assistant added from the catalog: the library loads again.
    onLibraryChanged(*_changes, this,
                     [this] { startDetached(loadData(), QStringLiteral("加载我的辅助失败")); });
    // Bound to the container as well: neither may be gone when the load starts.
    QTimer::singleShot(0, &container, [self = QPointer<MyScript>(this)] {
        if (self) startDetached(self->loadData(), QStringLiteral("加载我的辅助失败"));
    });
}

void MyScript::setState(MyScriptState state) {
    if (state == _state) return;
    _state = std::move(state);
    // The downloads also show on the taskbar button.
    _taskbar->scriptsChanged(_state.downloadProgress);
    Q_EMIT stateChanged();
}

QList<ScriptModel> MyScript::filteredAndSortedScripts() const {
    return ScriptFilterService::apply(
        _state.scripts, {_state.searchKeyword, std::nullopt, _state.sortBy, _state.sortOrder});
}

QCoro::Task<> MyScript::loadData() {
    // Asked again while a load runs: the library may have changed after that load's request
    // went out (two quick adds from the catalog), so one more load follows it.
    if (_state.isLoading) {
        _reloadWanted = true;
        co_return;
    }
    QPointer<MyScript> self(this);
    do {
        _reloadWanted = false;
        MyScriptState loading = _state;
        loading.isLoading = true;
        loading.errorMessage.reset();
        setState(loading);
        const ScriptLoadOutcome outcome =
            co_await loadScripts(_container, &ScriptRepository::getMyScripts);
        if (!self || _sessionEnded) co_return;
        MyScriptState done = _state;
        done.isLoading = false;
        done.errorMessage = outcome.errorMessage;
        if (outcome.scripts) done.scripts = *outcome.scripts;
        setState(done);
    } while (_reloadWanted);
}

void MyScript::updateSearchKeyword(const QString& keyword) {
    MyScriptState next = _state;
    next.searchKeyword = keyword;
    setState(next);
}

void MyScript::resetState() {
    // A start that waits for an answer is stopped: on the next turn, once every listener of
    // the session's end (the start's own cancel token among them) has heard of it.
    if (!_askingFor.isEmpty()) {
        const std::shared_ptr<ChangeAnswer> answer = _changeAnswer;
        QTimer::singleShot(0, answer.get(), [answer] { Q_EMIT answer->answered(false); });
    }
    setState(MyScriptState{});
}

MyScript::~MyScript() {
    // Nobody can answer any more: the waiting start stops.
    if (!_askingFor.isEmpty()) Q_EMIT _changeAnswer->answered(false);
}

void MyScript::answerChange(const QString& scriptId, bool goOn) {
    if (_askingFor.isEmpty() || _askingFor != scriptId) return;
    Q_EMIT _changeAnswer->answered(goOn);
}

QCoro::Task<bool> MyScript::askAboutChange(QPointer<MyScript> self, QString scriptId,
                                           ScriptSourceChange change) {
    if (!self || !self->_askingFor.isEmpty()) co_return false;
    const std::shared_ptr<ChangeAnswer> answer = self->_changeAnswer;
    self->_askingFor = scriptId;
    self->setWords(&MyScriptState::changePrompts, scriptId,
                   change.title() + QStringLiteral("：") + change.detail() +
                       QStringLiteral("。是否继续运行？"));
    const bool goOn = co_await qCoro(answer.get(), &ChangeAnswer::answered);
    if (!self) co_return false;
    self->_askingFor.clear();
    self->setWords(&MyScriptState::changePrompts, scriptId, std::nullopt);
    co_return goOn;
}

std::optional<ScriptModel> MyScript::_findScriptById(const QString& id) const {
    for (const ScriptModel& s : _state.scripts)
        if (s.id == id) return s;
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> MyScript::startScript(QString scriptId) {
    co_return co_await beginStart(scriptId, false);
}

QCoro::Task<std::optional<QString>> MyScript::redownloadScript(QString scriptId) {
    co_return co_await beginStart(scriptId, true);
}

void MyScript::setWords(QMap<QString, QString> MyScriptState::*words, const QString& id,
                        std::optional<QString> text) {
    if (!text && !(_state.*words).contains(id)) return;
    MyScriptState next = _state;
    if (text)
        (next.*words).insert(id, *text);
    else
        (next.*words).remove(id);
    setState(next);
}

void MyScript::setStartNotice(const QString& id, std::optional<QString> text) {
    setWords(&MyScriptState::startNotices, id, std::move(text));
}

void MyScript::setFileProblem(const QString& id, std::optional<QString> text) {
    setWords(&MyScriptState::fileProblems, id, std::move(text));
}

QCoro::Task<std::optional<QString>> MyScript::beginStart(QString scriptId, bool afresh) {
    if (_isStarting) co_return QStringLiteral("正在启动中，请稍候");
    _isStarting = true;
    QPointer<MyScript> self(this);
    std::optional<QString> message;
    std::exception_ptr error;
    try {
        message = co_await runStart(scriptId, afresh);
    } catch (...) {
        error = std::current_exception();
    }
    if (self) _isStarting = false;  // cleared on every way out
    if (error) std::rethrow_exception(error);
    co_return message;
}

QCoro::Task<std::optional<QString>> MyScript::runStart(QString scriptId, bool afresh) {
    QPointer<MyScript> self(this);
    const std::optional<ScriptModel> found = _findScriptById(scriptId);
    const std::optional<UserModel> user = _session.user;
    Analytics::track(QStringLiteral("script_start_click"),
                     {{QStringLiteral("script_id"), scriptId},
                      {QStringLiteral("script_name"), found ? found->name : QString()}});
    if (!user) {
        Analytics::track(QStringLiteral("script_start_fail"),
                         {{QStringLiteral("script_id"), scriptId},
                          {QStringLiteral("error_code"), 2001},
                          {QStringLiteral("reason"), QStringLiteral("not_logged_in")}});
        co_return QStringLiteral("请先登录");
    }
    // A start belongs to the session it began in: signing out (or an expired sign-in) ends it,
    // the download included, and nothing is started or recorded for nobody afterwards.
    const auto session = std::make_shared<CancelToken>();
    onSessionEnd(_container, session.get(), [token = session.get()] { token->cancel(); });
    const QString ended = QStringLiteral("已退出登录，已停止启动辅助");
    const auto repository = _container.read(scriptRepositoryProvider);
    if (afresh) {
        const auto discarded = co_await repository->discardScriptFile(scriptId);
        if (!self) co_return std::nullopt;
        if (discarded.isFailure()) {
            AppLogger::error(QStringLiteral("删除辅助文件失败: ") + discarded.failure().message());
            co_return discarded.failure().message();
        }
        // Gone from this machine until the fresh download is in (it may be declined).
        MyScriptState next = _state;
        next.fileProblems.remove(scriptId);
        for (ScriptModel& script : next.scripts)
            if (script.id == scriptId) script.isDownloaded = false;
        setState(next);
    }
    ScriptFileState file = ScriptFileState::Absent;
    // A program that holds the file (a virus scanner checking it) makes the start wait: the
    // card says so meanwhile.
    const ScriptRepository::NoticeCallback onWait = [self, scriptId](const QString& words) {
        if (self) self->setStartNotice(scriptId, words);
    };
    try {
        file = co_await repository->checkScriptFile(scriptId, onWait);
    } catch (...) {
        file = ScriptFileState::Absent;
    }
    if (!self) co_return std::nullopt;
    setStartNotice(scriptId, std::nullopt);
    if (session->isCancelled()) co_return ended;
    if (file == ScriptFileState::Changed) {
        // Gone or changed after it was verified: named on the card, which offers "重新下载";
        // never started as it is.
        setFileProblem(scriptId, ScriptRepository::fileChangedText());
        co_return ScriptRepository::fileChangedText();
    }
    if (file == ScriptFileState::Locked) co_return ScriptRepository::fileLockedText();
    if (file == ScriptFileState::Absent) {
        if (auto failure = co_await _downloadForRun(scriptId, session)) co_return failure;
        if (!self) co_return std::nullopt;
        if (session->isCancelled()) co_return ended;
    }
    const auto started = co_await repository->startScript(scriptId, session);
    if (!self) co_return std::nullopt;
    // The session ended while the start waited (the administrator prompt): nothing of it is
    // shown, whatever PowerShell answered.
    if (session->isCancelled()) co_return ended;
    if (started.isFailure()) {
        AppLogger::error(QStringLiteral("启动辅助失败: ") + started.failure().message());
        // The file itself is the trouble: the card offers to fetch it afresh.
        if (started.failure().kind() == FailureKind::Cache)
            setFileProblem(scriptId, started.failure().message());
        co_return started.failure().message();
    }
    const std::optional<ScriptModel> script = found ? found : _findScriptById(scriptId);
    if (!script) {
        AppLogger::error(QStringLiteral("辅助不存在: ") + scriptId);
        co_return QStringLiteral("辅助信息未找到");
    }
    if (!_container.read(scriptRunningProvider)->markAsRunning(*script))
        co_return QStringLiteral("已有辅助在运行中");
    co_return std::nullopt;
}

void MyScript::setProgress(const QString& id, std::optional<DownloadProgress> progress) {
    MyScriptState next = _state;
    if (progress)
        next.downloadProgress.insert(id, *progress);
    else
        next.downloadProgress.remove(id);
    setState(next);
}

QCoro::Task<std::optional<QString>> MyScript::_downloadForRun(
    QString scriptId, std::shared_ptr<CancelToken> session) {
    QPointer<MyScript> self(this);
    setProgress(scriptId,
                DownloadProgress{scriptId, 0, 1, true, false, std::nullopt, std::nullopt});
    const std::optional<QString> username = _session.username();
    // A retry keeps the bytes shown and adds its word; the next bytes keep the word until the
    // download says it is over.
    const ScriptRepository::ProgressCallback onProgress = [self, scriptId, session](qint64 received,
                                                                                    qint64 total) {
        if (!self || session->isCancelled()) return;
        DownloadProgress next{scriptId, received, total, true, false, std::nullopt, std::nullopt};
        next.notice = self->_state.downloadProgress.value(scriptId).notice;
        self->setProgress(scriptId, next);
    };
    const ScriptRepository::NoticeCallback onNotice = [self, scriptId,
                                                       session](const QString& notice) {
        if (!self || session->isCancelled()) return;
        DownloadProgress next = self->_state.downloadProgress.value(scriptId);
        if (!next.isDownloading) return;
        next.notice = notice.isEmpty() ? std::nullopt : std::optional<QString>(notice);
        self->setProgress(scriptId, next);
    };
    // A changed source asks the card, and the start waits for the answer.
    const ScriptRepository::ChangeCallback confirm = [self, scriptId](ScriptSourceChange change) {
        return askAboutChange(self, scriptId, std::move(change));
    };
    const auto repository = _container.read(scriptRepositoryProvider);
    const auto result = co_await repository->downloadScript(scriptId, onProgress, username, session,
                                                            onNotice, confirm);
    if (!self) co_return std::nullopt;
    // The session ended meanwhile: its state is gone, and so is the download.
    if (session->isCancelled()) co_return QStringLiteral("已退出登录，下载已取消");
    if (result.isFailure() &&
        result.failure().message() == ScriptRepository::startCancelledText()) {
        // The user said no to a changed source: nothing failed, nothing is shown as failed.
        setProgress(scriptId, std::nullopt);
        co_return result.failure().message();
    }
    if (result.isFailure()) {
        AppLogger::error(QStringLiteral("下载辅助失败: ") + result.failure().message());
        setProgress(scriptId, DownloadProgress{scriptId, 0, 0, false, false,
                                               result.failure().message(), std::nullopt});
        _scheduleProgressRemoval(scriptId);
        co_return result.failure().message();
    }
    const qint64 total = _state.downloadProgress.value(scriptId).totalBytes;
    MyScriptState next = _state;
    next.downloadProgress.insert(scriptId, DownloadProgress{scriptId, total, total, false, true,
                                                            std::nullopt, std::nullopt});
    for (ScriptModel& s : next.scripts)
        if (s.id == scriptId) s.isDownloaded = true;
    next.fileProblems.remove(scriptId);
    setState(next);
    _changes->announce(this);
    _scheduleProgressRemoval(scriptId);
    co_return std::nullopt;
}

void MyScript::_scheduleProgressRemoval(const QString& id) {
    QTimer::singleShot(_progressRemovalMs, this, [this, id] { setProgress(id, std::nullopt); });
}

QCoro::Task<std::optional<QString>> MyScript::deleteScript(QString scriptId) {
    QPointer<MyScript> self(this);
    const auto repository = _container.read(scriptRepositoryProvider);
    const auto result = co_await repository->deleteScript(scriptId);
    if (result.isFailure()) {
        AppLogger::error(QStringLiteral("删除辅助失败: ") + result.failure().message());
        co_return result.failure().message();
    }
    if (!self) co_return std::nullopt;
    MyScriptState next = _state;
    next.scripts.removeIf([&](const ScriptModel& s) { return s.id == scriptId; });
    next.fileProblems.remove(scriptId);
    setState(next);
    _changes->announce(this);
    co_return std::nullopt;
}

const Provider<MyScript> myScriptProvider(
    QStringLiteral("myScriptProvider"),
    [](ProviderContainer& c) { return makeQObjectShared<MyScript>(c, *c.read(sessionProvider)); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick
