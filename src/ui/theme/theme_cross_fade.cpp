/*
 * Lays a snapshot of the window over the whole window and fades it from opacity 1 to 0 along an
 * InOutQuad curve, repainting on each animation step and deleting itself when the animation
 * finishes.
 */
#include "theme/theme_cross_fade.h"

#include <QPainter>

namespace tarnwick {

ThemeCrossFade::ThemeCrossFade(QPixmap before, int durationMs, QWidget* window)
    : QWidget(window), _before(std::move(before)) {
    setObjectName(QStringLiteral("themeCrossFade"));
    // Clicks pass through to the window beneath while the fade runs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The size is set once, so a window resized during the fade is not covered beyond its old
    // rect.
    setGeometry(window->rect());
    _fade.setDuration(durationMs);
    _fade.setStartValue(1.0);
    _fade.setEndValue(0.0);
    _fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _opacity = value.toReal();
        update();
    });
    connect(&_fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    _fade.start();
}

void ThemeCrossFade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(_opacity);
    // The snapshot is stretched to the overlay's rect.
    painter.drawPixmap(rect(), _before);
}

}  // namespace tarnwick
