#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/window_manager.h"

namespace tarnwick {

class WindowsNativeFrame;

// The window manager over a top-level QWidget: frameless, native moves where the platform
// offers them, and the window's move, resize, state and close events passed on. On Windows the
// window keeps the native frame's behaviour with the client's frame (WindowsNativeFrame) and
// is not translucent: the window manager draws the shadow and rounds the corners.
class QtWindowManager final : public QObject, public WindowManager {
public:
    explicit QtWindowManager(QWidget* window);
    ~QtWindowManager() override;

    void hideTitleBar() override;
    bool isFullScreen() const override;
    void leaveFullScreen() override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    void maximize() override;
    void unmaximize() override;
    void restore() override;
    void setSize(QSizeF size) override;
    QSizeF size() const override;
    void setMinimumSize(QSizeF size) override;
    void setPosition(QPointF topLeft) override;
    QPointF position() const override;
    void center() override;
    void setBackgroundTransparent() override;
    void setSkipTaskbar(bool skip) override;
    void setTitle(const QString& title) override;
    void show() override;
    void hide() override;
    void focus() override;
    void minimize() override;
    bool startDragging() override;
    bool startResizing(Qt::Edges edges) override;
    void destroy() override;

    // Set on the window while it closes for good; its close event then passes.
    static constexpr const char* kDestroyingProperty = "tarnwickDestroying";
    QList<QRectF> screens() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitEvent(WindowEvent e) {
        if (onEvent) onEvent(e);
    }
    QPointer<QWidget> _window;
    std::unique_ptr<WindowsNativeFrame> _nativeFrame;  // Windows only
};

}  // namespace tarnwick
