/*
 * Builds a two-button question from `Options` and runs it as a coroutine that yields true, false
 * or nothing. `deleteQuestion`, `logoutQuestion` and `externalLinkQuestion` fill in `Options` for
 * three fixed questions. The confirm helpers wrap `ask`, and the delete and link helpers fold
 * "nothing" into false. The harmless button ends the dialog with its own Cancelled code, not with
 * reject, so `ask` can tell "取消" apart from Esc or the cross.
 */
#include "dialogs/confirm_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/clamped_text_label.h"
#include "controls/server_text.h"

namespace tarnwick {

namespace {
// Only the title, icon and width go to the frame; the message, detail and buttons are built by the
// constructor.
DialogFrame::Look confirmLook(const ConfirmDialog::Options& options) {
    DialogFrame::Look look;
    look.title = options.title;
    look.icon = options.icon;
    look.width = options.width;
    return look;
}
}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* over, const Options& options)
    : DialogFrame(over, confirmLook(options)) {
    // The object name is set only when one is given.
    if (!options.objectName.isEmpty()) setObjectName(options.objectName);
    _message = new QLabel(options.message, card());
    _message->setObjectName(QStringLiteral("dialogBody"));
    // Plain text, so a message that holds markup characters is shown exactly as written.
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    body()->addWidget(_message);
    // The detail label exists only when a detail is given; otherwise `_detail` stays null.
    if (options.detail) {
        _detail = new ClampedTextLabel(3, card());
        _detail->setObjectName(QStringLiteral("confirmDetail"));
        _detail->setFullText(*options.detail);
        body()->addWidget(_detail);
    }
    body()->addSpacing(8);
    _cancel = new QPushButton(options.cancelText, card());
    _cancel->setProperty("role", QStringLiteral("outlined"));
    _confirm = new QPushButton(options.confirmText, card());
    // The danger button is styled through its object name, the primary one through the "role"
    // property.
    if (options.emphasis == Emphasis::danger)
        _confirm->setObjectName(QStringLiteral("dangerButton"));
    else
        _confirm->setProperty("role", QStringLiteral("primary"));
    addButtonRow({_cancel, _confirm});
    // Enter goes to "取消" unless `enterConfirms` is set, as it is only in `logoutQuestion`.
    setDefaultButton(options.enterConfirms ? _confirm : _cancel);
    connect(_cancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(_confirm, &QPushButton::clicked, this, [this] { accept(); });
}

// Yields nothing, without opening a dialog, when `context` is null.
QCoro::Task<std::optional<bool>> ConfirmDialog::ask(QWidget* context, Options options) {
    if (!context) co_return std::nullopt;
    auto* dialog = new ConfirmDialog(context->window(), options);
    dialog->open();
    const int result = co_await dialog->result();
    if (result == Accepted) co_return true;
    if (result == Cancelled) co_return false;
    co_return std::nullopt;
}

ConfirmDialog::Options deleteQuestion(const QString& name) {
    ConfirmDialog::Options options;
    options.title = QStringLiteral("确认删除");
    // The name goes through `boundedText` with a limit of 80 before it is placed between 「」.
    options.message =
        QStringLiteral("确定要删除「") + boundedText(name, 80) + QStringLiteral("」吗？");
    options.confirmText = QStringLiteral("删除");
    options.emphasis = ConfirmDialog::Emphasis::danger;
    options.width = 380;
    return options;
}

ConfirmDialog::Options logoutQuestion() {
    ConfirmDialog::Options options;
    options.title = QStringLiteral("退出登录");
    options.message = QStringLiteral("确定要退出登录吗？");
    options.confirmText = QStringLiteral("确定");
    options.enterConfirms = true;
    options.width = 360;
    return options;
}

ConfirmDialog::Options externalLinkQuestion(const QUrl& url) {
    ConfirmDialog::Options options;
    options.title = QStringLiteral("打开外部程序");
    options.message = QStringLiteral("即将打开外部程序：");
    // FullyEncoded gives the link in percent-encoded form, the same form that is shown for
    // checking.
    options.detail = url.toString(QUrl::FullyEncoded);
    options.confirmText = QStringLiteral("打开");
    options.objectName = QStringLiteral("externalLinkDialog");
    return options;
}

QCoro::Task<bool> confirmDelete(QWidget* context, QString name) {
    const ConfirmDialog::Options options = deleteQuestion(name);
    const std::optional<bool> answer = co_await ConfirmDialog::ask(context, options);
    // An Esc or a close by the cross gives nothing, which counts as no here.
    co_return answer.value_or(false);
}

QCoro::Task<std::optional<bool>> confirmLogout(QWidget* context) {
    const ConfirmDialog::Options options = logoutQuestion();
    // Nothing is passed through unchanged, so the caller can tell a close from "取消".
    co_return co_await ConfirmDialog::ask(context, options);
}

QCoro::Task<bool> confirmExternalLink(QWidget* context, QUrl url) {
    const ConfirmDialog::Options options = externalLinkQuestion(url);
    const std::optional<bool> answer = co_await ConfirmDialog::ask(context, options);
    co_return answer.value_or(false);
}

}  // namespace tarnwick
