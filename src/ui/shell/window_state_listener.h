#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

namespace tarnwick {

class Preferences;
class WindowManager;

// Keeps the current scope's window geometry in the preferences as the user moves, resizes,
// maximises and restores the window, and switches the window to a scope's geometry.
class WindowStateListener {
public:
    static WindowStateListener& instance();

    // Registers for the window's events; the preferences come with it.
    void init(std::shared_ptr<Preferences> preferences, std::shared_ptr<WindowManager> window);
    // "login" or "main"; events during the switch change nothing stored.
    void setScope(const QString& scope);
    const QString& scope() const { return _scope; }
    // The window the listener drives, or nothing before init.
    const std::shared_ptr<WindowManager>& window() const { return _window; }
    bool isApplying() const { return _applying; }

    void onWindowEvent(int event);
    // Who answers the window's close request (the root view); without one the window hides to
    // the tray, or the client quits where there is no tray.
    void setCloseRequestHandler(std::function<void()> handler) {
        _closeRequestHandler = std::move(handler);
    }

    // Lets go of the preferences, the window and the close handler and returns to the login
    // scope: the window is going (the client is ending).
    void release();

private:
    WindowStateListener() = default;

    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<WindowManager> _window;
    QString _scope = QStringLiteral("login");
    bool _applying = false;
    std::function<void()> _closeRequestHandler;
};

// Prepares the window with the login scope's geometry, then shows it. A stored position that
// lies on no current screen (a monitor was removed) is not used: the window is centred instead.
void initWindowManager(const std::shared_ptr<WindowManager>& window,
                       const std::shared_ptr<Preferences>& preferences);

// True when a window at `topLeft` of `size` would be seen on one of `screens`.
bool isOnSomeScreen(QPointF topLeft, QSizeF size, const QList<QRectF>& screens);

}  // namespace tarnwick
