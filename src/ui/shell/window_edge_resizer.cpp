/*
 * Watches the top-level widget and, once it exists, its native QWindow, which receives mouse
 * events before the pages do. Hovering within kGrip of a border sets a resize cursor. A left press
 * there asks the WindowManager for a native resize, or else resizes the geometry by hand,
 * honouring the minimum size, until release. The widget filter only serves to attach to the native
 * handle when it appears.
 */
#include "shell/window_edge_resizer.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/window_manager.h"
#include "shell/window_state_listener.h"

namespace tarnwick {

WindowEdgeResizer::WindowEdgeResizer(QWidget* window) : QObject(window), _window(window) {
    // The pages cover the edges and do not track the pointer, so the native window is watched:
    // it sees every move before the pages do. It exists once the window is shown.
    _window->installEventFilter(this);
    // At construction there may be no handle yet; the Show and WinIdChange events retry.
    watchHandle();
}

void WindowEdgeResizer::watchHandle() {
    QWindow* handle = _window->windowHandle();
    // The same handle is never filtered twice.
    if (!handle || handle == _handle) return;
    _handle = handle;
    handle->installEventFilter(this);
}

Qt::Edges WindowEdgeResizer::edgesAt(QPointF local) const {
    Qt::Edges edges;
    // A maximised or full-screen window has no edges, so it gets no resize cursor and no resize.
    if (_window->isMaximized() || _window->isFullScreen()) return edges;
    const QRectF r = _window->rect();
    if (!r.contains(local)) return edges;
    // A corner sets two flags. With width w, any x at or beyond w − kGrip counts as the right
    // edge.
    if (local.x() < kGrip) edges |= Qt::LeftEdge;
    if (local.x() >= r.width() - kGrip) edges |= Qt::RightEdge;
    if (local.y() < kGrip) edges |= Qt::TopEdge;
    if (local.y() >= r.height() - kGrip) edges |= Qt::BottomEdge;
    return edges;
}

void WindowEdgeResizer::updateCursor(Qt::Edges edges) {
    if (!edges) {
        // The cursor is unset only if this class set it.
        if (_cursorSet) _window->unsetCursor();
        _cursorSet = false;
        return;
    }
    // The default cursor covers a left or right edge alone.
    Qt::CursorShape shape = Qt::SizeHorCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;
    _window->setCursor(shape);
    _cursorSet = true;
}

void WindowEdgeResizer::resizeByHand(QPointF global) {
    const QPoint delta = (global - _pressGlobal).toPoint();
    QRect g = _geometryAtPress;
    // The user's limit sits on the native window (see the window manager), or on the widget.
    QSize min = _window->minimumSize();
    if (const QWindow* handle = _window->windowHandle())
        min = min.expandedTo(handle->minimumSize());
    // QRect's right and bottom are inclusive: a width w spans left .. left + w - 1.
    if (_resizing & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + delta.x(), g.right() - min.width() + 1));
    if (_resizing & Qt::RightEdge)
        g.setRight(qMax(g.right() + delta.x(), g.left() + min.width() - 1));
    if (_resizing & Qt::TopEdge) g.setTop(qMin(g.top() + delta.y(), g.bottom() - min.height() + 1));
    if (_resizing & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + delta.y(), g.top() + min.height() - 1));
    _window->setGeometry(g);
}

bool WindowEdgeResizer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == _window) {
        if (type == QEvent::Show || type == QEvent::WinIdChange) watchHandle();
        return false;
    }
    if (watched != _handle) return false;
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF global = mouse->globalPosition();

    // While resizing by hand, every mouse event is consumed, and the release ends the resize.
    if (_resizing) {
        if (type == QEvent::MouseMove) resizeByHand(global);
        if (type == QEvent::MouseButtonRelease) _resizing = {};
        return true;
    }
    const Qt::Edges edges = edgesAt(mouse->position());
    // Hover is tracked only with no button down; it returns false so the pages still see the move.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        updateCursor(edges);
        return false;
    }
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
        const auto manager = WindowStateListener::instance().window();
        // When the native resize starts, the press is consumed and nothing is tracked here.
        if (manager && manager->startResizing(edges)) return true;
        _resizing = edges;
        _pressGlobal = global;
        // The pointer and geometry at the press are the base that every later delta is measured
        // from.
        _geometryAtPress = _window->geometry();
        return true;
    }
    return false;
}

}  // namespace tarnwick
