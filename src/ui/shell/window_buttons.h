#pragma once

#include <QWidget>
#include <functional>

#include "platform/window_manager.h"

class QToolButton;

namespace tarnwick {

// "最小化", "最大化" and "关闭": 40 × 40 transparent buttons at the right end of the top bar.
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    // `onClose` runs the close flow.
    explicit WindowButtons(std::function<void()> onClose, QWidget* parent = nullptr);

    // Where "最大化" stands in `window`; empty while it is hidden.
    QRectF maximizeArea(const QWidget* window) const;
    // Draws "最大化" hovered or pressed while the window system tracks the pointer over it.
    void showMaximizeState(FrameButtonState state);

private:
    QToolButton* _minimize;
    QToolButton* _maximize;
    QToolButton* _close;
};

}  // namespace tarnwick
