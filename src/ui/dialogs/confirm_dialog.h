#pragma once

#include <QCoroTask>
#include <QUrl>
#include <optional>

#include "controls/dialog_frame.h"

namespace tarnwick {

class ClampedTextLabel;

// A question with two answers: the title (with an icon when given), a message, optionally the
// text it is about (at most three lines), then the harmless answer ("取消") and the button that
// agrees. Closes with Accepted for the agreeing button, Cancelled for the harmless one and
// Rejected when it goes otherwise (Esc, the cross).
class ConfirmDialog : public DialogFrame {
    Q_OBJECT
public:
    enum { Cancelled = 2 };
    enum class Emphasis { primary, danger };

    struct Options {
        QString title;
        QString icon;  // a Lucide icon before the title; none when empty
        QString message;
        std::optional<QString> detail;  // under the message, cut to three lines
        QString confirmText;
        QString cancelText = QStringLiteral("取消");
        Emphasis emphasis = Emphasis::primary;
        // Enter presses the agreeing button; otherwise the harmless one.
        bool enterConfirms = false;
        int width = 400;
        QString objectName;
    };

    ConfirmDialog(QWidget* over, const Options& options);

    // Opened over the window of `context`: true for the agreeing button, false for the harmless
    // one, nothing when it was closed otherwise (or there is no window to open over).
    static QCoro::Task<std::optional<bool>> ask(QWidget* context, Options options);

private:
    QLabel* _message;
    ClampedTextLabel* _detail = nullptr;
    QPushButton* _confirm;
    QPushButton* _cancel;
};

// "确认删除": "确定要删除「name」吗？" with "取消" and a red "删除"; Enter says "取消".
ConfirmDialog::Options deleteQuestion(const QString& name);
// "退出登录" / "确定要退出登录吗？" with "取消" and "确定"; Enter says "确定".
ConfirmDialog::Options logoutQuestion();
// Asked before a link starts another program than the browser: "即将打开外部程序：" and the
// link as the program will get it, with "取消" and "打开"; Enter says "取消".
ConfirmDialog::Options externalLinkQuestion(const QUrl& url);

// True only for "删除"; any other way of closing counts as no.
QCoro::Task<bool> confirmDelete(QWidget* context, QString name);
// True for "确定", false for "取消", nothing when it was closed otherwise.
QCoro::Task<std::optional<bool>> confirmLogout(QWidget* context);
// True only for "打开"; any other way of closing counts as no.
QCoro::Task<bool> confirmExternalLink(QWidget* context, QUrl url);

}  // namespace tarnwick
