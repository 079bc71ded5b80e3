#include "qt_tray_icon.h"

#include "qt_window_manager.h"

#ifdef Q_OS_WIN
#include "windows/windows_tray_focus.h"
#endif

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <stdexcept>

namespace tarnwick {

QtTrayIcon::QtTrayIcon() = default;
QtTrayIcon::~QtTrayIcon() = default;

QCoro::Task<> QtTrayIcon::setIcon(QString path) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw std::runtime_error("no system tray on this desktop");
    if (!QFileInfo(path).isFile())
        throw std::runtime_error("tray icon file missing: " + path.toStdString());
    if (!_tray) {
        _tray = std::make_unique<QSystemTrayIcon>();
        QObject::connect(_tray.get(), &QSystemTrayIcon::activated, _tray.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger && onLeftMouseDown)
                                 onLeftMouseDown();
                             if (reason == QSystemTrayIcon::Context && onRightMouseDown)
                                 onRightMouseDown();
                         });
    }
    _tray->setIcon(QIcon(path));
    _tray->show();
    co_return;
}

QCoro::Task<> QtTrayIcon::setToolTip(QString text) {
    if (_tray && _tray->toolTip() != text) _tray->setToolTip(text);
    co_return;
}

QCoro::Task<> QtTrayIcon::setContextMenu(QList<TrayMenuItem> items) {
    // The running assistant's every tick sets the same items again: the menu is kept as it is.
    if (_menu && items == _menuItems) co_return;
    if (!_menu) _menu = std::make_unique<QMenu>();
    _menu->clear();
    _menuItems = items;
    for (const TrayMenuItem& item : items) {
        if (item.isSeparator()) {
            _menu->addSeparator();
            continue;
        }
        QAction* action = _menu->addAction(item.label);
        const QString key = item.key;
        QObject::connect(action, &QAction::triggered, _menu.get(), [this, key] {
            if (onMenuItemClick) onMenuItemClick(key);
        });
    }
    // The menu is popped up by hand on a right click, as the tray listener asks.
    co_return;
}

void QtTrayIcon::popUpContextMenu() {
    if (_menu) _menu->popup(QCursor::pos());
}

QCoro::Task<> QtTrayIcon::destroy() {
    if (_tray) _tray->hide();
    _tray.reset();
    co_return;
}

bool QtWindowControl::isVisible() const {
    return _window && _window->isVisible() && !_window->isMinimized();
}
bool QtWindowControl::isFocused() const {
    if (!_window) return false;
#ifdef Q_OS_WIN
    // A click on the notification area gives the taskbar the focus before the click arrives, and
    // the toolkit's active window can lag behind the system's: the system's own state decides.
    if (_window->windowHandle() && QGuiApplication::platformName() == QLatin1String("windows"))
        return isInFrontAtTrayClick(static_cast<quintptr>(_window->winId()));
#endif
    return _window->isActiveWindow();
}

QCoro::Task<> QtWindowControl::show() {
    if (_window) {
        if (_window->isMinimized()) _window->showNormal();
        _window->show();
    }
    co_return;
}

QCoro::Task<> QtWindowControl::hide() {
    if (_window) _window->hide();
    co_return;
}

QCoro::Task<> QtWindowControl::focus() {
    if (_window) {
        _window->raise();
        _window->activateWindow();
    }
    co_return;
}

QCoro::Task<> QtWindowControl::destroy() {
    if (!_window) co_return;
    _window->setProperty(QtWindowManager::kDestroyingProperty, true);
    _window->close();
    co_return;
}

}  // namespace tarnwick
