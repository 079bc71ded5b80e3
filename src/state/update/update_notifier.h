#pragma once

#include <QCoroTask>
#include <QObject>
#include <memory>

#include "provider_container.h"
#include "update/update_state.h"

namespace tarnwick {

class AppUpdater;
class ClientApiService;
class Preferences;

// The client's own updates: check, download with progress, install, skip.
class TaskbarDownloads;

class UpdateNotifier : public QObject {
    Q_OBJECT
public:
    explicit UpdateNotifier(ProviderContainer& container);
    ~UpdateNotifier() override;

    const UpdateState& state() const { return _state; }

    QCoro::Task<std::optional<ClientVersionCheckResponse>> checkForUpdate();
    // The check as the version dialog needs it: the answer, or why there is none. Asked for
    // while another check runs, it waits for that one and answers with its outcome.
    struct CheckOutcome {
        std::optional<ClientVersionCheckResponse> response;
        std::optional<QString> failure;  // the reason, in the user's words
    };
    QCoro::Task<CheckOutcome> checkForUpdateWithReason();
    QCoro::Task<> startDownload();
    void cancelDownload();
    void resetDownload();
    QCoro::Task<> installUpdate();
    // After a failed install: starts the verified installer again, or downloads it again when
    // the file is gone (the dialog then installs it once it is verified).
    QCoro::Task<> retryInstall();
    void dismissUpdate();
    // True while the update on offer is one the service insists on and that can be fetched:
    // its dialog can be neither declined nor closed, so neither can the window.
    bool isForcedUpdatePending() const;
    // True when `found` is an optional update of the version "跳过此版本" was pressed for.
    bool wasSkipped(const ClientVersionCheckResponse& found) const;

    // The build number as the check sends it: its decimal value, or 1.
    static qint64 versionCodeOf(const QString& buildNumber);

Q_SIGNALS:
    void stateChanged();
    // The installer runs: the client is to end so that it can replace the files.
    void installerStarted();
    // A check ended; lastCheck() holds how.
    void checkFinished();

private:
    void setState(UpdateState state);
    // The one place the phase changes: `next` takes `to` when isAllowedPhaseTransition allows
    // it from the phase `next` holds; otherwise `next` keeps its phase, the refusal is logged
    // and false returned.
    static bool movePhase(UpdateState& next, UpdatePhase to);
    QCoro::Task<CheckOutcome> performCheck();

    std::shared_ptr<ClientApiService> _api;
    std::shared_ptr<AppUpdater> _updater;
    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<TaskbarDownloads> _taskbar;
    UpdateState _state;
    CheckOutcome _lastCheck;
};

// Lives from first read to the end of the process.
extern const Provider<UpdateNotifier> updateNotifierProvider;

}  // namespace tarnwick
