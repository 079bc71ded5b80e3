/*
 * Asks a fixed delete question about one name. The constructor builds the message and the "取消" and
 * "删除" buttons; `ask` opens the dialog over the context's window and yields true only when it
 * closes with Accepted.
 */
#include "dialogs/delete_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/server_text.h"

namespace tarnwick {

DeleteConfirmDialog::DeleteConfirmDialog(QWidget* over, const QString& name)
    : DialogFrame(over, [] {
          DialogFrame::Look look;
          look.title = QStringLiteral("确认删除");
          look.width = 380;
          return look;
      }()) {
    _message = new QLabel(
        QStringLiteral("确定要删除「") + boundedText(name, 80) + QStringLiteral("」吗？"), card());
    _message->setObjectName(QStringLiteral("dialogBody"));
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    body()->addWidget(_message);
    body()->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addStretch();
    _cancel = new QPushButton(QStringLiteral("取消"), card());
    _cancel->setProperty("role", QStringLiteral("outlined"));
    _delete = new QPushButton(QStringLiteral("删除"), card());
    _delete->setObjectName(QStringLiteral("dangerButton"));
    row->addWidget(_cancel);
    row->addWidget(_delete);
    body()->addLayout(row);
    // Enter does the harmless thing.
    setDefaultButton(_cancel);
    // "取消" rejects, just as Esc does, so `ask` gives false for both.
    connect(_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(_delete, &QPushButton::clicked, this, [this] { accept(); });
}

// The message text as it was built, with the name already bounded.
QString DeleteConfirmDialog::message() const {
    return _message->text();
}

QCoro::Task<bool> DeleteConfirmDialog::ask(QWidget* context, QString name) {
    if (!context) co_return false;
    auto* dialog = new DeleteConfirmDialog(context->window(), name);
    dialog->open();
    const int result = co_await dialog->result();
    co_return result == Accepted;
}

}  // namespace tarnwick
