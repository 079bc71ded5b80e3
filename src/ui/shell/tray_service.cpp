/*
 * A process-wide tray controller that holds the icon, window, paths and process runner given to
 * configure. initialize sets up the icon, tooltip, mouse handlers and menu once.
 * updateRunningState stores the state and pushes the menu and tooltip again. quit tears down the
 * icon and the window, then exits, while release drops every reference synchronously. Each
 * coroutine copies the shared pointers it uses into locals before awaiting, so a release during a
 * suspension does not free them underneath it.
 */
#include "shell/tray_service.h"

#include <QDir>

#include "app_logger.h"
#include "detached_task.h"
#include "platform/app_paths.h"
#include "platform/process_runner.h"

namespace tarnwick {

TrayService& TrayService::instance() {
    // A function-local static, built on first use and destroyed in the exit handlers.
    static TrayService service;
    return service;
}

void TrayService::configure(std::shared_ptr<TrayIcon> icon, std::shared_ptr<WindowControl> window,
                            std::shared_ptr<AppPaths> paths,
                            std::shared_ptr<ProcessRunner> processes) {
    _icon = std::move(icon);
    _window = std::move(window);
    _paths = std::move(paths);
    _processes = std::move(processes);
}

QList<TrayMenuItem> TrayService::menuItems() {
    // The middle entry has an empty key, which onMenuItem ignores.
    return {{QStringLiteral("show"), QStringLiteral("打开主界面")},
            {QString(), QString()},
            {QStringLiteral("quit"), QStringLiteral("退出")}};
}

QString TrayService::toolTipFor(const std::optional<RunningAssistState>& state) {
    if (!state) return QStringLiteral("塔恩维克 - 点击打开客户端");
    // For example, a paused script named X gives "X - 已暂停 " followed by the formatted duration.
    return state->scriptName + QStringLiteral(" - ") +
           (state->isPaused ? QStringLiteral("已暂停") : QStringLiteral("运行中")) +
           QLatin1Char(' ') + _formatDuration(state->duration);
}

QString TrayService::iconPath() const {
    // Without paths the QDir is built from an empty string, which is the current directory, so the
    // icon is resolved relative to the working directory.
    return QDir(_paths ? _paths->executableDir() : QString())
        .absoluteFilePath(QStringLiteral("assets/logo.ico"));
}

QCoro::Task<> TrayService::initialize() {
    // A second call after success, or a call before an icon is configured, does nothing.
    if (_initialized || !_icon) co_return;
    const auto icon = _icon;
    QString failure;
    try {
        const QString path = iconPath();
        co_await icon->setIcon(path);
        const QString toolTip = QStringLiteral("塔恩维克");
        co_await icon->setToolTip(toolTip);
        icon->onLeftMouseDown = [this] {
            startDetached(onLeftMouseDown(), QStringLiteral("托盘操作失败"));
        };
        // The handler holds only a weak reference, so the icon does not keep itself alive through
        // its own callback.
        icon->onRightMouseDown = [weak = std::weak_ptr<TrayIcon>(icon)] {
            if (const auto i = weak.lock()) i->popUpContextMenu();
        };
        // Both this handler and the left-click one capture this, which is the singleton and
        // outlives the icon.
        icon->onMenuItemClick = [this](const QString& key) {
            startDetached(onMenuItem(key), QStringLiteral("托盘操作失败"));
        };
        const QList<TrayMenuItem> items = menuItems();
        co_await icon->setContextMenu(items);
        // The flag is set only after every step succeeds; after an exception it stays false, so a
        // later initialize starts over.
        _initialized = true;
        co_return;
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // The failure text is captured inside the catch and logged after leaving it.
    AppLogger::error(QStringLiteral("初始化托盘失败"), failure);
}

void TrayService::updateRunningState(const std::optional<RunningAssistState>& state) {
    _runningState = state;
    // The state is stored synchronously, while the icon update runs detached.
    startDetached(applyRunningState(state), QStringLiteral("更新托盘失败"));
}

QCoro::Task<> TrayService::applyRunningState(std::optional<RunningAssistState> state) {
    if (!_icon) co_return;
    const auto icon = _icon;
    const QList<TrayMenuItem> items = menuItems();
    co_await icon->setContextMenu(items);
    const QString toolTip = toolTipFor(state);
    co_await icon->setToolTip(toolTip);
}

QCoro::Task<> TrayService::onLeftMouseDown() {
    if (!_window) co_return;
    const auto window = _window;
    // There are three cases. A visible and focused window is hidden. A visible but unfocused
    // window is focused. A hidden window is shown and then focused.
    if (window->isVisible() && window->isFocused()) {
        co_await window->hide();
    } else if (window->isVisible()) {
        co_await window->focus();
    } else {
        co_await window->show();
        co_await window->focus();
    }
}

QCoro::Task<> TrayService::chooseMenuItem(QString key) {
    co_await onMenuItem(std::move(key));
}

// Nothing is destroyed here; the references are only dropped.
void TrayService::release() {
    _initialized = false;
    _runningState.reset();
    _icon.reset();
    _window.reset();
    _paths.reset();
    _processes.reset();
}

QCoro::Task<> TrayService::onMenuItem(QString key) {
    if (key == QLatin1String("show")) {
        co_await showWindow();
    } else if (key == QLatin1String("quit")) {
        co_await quit();
    }
}

QCoro::Task<> TrayService::showWindow() {
    if (!_window) co_return;
    const auto window = _window;
    co_await window->show();
    co_await window->focus();
}

QCoro::Task<> TrayService::destroy() {
    if (!_initialized || !_icon) co_return;
    const auto icon = _icon;
    // The flag is cleared before awaiting, so a second destroy during the await returns early.
    _initialized = false;
    co_await icon->destroy();
}

void TrayService::exitProcess(int code) {
    if (_processes) _processes->exitApplication(code);
}

QCoro::Task<> TrayService::quit() {
    // These copies keep the window and the runner alive even if release runs while destroy is
    // suspended.
    const auto window = _window;
    const auto processes = _processes;
    co_await destroy();
    // The window is destroyed only after the icon, and the process then exits with code 0.
    if (window) co_await window->destroy();
    if (processes) processes->exitApplication(0);
}

}  // namespace tarnwick
