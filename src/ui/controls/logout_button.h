#pragma once

#include <QPushButton>

namespace tarnwick {

// "退出登录": a full-width outlined button in red with the log-out icon.
class LogoutButton : public QPushButton {
    Q_OBJECT
public:
    explicit LogoutButton(QWidget* parent = nullptr);
};

}  // namespace tarnwick
