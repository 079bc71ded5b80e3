#include "client_start.h"

#include <QPointer>
#include <QTimer>

#include "detached_task.h"
#include "device_utils.h"
#include "platform/process_runner.h"
#include "platform/tray_icon.h"
#include "platform/window_manager.h"
#include "root/my_app.h"
#include "scripts/script_running.h"
#include "shell/navigator_service.h"
#include "shell/tray_service.h"
#include "shell/window_frame_layout.h"
#include "shell/window_state_listener.h"
#include "update/update_notifier.h"

namespace tarnwick {

namespace {

// The check that follows the first frame; a version the user skipped is not offered at start-up
// again (asking by hand in the settings still shows it).
QCoro::Task<> checkForUpdateAtStart(QPointer<MyApp> root, ProviderContainer& container) {
    const auto notifier = container.read(updateNotifierProvider);
    const std::optional<ClientVersionCheckResponse> found = co_await notifier->checkForUpdate();
    if (!root) co_return;
    const bool offered = found && !notifier->wasSkipped(*found);
    root->finishUpdateCheck(offered ? found : std::nullopt);
}

}  // namespace

std::unique_ptr<MyApp> startShell(ProviderContainer& container, const PlatformPieces& platform,
                                  const ShellPieces& shell) {
    NavigatorService& navigator = NavigatorService::instance();
    if (!navigator.hasNavigatorKey()) navigator.setNavigatorKey(NavigatorService::navigatorKey());

    // The tray hears of every change of the running assistant.
    container.overrideWithValue(
        runningStateListenerProvider,
        std::make_shared<RunningStateListener>([](const std::optional<RunningAssistState>& s) {
            TrayService::instance().updateRunningState(s);
        }));
    // The tray is configured before the root view, which starts it.
    TrayService::instance().configure(shell.trayIcon, shell.windowControl, platform.paths,
                                      platform.processes);
    auto root = std::make_unique<MyApp>(container, NavigatorService::navigatorKey());
    if (shell.attachWindow) shell.attachWindow(root.get());
    // After the first frame: the first route is always on screen before any update prompt.
    QObject::connect(root.get(), &MyApp::firstFrameShown, root.get(),
                     [root = QPointer<MyApp>(root.get()), &container] {
                         startDetached(checkForUpdateAtStart(root, container),
                                       QStringLiteral("检查更新异常"));
                     });
    // The installer replaces the client's files: the client ends once it runs.
    QObject::connect(container.read(updateNotifierProvider).get(),
                     &UpdateNotifier::installerStarted, root.get(),
                     [processes = platform.processes] {
                         if (processes) processes->exitApplication(0);
                     });
    // The window takes the login geometry and shows itself; its events keep the geometry.
    if (shell.windowManager) {
        const std::shared_ptr<WindowManager> manager = shell.windowManager(root.get());
        connectClientFrame(*manager, root.get());
        initWindowManager(manager, platform.preferences);
    }
    return root;
}

void releaseProcessWide() {
    TrayService::instance().release();
    WindowStateListener::instance().release();
    DeviceUtils::release();
}

}  // namespace tarnwick
