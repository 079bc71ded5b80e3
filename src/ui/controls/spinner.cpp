/*
 * Draws a 270-degree arc whose start angle is turned by a looping 0-to-360 animation once a
 * second. Each new value stores the angle and schedules a repaint.
 */
#include "controls/spinner.h"

#include <QPainter>

namespace tarnwick {

Spinner::Spinner(int size, int stroke, AppColors::Role colour, QWidget* parent)
    : QWidget(parent), _stroke(stroke), _colour(colour) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("加载中"));
    _turn.setStartValue(0);
    _turn.setEndValue(360);
    _turn.setDuration(1000);
    _turn.setLoopCount(-1);
    connect(&_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _angle = v.toInt();
        update();
    });
    _turn.start();
    _turn.pause();  // until it is shown
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_turn.state() == QAbstractAnimation::Paused) _turn.resume();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_turn.state() == QAbstractAnimation::Running) _turn.pause();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(_colour.colour(), _stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Insetting by half the stroke plus half a pixel keeps the pen and its round caps inside the
    // widget's rectangle.
    const qreal inset = _stroke / 2.0 + 0.5;
    // Qt arc angles are in sixteenths of a degree, with positive meaning counter-clockwise, so
    // negating the angle turns the arc clockwise.
    p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -_angle * 16, 270 * 16);
}

}  // namespace tarnwick
