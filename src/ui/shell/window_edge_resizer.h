#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QWindow>

class QWidget;

namespace tarnwick {

// Resizes a frameless window from its edges and corners: the pointer takes the resize shape
// within a few pixels of an edge, and a press there starts a native resize where the platform
// offers one, else the window follows the pointer by hand (never below its minimum size).
// A maximised window is not resized.
class WindowEdgeResizer : public QObject {
    Q_OBJECT
public:
    static constexpr int kGrip = 6;

    explicit WindowEdgeResizer(QWidget* window);

    // The edges under a point given in window coordinates.
    Qt::Edges edgesAt(QPointF local) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchHandle();
    void updateCursor(Qt::Edges edges);
    void resizeByHand(QPointF global);

    QWidget* _window;
    QPointer<QWindow> _handle;
    Qt::Edges _resizing;
    QPointF _pressGlobal;
    QRect _geometryAtPress;
    bool _cursorSet = false;
};

}  // namespace tarnwick
