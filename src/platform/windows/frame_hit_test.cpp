/*
 * Decides what a window point is to the window system, sizes a maximised window's client area and
 * scales a window between monitors. The hit test works in physical pixels for the resize bands,
 * then divides by the scale to compare with the layout's logical rectangles, checking them in a
 * fixed order.
 */
#include "frame_hit_test.h"

#include <QList>
#include <QRectF>
#include <cmath>

namespace tarnwick {

namespace {
// Half-open, so that two areas that touch never both own the shared line.
bool holds(const QRectF& r, QPointF p) {
    return !r.isEmpty() && p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() &&
           p.y() < r.bottom();
}

bool anyHolds(const QList<QRectF>& rects, QPointF p) {
    for (const QRectF& r : rects)
        if (holds(r, p)) return true;
    return false;
}

// Rounds to nearest with a floor of one pixel: a 6-pixel band at scale 1.25 gives lround(7.5) = 8,
// at 0.1 gives 1.
int scaled(qreal logical, qreal scale) {
    return qMax(1, static_cast<int>(std::lround(logical * scale)));
}
}  // namespace

int frameResizeBorderPixels(qreal scale) {
    return scaled(kFrameResizeBorder, scale > 0 ? scale : 1.0);
}

FrameHit frameHitTest(const FrameHitQuery& query, const WindowFrameLayout& layout) {
    // A zero or negative scale falls back to 1.
    const qreal scale = query.scale > 0 ? query.scale : 1.0;
    const QPointF p = query.point;
    const qreal w = query.windowSize.width();
    const qreal h = query.windowSize.height();
    // Points outside the window report client, so no resize or caption handling applies there.
    if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) return FrameHit::Client;

    if (query.resizable) {
        const int border = frameResizeBorderPixels(scale);
        const int reach = scaled(kFrameCornerReach, scale);
        const bool left = p.x() < border;
        const bool right = p.x() >= w - border;
        const bool top = p.y() < border;
        const bool bottom = p.y() >= h - border;
        const bool nearLeft = p.x() < reach;
        const bool nearRight = p.x() >= w - reach;
        const bool nearTop = p.y() < reach;
        const bool nearBottom = p.y() >= h - reach;
        // A point in one edge's band within corner reach of the adjacent edge is a corner: at
        // scale 1, (3, 10) is in the left band and near the top, so TopLeft.
        if ((left && nearTop) || (top && nearLeft)) return FrameHit::TopLeft;
        if ((right && nearTop) || (top && nearRight)) return FrameHit::TopRight;
        if ((left && nearBottom) || (bottom && nearLeft)) return FrameHit::BottomLeft;
        if ((right && nearBottom) || (bottom && nearRight)) return FrameHit::BottomRight;
        if (left) return FrameHit::Left;
        if (right) return FrameHit::Right;
        if (top) return FrameHit::Top;
        if (bottom) return FrameHit::Bottom;
    }

    // Layout rectangles are logical pixels, so the point is scaled down before the comparisons.
    const QPointF logical = p / scale;
    if (holds(layout.maximizeButton, logical)) return FrameHit::MaximizeButton;
    // Controls are tested before caption areas so that buttons lying on the caption stay
    // clickable.
    if (anyHolds(layout.controls, logical)) return FrameHit::Client;
    if (anyHolds(layout.captionAreas, logical)) return FrameHit::Caption;
    return FrameHit::Client;
}

QRect maximizedClientRect(const QRect& window, const QRect& workArea, Qt::Edges autoHideTaskbars) {
    QRect r = window.intersected(workArea);
    // A window wholly off the work area takes the whole work area.
    if (r.isEmpty()) r = workArea;
    if (autoHideTaskbars & Qt::LeftEdge) r.setLeft(r.left() + 1);
    if (autoHideTaskbars & Qt::TopEdge) r.setTop(r.top() + 1);
    if (autoHideTaskbars & Qt::RightEdge) r.setRight(r.right() - 1);
    if (autoHideTaskbars & Qt::BottomEdge) r.setBottom(r.bottom() - 1);
    return r;
}

QSize dpiScaledWindowSize(const QSize& size, int fromDpi, int toDpi) {
    // Non-positive or equal DPIs return the size unchanged; otherwise 1000x600 from 96 to 144
    // becomes 1500x900.
    if (fromDpi <= 0 || toDpi <= 0 || fromDpi == toDpi) return size;
    const auto scale = [&](int v) {
        return static_cast<int>(std::lround(static_cast<double>(v) * toDpi / fromDpi));
    };
    return {scale(size.width()), scale(size.height())};
}

}  // namespace tarnwick
