#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>

namespace tarnwick {

enum class WindowEvent { Move, Moved, Resize, Resized, Maximize, Unmaximize, Close, Other };

// Where the client's own frame lies in the window, in logical pixels of the window: the areas
// that move the window (the top bar, the sign-in pages' strip), the controls that sit on them and
// keep their clicks, and the top bar's maximise button (empty when none is shown).
struct WindowFrameLayout {
    QList<QRectF> captionAreas;
    QList<QRectF> controls;
    QRectF maximizeButton;
};

// How the pointer stands on the maximise button while the window system tracks it.
enum class FrameButtonState { Normal, Hovered, Pressed };

// The client's frameless top-level window as the shell drives it. Positions and sizes are in
// logical pixels on the desktop.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    virtual void hideTitleBar() = 0;
    virtual bool isFullScreen() const = 0;
    virtual void leaveFullScreen() = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void restore() = 0;
    virtual void setSize(QSizeF size) = 0;
    virtual QSizeF size() const = 0;
    virtual void setMinimumSize(QSizeF size) = 0;
    virtual void setPosition(QPointF topLeft) = 0;
    virtual QPointF position() const = 0;
    virtual void center() = 0;
    virtual void setBackgroundTransparent() = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual void minimize() = 0;
    // Starts a native move that follows the pointer; false when the platform refuses, and
    // the caller moves the window by hand.
    virtual bool startDragging() = 0;
    // Starts a native resize from the given edges; false when the platform refuses.
    virtual bool startResizing(Qt::Edges edges) = 0;
    // Closes the window for good (quitting), bypassing the close event's hide.
    virtual void destroy() = 0;
    // The available area of every screen, the primary one first.
    virtual QList<QRectF> screens() const = 0;

    // Set by the owner; receives the window's events.
    std::function<void(WindowEvent)> onEvent;
    // Set by the owner where a platform leaves the frame's pointer input to the window system
    // (Windows: its snapping, the system menu, the maximise button's layouts flyout). The layout
    // is asked for at each hit test; the button's state is drawn by the client.
    std::function<WindowFrameLayout()> frameLayout;
    std::function<void(FrameButtonState)> onMaximizeButtonState;
};

}  // namespace tarnwick
