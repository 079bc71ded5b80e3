#pragma once

#include <QSequentialAnimationGroup>
#include <QWidget>

namespace tarnwick {

// Scales its content between 1.0 and 1.1 and back, 1500 ms each way, ease in and out, for as
// long as it is shown.
class PulsingIcon : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    explicit PulsingIcon(QWidget* content, QWidget* parent = nullptr);

    qreal scale() const { return _scale; }
    void setScale(qreal scale);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The pulse runs while the icon is on screen and rests, paused, while it is hidden.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();

    QWidget* _content;
    QSize _base;
    qreal _scale = 1.0;
    // Up for 1500 ms, down for 1500 ms, repeating.
    QSequentialAnimationGroup* _animation;
};

}  // namespace tarnwick
