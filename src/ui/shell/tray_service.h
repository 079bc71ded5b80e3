#pragma once

#include <QCoroTask>
#include <memory>
#include <optional>

#include "platform/tray_icon.h"
#include "scripts/running_assist_state.h"

namespace tarnwick {

class AppPaths;
class ProcessRunner;

// The notification-area icon for the client's whole life: tooltip with the running assistant,
// a two-item menu, and clicks that bring the window back.
class TrayService {
public:
    static TrayService& instance();

    // The platform pieces; set once at start-up (tests set fakes).
    void configure(std::shared_ptr<TrayIcon> icon, std::shared_ptr<WindowControl> window,
                   std::shared_ptr<AppPaths> paths, std::shared_ptr<ProcessRunner> processes);

    QCoro::Task<> initialize();
    void updateRunningState(const std::optional<RunningAssistState>& state);
    QCoro::Task<> destroy();
    // Shows the window (from the tray too) and brings it to the front.
    QCoro::Task<> showWindow();
    // Destroys the icon and the window and ends the process with exit code 0.
    QCoro::Task<> quit();
    // Ends the process with `code`, touching neither icon nor window.
    void exitProcess(int code);
    // What the tray listener does for a menu item ("show", "quit"; other keys are ignored).
    QCoro::Task<> chooseMenuItem(QString key);
    // Lets go of the icon, its menu, the platform pieces and the running state. Called once the
    // event loop has ended and before the application object goes: the icon and its menu are
    // widgets, and this singleton would otherwise destroy them after the application, in the exit
    // handlers.
    void release();

    bool isInitialized() const { return _initialized; }
    static QList<TrayMenuItem> menuItems();
    // The tooltip for a running state (nothing running: the idle text).
    static QString toolTipFor(const std::optional<RunningAssistState>& state);
    QString iconPath() const;

private:
    TrayService() = default;
    QCoro::Task<> onLeftMouseDown();
    QCoro::Task<> onMenuItem(QString key);
    QCoro::Task<> applyRunningState(std::optional<RunningAssistState> state);

    std::shared_ptr<TrayIcon> _icon;
    std::shared_ptr<WindowControl> _window;
    std::shared_ptr<AppPaths> _paths;
    std::shared_ptr<ProcessRunner> _processes;
    bool _initialized = false;
    std::optional<RunningAssistState> _runningState;
};

}  // namespace tarnwick
