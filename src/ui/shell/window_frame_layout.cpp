#include "shell/window_frame_layout.h"

#include <QAbstractButton>

#include "controls/dialog_frame.h"
#include "shell/top_bar.h"
#include "shell/window_buttons.h"
#include "shell/window_draggable_area.h"

namespace tarnwick {

namespace {
QRectF rectIn(const QWidget* widget, const QWidget* window) {
    return QRectF(widget->mapTo(window, QPoint(0, 0)), QSizeF(widget->size()));
}

// A widget that takes the pointer for itself: a button, a field, anything that takes focus.
bool takesClicks(const QWidget* widget) {
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
    return qobject_cast<const QAbstractButton*>(widget) || widget->focusPolicy() != Qt::NoFocus;
}

// The visible controls under `scope` that reach into `caption`.
void addControls(const QWidget* scope, const QRectF& caption, const QWidget* window,
                 WindowFrameLayout& layout) {
    for (const QWidget* child : scope->findChildren<QWidget*>()) {
        if (!child->isVisible() || !takesClicks(child)) continue;
        const QRectF r = rectIn(child, window);
        if (r.intersects(caption)) layout.controls << r;
    }
}

const TopBar* shownTopBar(const QWidget* window) {
    for (const TopBar* bar : window->findChildren<TopBar*>())
        if (bar->isVisible()) return bar;
    return nullptr;
}
}  // namespace

WindowFrameLayout frameLayoutOf(const QWidget* window) {
    WindowFrameLayout layout;
    if (!window) return layout;
    if (const TopBar* bar = shownTopBar(window)) {
        const QRectF r = rectIn(bar, window);
        layout.captionAreas << r;
        addControls(bar, r, window, layout);
        if (const auto* buttons = bar->findChild<WindowButtons*>())
            layout.maximizeButton = buttons->maximizeArea(window);
    }
    for (const WindowDraggableArea* strip : window->findChildren<WindowDraggableArea*>()) {
        if (!strip->isVisible()) continue;
        const QRectF r = rectIn(strip, window);
        layout.captionAreas << r;
        // The strip lies over the page's own widgets: those of its parent that reach into it.
        addControls(strip->parentWidget() ? strip->parentWidget() : strip, r, window, layout);
    }
    // An open dialog covers the window and takes every click, the frame's included.
    for (const DialogFrame* dialog : window->findChildren<DialogFrame*>())
        if (dialog->isVisible()) layout.controls << rectIn(dialog, window);
    return layout;
}

void showMaximizeButtonState(const QWidget* window, FrameButtonState state) {
    if (!window) return;
    const TopBar* bar = shownTopBar(window);
    if (!bar) return;
    if (auto* buttons = bar->findChild<WindowButtons*>()) buttons->showMaximizeState(state);
}

void connectClientFrame(WindowManager& manager, QWidget* window) {
    const QPointer<QWidget> root(window);
    manager.frameLayout = [root] { return frameLayoutOf(root); };
    manager.onMaximizeButtonState = [root](FrameButtonState state) {
        showMaximizeButtonState(root, state);
    };
}

}  // namespace tarnwick
