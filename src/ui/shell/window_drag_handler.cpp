/*
 * An event filter on one widget that drags its window. A left press first asks the WindowManager
 * for a native move. Otherwise it records the pointer and window positions, and each move shifts
 * the window by the pointer's delta until release. A double click, when enabled and a manager
 * exists, toggles maximised. Without a manager, the position comes from, and goes to, the widget's
 * top-level window.
 */
#include "shell/window_drag_handler.h"

#include <QMouseEvent>
#include <QWidget>

#include "platform/window_manager.h"
#include "shell/window_state_listener.h"

namespace tarnwick {

WindowDragHandler::WindowDragHandler(QWidget* area, bool doubleClickMaximizes)
    : QObject(area), _area(area), _doubleClickMaximizes(doubleClickMaximizes) {
    area->installEventFilter(this);
}

std::shared_ptr<WindowManager> WindowDragHandler::window() const {
    return WindowStateListener::instance().window();
}

QPointF WindowDragHandler::windowPosition() const {
    const auto manager = window();
    return manager ? manager->position() : QPointF(_area->window()->pos());
}

void WindowDragHandler::moveWindow(QPointF topLeft) {
    if (const auto manager = window())
        manager->setPosition(topLeft);
    else
        _area->window()->move(topLeft.toPoint());
}

bool WindowDragHandler::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _area) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const auto manager = window();
            // When the native move starts, the press is consumed and no manual tracking follows.
            if (manager && manager->startDragging()) return true;
            // A maximised window stays where it is when the platform offers no native move.
            if (manager && manager->isMaximized()) return true;
            _movingByHand = true;
            _pressGlobal = mouse->globalPosition();
            _windowAtPress = windowPosition();
            return true;
        }
        case QEvent::MouseMove: {
            if (!_movingByHand) return false;
            auto* mouse = static_cast<QMouseEvent*>(event);
            // For example, a window at (100, 50) pressed at (300, 60) with the pointer now at
            // (320, 90) moves to (120, 80).
            moveWindow(_windowAtPress + (mouse->globalPosition() - _pressGlobal));
            return true;
        }
        case QEvent::MouseButtonRelease:
            // A release that does not end a manual drag is passed on.
            if (!_movingByHand) return false;
            _movingByHand = false;
            return true;
        case QEvent::MouseButtonDblClick: {
            if (!_doubleClickMaximizes) return false;
            const auto manager = window();
            // Without a manager, the double click is left to other handlers.
            if (!manager) return false;
            if (manager->isMaximized())
                manager->unmaximize();
            else
                manager->maximize();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tarnwick
