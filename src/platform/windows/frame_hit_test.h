#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QtGlobal>

#include "platform/window_manager.h"

namespace tarnwick {

// What a point of the window is to the window system. Pure rules over the client's frame
// layout, compiled on every platform; on Windows each answer is one HT* value of WM_NCHITTEST.
enum class FrameHit {
    Client,
    Caption,
    Left,
    Right,
    Top,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    MaximizeButton,
};

struct FrameHitQuery {
    QPointF point;          // physical pixels from the window's top-left corner
    QSizeF windowSize;      // physical pixels
    qreal scale = 1.0;      // physical pixels per logical pixel on the window's monitor
    bool resizable = true;  // false while maximised or full screen
};

// The resize band along each edge, in logical pixels; a corner reaches as far along each edge.
inline constexpr qreal kFrameResizeBorder = 6;
inline constexpr qreal kFrameCornerReach = 16;

// The band in physical pixels at a scale: never thinner than one pixel.
int frameResizeBorderPixels(qreal scale);

// Resize edges and corners first (a restored window only), then the maximise button, then the
// controls on the caption areas (client), then the caption areas; everything else is client.
FrameHit frameHitTest(const FrameHitQuery& query, const WindowFrameLayout& layout);

// The client rectangle of a maximised window: the window's own rectangle clipped to the
// monitor's work area, less one pixel at each edge where a taskbar hides itself, so that the
// pointer pushed against that edge still reaches the taskbar. Physical pixels.
QRect maximizedClientRect(const QRect& window, const QRect& workArea, Qt::Edges autoHideTaskbars);

// The window size on a monitor of `toDpi` for a window of `size` on one of `fromDpi`: the same
// logical size, so that moving between monitors of different scale keeps it. Physical pixels.
QSize dpiScaledWindowSize(const QSize& size, int fromDpi, int toDpi);

}  // namespace tarnwick
