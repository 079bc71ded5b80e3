/*
 * Keeps each scope's window geometry in the preferences and puts it back on the window.
 * initWindowManager reads the "login" scope's stored geometry, prepares and shows the window, then
 * hands the window and preferences to the singleton listener through init, which sends every
 * window event to onWindowEvent. onWindowEvent writes position, size and maximised state under the
 * current scope's prefix. setScope raises the _applying flag while it loads a scope's geometry
 * onto the window, so events that arrive meanwhile write nothing. A stored position is used only
 * when isOnSomeScreen finds its grip on a current screen.
 */
#include "shell/window_state_listener.h"

#include "app_logger.h"
#include "detached_task.h"
#include "platform/preferences.h"
#include "platform/window_manager.h"
#include "preference_keys.h"
#include "shell/tray_service.h"

namespace tarnwick {

namespace {
// Set as the window's minimum size by initWindowManager; stored sizes are not held to it here.
const QSizeF kMinimumSize(800, 750);

// x and y stay empty when no position is stored, so callers can tell "never stored" apart from a
// real position.
struct Geometry {
    double width = PreferenceKeys::windowWidth.fallback;
    double height = PreferenceKeys::windowHeight.fallback;
    std::optional<double> x, y;
    bool maximized = false;
};

// The entries of a window scope ("login", "main") begin with "<scope>_window_".
QString entryScope(const QString& scope) {
    return scope + QStringLiteral("_window_");
}

// All entries are read under the scope's prefix; the stored results for x and y fill the
// optionals, so a missing position stays empty instead of taking a default.
Geometry readGeometry(const Preferences& prefs, const QString& scope) {
    const QString in = entryScope(scope);
    Geometry g;
    g.width = PreferenceKeys::windowWidth.read(prefs, in);
    g.height = PreferenceKeys::windowHeight.read(prefs, in);
    g.x = PreferenceKeys::windowX.stored(prefs, in);
    g.y = PreferenceKeys::windowY.stored(prefs, in);
    g.maximized = PreferenceKeys::windowMaximized.read(prefs, in);
    return g;
}
}  // namespace

// Example: a 1200×800 window at (-150, 10) has the grip (-150, 10, 100×40), reaching x = -50;
// against a screen (0, 0, 1920×1080) nothing overlaps, so the result is false.
bool isOnSomeScreen(QPointF topLeft, QSizeF size, const QList<QRectF>& screens) {
    // At least a grip of the window (its top 40 pixels, 100 wide) must be reachable.
    const QRectF grip(topLeft, QSizeF(qMin<qreal>(size.width(), 100), 40));
    for (const QRectF& screen : screens)
        if (screen.intersects(grip)) return true;
    return false;
}

// The constructor is private, so this function-local static is the only listener.
WindowStateListener& WindowStateListener::instance() {
    static WindowStateListener listener;
    return listener;
}

// Assigning a default listener resets the scope to "login", clears _applying and drops both shared
// pointers and the close handler.
void WindowStateListener::release() {
    *this = WindowStateListener();
}

void WindowStateListener::init(std::shared_ptr<Preferences> preferences,
                               std::shared_ptr<WindowManager> window) {
    // Only the first init sets the preferences; a later init keeps them but takes the new window.
    if (!_preferences) _preferences = std::move(preferences);
    _window = std::move(window);
    _window->onEvent = [this](WindowEvent e) { onWindowEvent(static_cast<int>(e)); };
}

void WindowStateListener::onWindowEvent(int raw) {
    // Nothing is written before init or while setScope is applying a scope.
    if (_applying || !_preferences || !_window) return;
    const auto event = static_cast<WindowEvent>(raw);
    const QString in = entryScope(_scope);
    try {
        switch (event) {
            case WindowEvent::Move:
            // Both kinds of move event write the position, so every step of a move is stored.
            case WindowEvent::Moved: {
                const QPointF p = _window->position();
                PreferenceKeys::windowX.write(*_preferences, p.x(), in);
                PreferenceKeys::windowY.write(*_preferences, p.y(), in);
                break;
            }
            case WindowEvent::Resize:
            case WindowEvent::Resized: {
                // The maximised size is never stored, so the stored size stays the last normal
                // one.
                if (_window->isMaximized()) break;
                const QSizeF s = _window->size();
                PreferenceKeys::windowWidth.write(*_preferences, s.width(), in);
                PreferenceKeys::windowHeight.write(*_preferences, s.height(), in);
                break;
            }
            case WindowEvent::Maximize:
                PreferenceKeys::windowMaximized.write(*_preferences, true, in);
                break;
            case WindowEvent::Unmaximize:
                PreferenceKeys::windowMaximized.write(*_preferences, false, in);
                break;
            case WindowEvent::Close:
                // A set handler takes the whole close request; the tray and quit paths run only
                // without one.
                if (_closeRequestHandler) {
                    _closeRequestHandler();
                    break;
                }
                // Hidden, the window comes back from the tray icon. Without an icon (a desktop
                // with no notification area) hiding would leave the client running out of
                // reach, so the request quits instead.
                if (TrayService::instance().isInitialized())
                    _window->hide();
                else
                    startDetached(TrayService::instance().quit(), QStringLiteral("退出失败"));
                break;
            case WindowEvent::Other:
                break;
        }
    } catch (const PreferencesError& e) {
        // A failed write is logged and the event is dropped; the window itself is unaffected.
        AppLogger::error(QStringLiteral("保存窗口位置失败"), QString::fromUtf8(e.what()));
    }
}

void WindowStateListener::setScope(const QString& scope) {
    // The flag goes up before anything else. ClearFlag's destructor lowers it on every way out,
    // including the early return and an exception from readGeometry.
    _applying = true;
    _scope = scope;
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{_applying};
    if (!_preferences || !_window) return;
    const Geometry g = readGeometry(*_preferences, scope);
    // The stored size is applied only to an unmaximised window, after leaving the maximised state.
    if (g.maximized) {
        _window->maximize();
    } else {
        _window->unmaximize();
        _window->setSize(QSizeF(g.width, g.height));
    }
    // Without a usable position the window stays where it is; it is not centred here.
    if (g.x && g.y &&
        isOnSomeScreen(QPointF(*g.x, *g.y), QSizeF(g.width, g.height), _window->screens()))
        _window->setPosition(QPointF(*g.x, *g.y));
}

void initWindowManager(const std::shared_ptr<WindowManager>& window,
                       const std::shared_ptr<Preferences>& preferences) {
    // Always the login scope, the scope the listener starts in.
    const Geometry g = readGeometry(*preferences, QStringLiteral("login"));
    const bool positionUsable =
        g.x && g.y &&
        isOnSomeScreen(QPointF(*g.x, *g.y), QSizeF(g.width, g.height), window->screens());
    window->hideTitleBar();
    // The window is brought back to a normal state first, so the size set below applies to it.
    if (window->isFullScreen()) window->leaveFullScreen();
    if (window->isMaximized()) window->unmaximize();
    if (window->isMinimized()) window->restore();
    window->setSize(QSizeF(g.width, g.height));
    // Centring is done only when no stored position will be used.
    if (!positionUsable) window->center();
    window->setMinimumSize(kMinimumSize);
    window->setBackgroundTransparent();
    window->setSkipTaskbar(false);
    window->setTitle(QStringLiteral("塔恩维克"));
    window->show();
    window->focus();
    // The stored position is set after show; maximise comes last, after the stored size and
    // position are in place.
    if (positionUsable) window->setPosition(QPointF(*g.x, *g.y));
    if (g.maximized) window->maximize();
    // The listener is registered only now, so the setup steps above are not routed to it.
    WindowStateListener::instance().init(preferences, window);
}

}  // namespace tarnwick
