#pragma once

#include <QWidget>

namespace tarnwick {

// A round avatar: the primary-to-secondary gradient with a white person in it.
class UserAvatarWidget : public QWidget {
    Q_OBJECT
public:
    explicit UserAvatarWidget(qreal radius, qreal iconSize = 0, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal _radius;
    qreal _iconSize;
};

}  // namespace tarnwick
