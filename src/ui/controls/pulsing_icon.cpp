/*
 * Wraps a content widget and drives its own "scale" property with a looping two-step animation.
 * Each scale change re-centres the content at its original size hint times the scale. The
 * wrapper's size is fixed for the largest scale, so only the child grows and shrinks inside it.
 */
#include "controls/pulsing_icon.h"

#include <QEasingCurve>
#include <QPropertyAnimation>

namespace tarnwick {

PulsingIcon::PulsingIcon(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
    // The content is reparented so the wrapper owns it; place() sizes it, not a layout.
    _content->setParent(this);
    _base = _content->sizeHint();
    // Room for the largest scale, so the pulse never clips.
    setFixedSize((QSizeF(_base) * 1.1).toSize() + QSize(2, 2));
    _animation = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{1.0, 1.1}, std::pair{1.1, 1.0}}) {
        auto* half = new QPropertyAnimation(this, "scale", _animation);
        half->setDuration(1500);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setEasingCurve(QEasingCurve::InOutQuad);
        _animation->addAnimation(half);
    }
    _animation->setLoopCount(-1);
    _animation->start();
    // The animation is started and then paused at once, so showEvent, which resumes only a paused
    // animation, can start the pulse.
    _animation->pause();  // until it is shown
    place();
}

void PulsingIcon::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_animation->state() == QAbstractAnimation::Paused) _animation->resume();
}

void PulsingIcon::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (_animation->state() == QAbstractAnimation::Running) _animation->pause();
}

void PulsingIcon::setScale(qreal scale) {
    _scale = scale;
    place();
}

void PulsingIcon::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PulsingIcon::place() {
    const QSize s = (QSizeF(_base) * _scale).toSize();
    _content->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
}

}  // namespace tarnwick
