#pragma once

#include <QWidget>

namespace tarnwick {

// A transparent strip 40 high at the top of the sign-in pages; a drag on it moves the window.
class WindowDraggableArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    explicit WindowDraggableArea(QWidget* parent = nullptr);
};

}  // namespace tarnwick
