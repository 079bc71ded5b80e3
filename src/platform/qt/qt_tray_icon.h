/*
 * Qt tray icon and the window control it drives: QtTrayIcon creates its QSystemTrayIcon and menu
 * on first use and reports clicks through callbacks, while QtWindowControl acts on a widget it
 * does not own.
 */
#pragma once

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

#include "platform/tray_icon.h"

namespace tarnwick {

// The notification-area icon through QSystemTrayIcon.
class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    QCoro::Task<> setIcon(QString path) override;
    QCoro::Task<> setToolTip(QString text) override;
    QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override;
    void popUpContextMenu() override;
    QCoro::Task<> destroy() override;

private:
    std::unique_ptr<QSystemTrayIcon> _tray;
    std::unique_ptr<QMenu> _menu;
    // Each new item list is compared with this one, so an identical list leaves the menu
    // untouched.
    QList<TrayMenuItem> _menuItems;  // what the menu holds
};

// The client's top-level widget as the tray sees it.
class QtWindowControl final : public WindowControl {
public:
    explicit QtWindowControl(QWidget* window = nullptr) : _window(window) {}
    void setWindow(QWidget* window) { _window = window; }
    bool isVisible() const override;
    bool isFocused() const override;
    QCoro::Task<> show() override;
    QCoro::Task<> hide() override;
    QCoro::Task<> focus() override;
    QCoro::Task<> destroy() override;

private:
    // QPointer turns null once the widget is deleted, so every method checks it first.
    QPointer<QWidget> _window;
};

}  // namespace tarnwick
