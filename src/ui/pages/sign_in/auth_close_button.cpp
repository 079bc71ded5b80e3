/*
 * Draws a 40 × 40 rounded close button whose fill and icon colour fade between a translucent glass
 * look and the error colour as the pointer enters and leaves. Enter and leave events both go
 * through animateTo, which drives one QVariantAnimation. Each step of that animation stores its
 * value in _progress and repaints. paintEvent reads only _progress, so the whole hover state lives
 * in that one number.
 */
#include "pages/sign_in/auth_close_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

AuthCloseButton::AuthCloseButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("authCloseButton"));
    setFixedSize(40, 40);
    setToolTip(QStringLiteral("关闭"));
    setAccessibleName(QStringLiteral("关闭"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    _hover.setDuration(150);
    _hover.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toReal();
        update();
    });
}

// Restarting from the current _progress rather than from 0 or 1 lets a leave during the fade-in
// reverse from where it stands: leaving at 0.4 animates 0.4 → 0, still over the full 150 ms.
void AuthCloseButton::animateTo(qreal end) {
    _hover.stop();
    _hover.setStartValue(_progress);
    _hover.setEndValue(end);
    _hover.start();
}

void AuthCloseButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    animateTo(1);
}

void AuthCloseButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    animateTo(0);
}

void AuthCloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor idle = AppColors::withAlpha(AppColors::glass, 0.8);
    const QColor hot = AppColors::error;
    // A straight blend per channel, alpha included: at _progress 0.5 each channel sits halfway
    // between the idle glass and the error colour.
    const auto mix = [this](const QColor& a, const QColor& b) {
        const qreal t = _progress;
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(mix(idle, hot));
    p.drawRoundedRect(rect(), 4, 4);
    const QRect iconRect(10, 10, 20, 20);
    // The two icons cross-fade, with opacities that always add up to 1.
    p.setOpacity(1 - _progress);
    LucideIcons::controlIcon(QStringLiteral("x"), AppColors::textSecondary).paint(&p, iconRect);
    p.setOpacity(_progress);
    LucideIcons::controlIcon(QStringLiteral("x"), AppColors::onError).paint(&p, iconRect);
    if (hasFocus()) {
        p.setOpacity(1);
        p.setPen(QPen(AppColors::primary.colour(), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1 so that the 2-wide pen falls wholly inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

}  // namespace tarnwick
