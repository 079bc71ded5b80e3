/*
 * A fixed 40-high strip with no system background that drags the window through a
 * WindowDragHandler; double clicks do not maximise.
 */
#include "shell/window_draggable_area.h"

#include "shell/window_drag_handler.h"

namespace tarnwick {

WindowDraggableArea::WindowDraggableArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("windowDraggableArea"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_NoSystemBackground);
    new WindowDragHandler(this, false);
}

}  // namespace tarnwick
