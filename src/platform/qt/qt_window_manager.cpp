#include "qt_window_manager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#ifdef Q_OS_WIN
#include "windows/windows_native_frame.h"
#else
namespace tarnwick {
class WindowsNativeFrame {};
}  // namespace tarnwick
#endif

namespace tarnwick {

QtWindowManager::QtWindowManager(QWidget* window) : _window(window) {
    window->installEventFilter(this);
}

QtWindowManager::~QtWindowManager() = default;

void QtWindowManager::hideTitleBar() {
    // Changing a widget's flags re-creates and re-styles its whole tree: only when needed.
    const Qt::WindowFlags wanted = _window->windowFlags() | Qt::Window | Qt::FramelessWindowHint;
    if (wanted != _window->windowFlags()) _window->setWindowFlags(wanted);
#ifdef Q_OS_WIN
    // The toolkit's frameless window is a bare popup; the native frame's styles come back with
    // no non-client area, and the frame's pointer input is answered from the client's layout.
    if (!_nativeFrame) _nativeFrame = std::make_unique<WindowsNativeFrame>(_window, this);
    _nativeFrame->apply();
#endif
}
bool QtWindowManager::isFullScreen() const {
    return _window->isFullScreen();
}
void QtWindowManager::leaveFullScreen() {
    _window->showNormal();
}
bool QtWindowManager::isMaximized() const {
    return _window->isMaximized();
}
bool QtWindowManager::isMinimized() const {
    return _window->isMinimized();
}
void QtWindowManager::maximize() {
    _window->showMaximized();
}
void QtWindowManager::unmaximize() {
    if (_window->isMaximized()) _window->showNormal();
}
void QtWindowManager::restore() {
    _window->showNormal();
}
void QtWindowManager::setSize(QSizeF size) {
    _window->resize(size.toSize());
}
QSizeF QtWindowManager::size() const {
    return _window->size();
}
void QtWindowManager::setMinimumSize(QSizeF size) {
    // The limit is for the user's resizing only: it goes to the native window, which the
    // platform consults while the user drags an edge. A widget minimum would also grow a
    // stored or default size that is smaller (1000 × 700 under a 750 minimum height).
    _window->winId();
    if (QWindow* handle = _window->windowHandle()) handle->setMinimumSize(size.toSize());
}
void QtWindowManager::setPosition(QPointF topLeft) {
    _window->move(topLeft.toPoint());
}
QPointF QtWindowManager::position() const {
    return _window->pos();
}

void QtWindowManager::center() {
    const QScreen* screen =
        _window->screen() ? _window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    _window->move(area.center() - QPoint(_window->width() / 2, _window->height() / 2));
}

void QtWindowManager::setBackgroundTransparent() {
#ifdef Q_OS_WIN
    // A translucent frameless window is a layered one, which loses snapping, the animations and
    // the window manager's shadow. What shows around the pages there (the rounded corners, the
    // shadow) the window manager draws outside the opaque client area (WindowsNativeFrame).
#else
    _window->setAttribute(Qt::WA_TranslucentBackground, true);
#endif
}
void QtWindowManager::setSkipTaskbar(bool skip) {
    if (_window->windowFlags().testFlag(Qt::Tool) != skip) _window->setWindowFlag(Qt::Tool, skip);
}
void QtWindowManager::setTitle(const QString& title) {
    _window->setWindowTitle(title);
}
void QtWindowManager::show() {
    _window->show();
}
void QtWindowManager::hide() {
    _window->hide();
}

void QtWindowManager::focus() {
    _window->raise();
    _window->activateWindow();
}

void QtWindowManager::minimize() {
    _window->showMinimized();
}

bool QtWindowManager::startDragging() {
    QWindow* handle = _window->windowHandle();
    return handle && handle->startSystemMove();
}

bool QtWindowManager::startResizing(Qt::Edges edges) {
    QWindow* handle = _window->windowHandle();
    return handle && handle->startSystemResize(edges);
}

void QtWindowManager::destroy() {
    if (!_window) return;
    _window->setProperty(kDestroyingProperty, true);
    _window->close();
}

QList<QRectF> QtWindowManager::screens() const {
    QList<QRectF> out;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        out << QRectF(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen()) out << QRectF(s->availableGeometry());
    return out;
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window) return false;
    switch (event->type()) {
        case QEvent::Move:
            emitEvent(WindowEvent::Moved);
            break;
        case QEvent::Resize:
            emitEvent(WindowEvent::Resized);
            break;
#ifdef Q_OS_WIN
        case QEvent::WinIdChange:
            if (_nativeFrame) _nativeFrame->apply();  // a native window made anew
            break;
#endif
        case QEvent::WindowStateChange: {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool was = change->oldState() & Qt::WindowMaximized;
            const bool is = _window->isMaximized();
            if (is && !was) emitEvent(WindowEvent::Maximize);
            if (!is && was) emitEvent(WindowEvent::Unmaximize);
            break;
        }
        case QEvent::Close:
            // A close request from the system (Alt+F4, the taskbar) goes to the listener,
            // which hides the window; quitting closes it for good.
            if (_window->property(kDestroyingProperty).toBool() || !onEvent) break;
            event->ignore();
            emitEvent(WindowEvent::Close);
            return true;
        default:
            break;
    }
    return false;
}

}  // namespace tarnwick
