#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "theme/theme_cross_fade.h"

namespace tarnwick {

class SystemTheme;

// Keeps the application's look on the theme the system uses: the light or the dark theme at
// start-up, and a switch, cross-faded over 200 ms, each time the system's setting changes while
// the client runs.
class ThemeFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    ThemeFollower(std::shared_ptr<SystemTheme> theme, QWidget* window);
    ~ThemeFollower() override;

    bool isDark() const { return _dark; }
    // The cross-fade while it runs.
    ThemeCrossFade* crossFade() const { return _fade.data(); }

private:
    void follow();
    static void applyTheme(bool dark);

    std::shared_ptr<SystemTheme> _theme;
    QPointer<QWidget> _window;
    QPointer<ThemeCrossFade> _fade;
    bool _dark;
};

}  // namespace tarnwick
