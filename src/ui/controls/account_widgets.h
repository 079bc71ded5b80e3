#pragma once

#include <QPushButton>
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

// "退出登录": a full-width outlined button in red with the log-out icon.
class LogoutButton : public QPushButton {
    Q_OBJECT
public:
    explicit LogoutButton(QWidget* parent = nullptr);
};

}  // namespace tarnwick
