#include "update/update_notifier.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>

#include "app_constants.h"
#include "app_logger.h"
#include "infrastructure_providers.h"
#include "platform/preferences.h"
#include "preference_keys.h"
#include "qobject_pointer.h"
#include "services/api_client.h"
#include "services/client_api_service.h"
#include "taskbar_downloads.h"
#include "updater/app_updater.h"

namespace tarnwick {

UpdateNotifier::UpdateNotifier(ProviderContainer& container)
    : _api(container.read(clientApiServiceProvider)),
      _updater(container.read(appUpdaterProvider)),
      _preferences(container.read(preferencesProvider)),
      _taskbar(container.read(taskbarDownloadsProvider)) {}

UpdateNotifier::~UpdateNotifier() = default;

namespace {
QString phaseName(UpdatePhase phase) {
    switch (phase) {
        case UpdatePhase::idle:
            return QStringLiteral("空闲");
        case UpdatePhase::downloading:
            return QStringLiteral("下载中");
        case UpdatePhase::downloaded:
            return QStringLiteral("已下载");
        case UpdatePhase::installing:
            return QStringLiteral("安装中");
    }
    return {};
}
}  // namespace

bool UpdateNotifier::movePhase(UpdateState& next, UpdatePhase to) {
    if (!isAllowedPhaseTransition(next.phase, to)) {
        AppLogger::error(QStringLiteral("更新: 不允许的阶段转换 ") + phaseName(next.phase) +
                         QStringLiteral(" → ") + phaseName(to) + QStringLiteral("，已忽略"));
        return false;
    }
    next.phase = to;
    return true;
}

void UpdateNotifier::setState(UpdateState state) {
    if (state == _state) return;
    // The phases leave their trail in the log, with the error that ended one.
    if (state.phase != _state.phase)
        AppLogger::event(QStringLiteral("更新: ") + phaseName(_state.phase) +
                         QStringLiteral(" → ") + phaseName(state.phase) +
                         (state.errorMessage && state.errorMessage != _state.errorMessage
                              ? QStringLiteral(" (") + *state.errorMessage + QLatin1Char(')')
                              : QString()));
    _state = std::move(state);
    // The installer's download also shows on the taskbar button.
    _taskbar->updateChanged(_state);
    Q_EMIT stateChanged();
}

namespace {
// How long a caller waits for a check that is already under way: that check's request ends
// within the client's own bound, so twice it leaves room for a busy machine.
constexpr std::chrono::milliseconds kJoinTimeout = ApiClient::kTotalTimeout * 2;

bool sameInstaller(const std::optional<ClientVersionCheckResponse>& before,
                   const ClientVersionCheckResponse& now) {
    return before && before->downloadUrl == now.downloadUrl && before->md5 == now.md5 &&
           before->sha256 == now.sha256 && before->fileSize == now.fileSize;
}
}  // namespace

qint64 UpdateNotifier::versionCodeOf(const QString& buildNumber) {
    bool ok = false;
    const qint64 code = buildNumber.toLongLong(&ok, 10);
    return ok ? code : 1;
}

QCoro::Task<std::optional<ClientVersionCheckResponse>> UpdateNotifier::checkForUpdate() {
    const CheckOutcome outcome = co_await checkForUpdateWithReason();
    co_return outcome.response;
}

QCoro::Task<UpdateNotifier::CheckOutcome> UpdateNotifier::checkForUpdateWithReason() {
    QPointer<UpdateNotifier> self(this);
    if (_state.isChecking) {
        // One request at a time: the check under way answers this caller too. The wait is
        // bounded beyond the request's own limit, so a notifier that goes meanwhile still
        // lets the caller go.
        const auto heard = co_await qCoro(this, &UpdateNotifier::checkFinished, kJoinTimeout);
        if (!self || !heard) co_return CheckOutcome{std::nullopt, QStringLiteral("未知错误")};
        co_return _lastCheck;
    }
    CheckOutcome outcome = co_await performCheck();
    if (!self) co_return outcome;
    _lastCheck = outcome;
    Q_EMIT checkFinished();
    co_return outcome;
}

QCoro::Task<UpdateNotifier::CheckOutcome> UpdateNotifier::performCheck() {
    QPointer<UpdateNotifier> self(this);
    const auto api = _api;
    UpdateState checking = _state;
    checking.isChecking = true;
    checking.errorMessage.reset();
    setState(checking);

    std::optional<Result<ClientVersionCheckResponse>> answer;
    QString error;
    try {
        const QString version = AppConstants::version();
        const qint64 versionCode = versionCodeOf(AppConstants::buildNumber());
        answer = co_await api->checkVersion(version, versionCode);
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!self) co_return CheckOutcome{};
    UpdateState done = _state;
    done.isChecking = false;
    if (!answer) {
        AppLogger::error(QStringLiteral("检查更新异常"), error);
        setState(done);
        co_return CheckOutcome{std::nullopt, QStringLiteral("未知错误")};
    }
    if (answer->isFailure()) {
        AppLogger::error(QStringLiteral("检查更新失败: ") + answer->failure().message());
        setState(done);
        co_return CheckOutcome{std::nullopt, answer->failure().message()};
    }
    // A verified download is kept only while the service still offers that installer: a newer
    // offer is downloaded afresh rather than the older file installed in its place.
    // An installer that is already being started stays in that phase; only its file is dropped.
    if (done.downloadedFilePath && !sameInstaller(done.updateInfo, answer->value())) {
        if (done.phase == UpdatePhase::downloaded) movePhase(done, UpdatePhase::idle);
        done.downloadProgress = 0.0;
        done.downloadedFilePath.reset();
    }
    done.updateInfo = answer->value();
    AppLogger::event(answer->value().hasUpdate
                         ? QStringLiteral("检查更新: 有新版本 ") +
                               answer->value().latestVersion.value_or(QString()) +
                               (answer->value().forceUpdate ? QStringLiteral(" (强制)") : QString())
                         : QStringLiteral("检查更新: 已是最新版本"));
    setState(done);
    co_return CheckOutcome{answer->value(), std::nullopt};
}

QCoro::Task<> UpdateNotifier::startDownload() {
    if (!_state.updateInfo || !_state.updateInfo->downloadUrl) co_return;
    QPointer<UpdateNotifier> self(this);
    const auto updater = _updater;
    const ClientVersionCheckResponse info = *_state.updateInfo;
    const DownloadRequest installer{
        *info.downloadUrl, DownloadChecks{info.fileSize.value_or(0), info.md5, info.sha256}};
    UpdateState starting = _state;
    // An installer that is being started is not replaced by a new download.
    if (!movePhase(starting, UpdatePhase::downloading)) co_return;
    starting.downloadProgress = 0.0;
    starting.errorMessage.reset();
    starting.downloadedFilePath.reset();
    setState(starting);

    // A named request and callback, not temporary arguments: GCC 12 destroys class-type
    // temporaries passed to a coroutine twice.
    const std::function<void(double)> onProgress = [self](double fraction) {
        if (!self) return;
        UpdateState progress = self->_state;
        progress.downloadProgress = fraction;
        self->setState(progress);
    };
    const auto result = co_await updater->download(installer, onProgress);
    if (!self) co_return;
    UpdateState done = _state;
    if (result.isSuccess()) {
        // An installer that is already being started (an earlier download finished first) stays
        // in that phase.
        if (done.phase != UpdatePhase::installing) movePhase(done, UpdatePhase::downloaded);
        done.downloadProgress = 1.0;
        done.downloadedFilePath = result.value();
    } else {
        // Only a download still under way ends here: a cancelled one has already left the phase.
        if (done.phase == UpdatePhase::downloading) movePhase(done, UpdatePhase::idle);
        done.errorMessage = result.failure().message();
    }
    setState(done);
}

void UpdateNotifier::cancelDownload() {
    _updater->cancelDownload();
    UpdateState cancelled = _state;
    if (cancelled.phase == UpdatePhase::downloading) movePhase(cancelled, UpdatePhase::idle);
    cancelled.downloadProgress = 0.0;
    setState(cancelled);
}

void UpdateNotifier::resetDownload() {
    UpdateState reset = _state;
    // An installer that is being started is not called back.
    if (reset.phase != UpdatePhase::installing) movePhase(reset, UpdatePhase::idle);
    reset.downloadProgress = 0.0;
    reset.errorMessage.reset();
    reset.downloadedFilePath.reset();
    setState(reset);
}

QCoro::Task<> UpdateNotifier::installUpdate() {
    if (!_state.downloadedFilePath) co_return;
    QPointer<UpdateNotifier> self(this);
    const auto updater = _updater;
    const QString path = *_state.downloadedFilePath;
    UpdateState installing = _state;
    if (!movePhase(installing, UpdatePhase::installing)) co_return;
    installing.errorMessage.reset();
    setState(installing);
    const auto result = co_await updater->install(path);
    if (!self) co_return;
    if (result.isSuccess()) {
        Q_EMIT installerStarted();
        co_return;
    }
    UpdateState failed = _state;
    // Back to the verified file, to be started again; or, when a check dropped it meanwhile,
    // to nothing downloaded.
    movePhase(failed, failed.downloadedFilePath ? UpdatePhase::downloaded : UpdatePhase::idle);
    failed.errorMessage = result.failure().message();
    setState(failed);
}

QCoro::Task<> UpdateNotifier::retryInstall() {
    if (_state.phase == UpdatePhase::installing || _state.phase == UpdatePhase::downloading)
        co_return;
    if (_state.downloadedFilePath && QFileInfo(*_state.downloadedFilePath).isFile()) {
        co_await installUpdate();
        co_return;
    }
    resetDownload();
    co_await startDownload();
}

// GCC 12 at -O2 wrongly reports the copied optional record as maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void UpdateNotifier::dismissUpdate() {
    if (!_state.updateInfo || _state.updateInfo->forceUpdate) return;
    if (_state.updateInfo->latestVersion) {
        try {
            PreferenceKeys::skippedVersion.write(*_preferences, *_state.updateInfo->latestVersion);
        } catch (const PreferencesError& e) {
            AppLogger::error(QStringLiteral("保存跳过的版本失败"), QString::fromUtf8(e.what()));
        }
    }
    UpdateState dismissed = _state;
    dismissed.updateInfo.reset();
    setState(dismissed);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

bool UpdateNotifier::isForcedUpdatePending() const {
    const std::optional<ClientVersionCheckResponse>& offer = _state.updateInfo;
    // Without an installer's address the dialog's "立即更新" closes it: nothing holds the window.
    return offer && offer->hasUpdate && offer->forceUpdate &&
           !offer->downloadUrl.value_or(QString()).isEmpty();
}

bool UpdateNotifier::wasSkipped(const ClientVersionCheckResponse& found) const {
    if (found.forceUpdate || !found.latestVersion) return false;
    return PreferenceKeys::skippedVersion.stored(*_preferences) == found.latestVersion;
}

const Provider<UpdateNotifier> updateNotifierProvider(
    QStringLiteral("updateNotifierProvider"),
    [](ProviderContainer& c) { return makeQObjectShared<UpdateNotifier>(c); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick
