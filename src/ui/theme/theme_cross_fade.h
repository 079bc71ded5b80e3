#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace tarnwick {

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

}  // namespace tarnwick
