#include "theme/theme_follower.h"

#include <QApplication>
#include <QPainter>

#include "platform/system_theme.h"
#include "theme/app_theme.h"

namespace tarnwick {

ThemeCrossFade::ThemeCrossFade(QPixmap before, int durationMs, QWidget* window)
    : QWidget(window), _before(std::move(before)) {
    setObjectName(QStringLiteral("themeCrossFade"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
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
    painter.drawPixmap(rect(), _before);
}

ThemeFollower::ThemeFollower(std::shared_ptr<SystemTheme> theme, QWidget* window)
    : QObject(window), _theme(std::move(theme)), _window(window), _dark(_theme->prefersDark()) {
    // At start-up, without a fade: the window is not on screen yet.
    applyTheme(_dark);
    QPointer<ThemeFollower> self(this);
    _theme->onChanged = [self] {
        if (self) self->follow();
    };
}

// The callback holds a guarded pointer: once the follower is gone, a change is heard by nobody.
ThemeFollower::~ThemeFollower() = default;

void ThemeFollower::applyTheme(bool dark) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    AppTheme::apply(*app, dark);
}

void ThemeFollower::follow() {
    const bool dark = _theme->prefersDark();
    if (dark == _dark) return;
    _dark = dark;
    // The window as it is now, faded out over the window in its new look.
    QPixmap before;
    if (_window && _window->isVisible()) {
        delete _fade.data();  // a fade still running ends at once
        before = _window->grab();
    }
    applyTheme(dark);
    if (!before.isNull()) _fade = new ThemeCrossFade(before, kFadeMs, _window);
}

}  // namespace tarnwick
