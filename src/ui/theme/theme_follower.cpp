#include "theme/theme_follower.h"

#include <QApplication>

#include "platform/system_theme.h"
#include "theme/app_theme.h"

namespace tarnwick {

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
