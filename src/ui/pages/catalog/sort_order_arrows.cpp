/*
 * Draws the sort order toggle as two small arrows, the current direction's arrow in the darker
 * colour, plus a focus ring. setOrder stores the order, updates the tooltip and accessible name
 * and repaints; paintEvent reads the stored order. Anything but "asc" is treated as descending.
 */
#include "pages/catalog/sort_order_arrows.h"

#include <QPainter>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

SortOrderArrows::SortOrderArrows(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("sortArrows"));
    setFixedSize(30, 22);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Applies the default "desc" once so the tooltip and accessible name exist before the first
    // setOrder from outside.
    setOrder(_order);
}

void SortOrderArrows::setOrder(const QString& order) {
    _order = order;
    const bool ascending = order == QLatin1String("asc");
    // Named after what a press does, which is what a reader needs before pressing.
    const QString tip = ascending ? QStringLiteral("当前为升序，切换为降序")
                                  : QStringLiteral("当前为降序，切换为升序");
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

void SortOrderArrows::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool ascending = _order == QLatin1String("asc");
    const AppColors::Role on = AppColors::textSecondary, off = AppColors::muted;
    // Vertically centres the 14 px icons: (22 - 14) / 2 = 4.
    const int top = (height() - 14) / 2;
    LucideIcons::controlIcon(QStringLiteral("arrow-up"), ascending ? on : off)
        .paint(&painter, QRect(1, top, 14, 14));
    LucideIcons::controlIcon(QStringLiteral("arrow-down"), ascending ? off : on)
        .paint(&painter, QRect(15, top, 14, 14));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::primary.colour(), 1.5));
        // Inset by half the 1.5 px pen so the stroke stays inside the widget instead of being
        // clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
}

}  // namespace tarnwick
