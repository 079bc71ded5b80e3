#pragma once

#include <QCoroTask>
#include <optional>

#include "controls/dialog_frame.h"

namespace tarnwick {

// "退出登录" / "确定要退出登录吗？" with "取消" and "确定".
class LogoutConfirmDialog : public DialogFrame {
    Q_OBJECT
public:
    enum { Cancelled = 2 };
    explicit LogoutConfirmDialog(QWidget* over);
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }

    // True for "确定", false for "取消", nothing when it was closed otherwise.
    static QCoro::Task<std::optional<bool>> show(QWidget* context);

private:
    QPushButton* _confirm;
    QPushButton* _cancel;
};

}  // namespace tarnwick
