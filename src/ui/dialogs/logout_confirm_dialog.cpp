/*
 * Asks the user to confirm signing out and maps the answer to three cases. "确定" accepts, "取消"
 * finishes with the dialog's own Cancelled code, and any other way of closing yields neither.
 */
#include "dialogs/logout_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

namespace {
DialogFrame::Look logoutLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("退出登录");
    look.width = 360;
    return look;
}
}  // namespace

LogoutConfirmDialog::LogoutConfirmDialog(QWidget* over) : DialogFrame(over, logoutLook()) {
    auto* message = new QLabel(QStringLiteral("确定要退出登录吗？"), card());
    message->setObjectName(QStringLiteral("dialogBody"));
    body()->addWidget(message);
    body()->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addStretch();
    _cancel = new QPushButton(QStringLiteral("取消"), card());
    _cancel->setProperty("role", QStringLiteral("outlined"));
    _confirm = new QPushButton(QStringLiteral("确定"), card());
    _confirm->setProperty("role", QStringLiteral("primary"));
    row->addWidget(_cancel);
    row->addWidget(_confirm);
    body()->addLayout(row);
    // Enter confirms.
    setDefaultButton(_confirm);
    // "取消" uses the custom code 2 rather than reject(), so show() can tell it apart from a close
    // by any other means.
    connect(_cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(_confirm, &QPushButton::clicked, this, [this] { accept(); });
}

QCoro::Task<std::optional<bool>> LogoutConfirmDialog::show(QWidget* context) {
    if (!context) co_return std::nullopt;
    auto* dialog = new LogoutConfirmDialog(context->window());
    dialog->open();
    const int result = co_await dialog->result();
    // Only Accepted and Cancelled map to an answer; every other result code gives nullopt.
    if (result == Accepted) co_return true;
    if (result == Cancelled) co_return false;
    co_return std::nullopt;
}

}  // namespace tarnwick
