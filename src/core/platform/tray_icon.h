#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

namespace tarnwick {

struct TrayMenuItem {
    QString key;  // empty for a separator
    QString label;
    bool isSeparator() const { return key.isEmpty(); }
    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

// The notification-area icon. Operations throw when the platform refuses them.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual QCoro::Task<> setIcon(QString path) = 0;
    virtual QCoro::Task<> setToolTip(QString text) = 0;
    virtual QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) = 0;
    virtual void popUpContextMenu() = 0;
    virtual QCoro::Task<> destroy() = 0;

    // Events of the icon, set by its owner.
    std::function<void()> onLeftMouseDown;
    std::function<void()> onRightMouseDown;
    std::function<void(const QString& key)> onMenuItemClick;
};

// What the tray needs of the client's window.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual bool isVisible() const = 0;
    virtual bool isFocused() const = 0;
    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> hide() = 0;
    virtual QCoro::Task<> focus() = 0;
    virtual QCoro::Task<> destroy() = 0;
};

}  // namespace tarnwick
