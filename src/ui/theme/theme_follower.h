#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

namespace tarnwick {

class SystemTheme;

// The window as it looked before a theme change, laid over it and fading out, so the new theme
// appears as a cross-fade. It never takes the pointer and deletes itself when done.
class ThemeCrossFade : public QWidget {
    Q_OBJECT
public:
    ThemeCrossFade(QPixmap before, int durationMs, QWidget* window);
    qreal opacity() const { return _opacity; }
    const QVariantAnimation& animation() const { return _fade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _before;
    qreal _opacity = 1.0;
    QVariantAnimation _fade;
};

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
