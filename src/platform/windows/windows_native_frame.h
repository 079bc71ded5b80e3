#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include "frame_hit_test.h"
#include "platform/window_manager.h"

namespace tarnwick {

// Windows: the client's top-level window keeps the native frame's styles (thick frame, caption,
// minimise and maximise boxes, system menu) with no non-client area left, so that nothing
// native is drawn and snapping, Win+arrow keys, the system menu, the animations and the window
// manager's shadow and rounded corners all work. The frame's pointer input is answered from the
// client's layout (`WindowManager::frameLayout`): resize edges, caption, the maximise button
// (the system's snap layouts show over it; its hover and press are drawn by the client).
class WindowsNativeFrame final : public QAbstractNativeEventFilter {
public:
    // `manager` gives the layout and hears of the maximise button's state; both outlive this.
    WindowsNativeFrame(QWidget* window, WindowManager* manager);
    ~WindowsNativeFrame() override;
    WindowsNativeFrame(const WindowsNativeFrame&) = delete;
    WindowsNativeFrame& operator=(const WindowsNativeFrame&) = delete;

    // Puts the styles on the native window and asks the window manager for its shadow and
    // corners; again whenever the native window is made anew.
    void apply();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void setButtonState(FrameButtonState state);

    QPointer<QWidget> _window;
    // The native window, once made: messages that arrive while it is being made are the
    // toolkit's alone (asking the widget for it then would make it again, within itself).
    quintptr _hwnd = 0;
    WindowManager* _manager;
    FrameButtonState _buttonState = FrameButtonState::Normal;
    bool _trackingLeave = false;
};

}  // namespace tarnwick
