#pragma once

#include <QObject>
#include <QPointF>
#include <memory>

class QWidget;

namespace tarnwick {

class WindowManager;

// Moves the frameless window when a drag starts on the watched widget: a native move where the
// platform offers one, else the window follows the pointer by hand until the button is let go.
// Presses that a child takes (buttons, fields) never reach it.
class WindowDragHandler : public QObject {
    Q_OBJECT
public:
    // With `doubleClickMaximizes`, a double click toggles between maximised and restored.
    WindowDragHandler(QWidget* area, bool doubleClickMaximizes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<WindowManager> window() const;
    QPointF windowPosition() const;
    void moveWindow(QPointF topLeft);

    QWidget* _area;
    bool _doubleClickMaximizes;
    bool _movingByHand = false;
    QPointF _pressGlobal;
    QPointF _windowAtPress;
};

}  // namespace tarnwick
