/*
 * Paints a circle filled left to right from the primary to the secondary colour, with the user
 * icon centred inside it.
 */
#include "controls/user_avatar_widget.h"

#include <QLinearGradient>
#include <QPainter>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

UserAvatarWidget::UserAvatarWidget(qreal radius, qreal iconSize, QWidget* parent)
    : QWidget(parent), _radius(radius), _iconSize(iconSize > 0 ? iconSize : 0.9 * radius) {
    setObjectName(QStringLiteral("userAvatar"));
    // The widget is a fixed square whose side is the rounded diameter, so radius 15.5 gives 31.
    const int side = qRound(2 * radius);
    setFixedSize(side, side);
}

void UserAvatarWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, AppColors::primary);
    fill.setColorAt(1, AppColors::secondary);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()));
    const int icon = qRound(_iconSize);
    LucideIcons::icon(QStringLiteral("user"), AppColors::onPrimary, icon)
        .paint(&painter, QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon));
}

}  // namespace tarnwick
