#include "dialogs/external_link_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/clamped_text_label.h"
#include "platform/url_opener.h"

namespace tarnwick {

namespace {
DialogFrame::Look externalLinkLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("打开外部程序");
    look.width = 400;
    return look;
}
}  // namespace

ExternalLinkDialog::ExternalLinkDialog(QWidget* over, const QUrl& url)
    : DialogFrame(over, externalLinkLook()) {
    setObjectName(QStringLiteral("externalLinkDialog"));
    auto* message = new QLabel(QStringLiteral("即将打开外部程序："), card());
    message->setObjectName(QStringLiteral("dialogBody"));
    body()->addWidget(message);
    // The link as the program will get it, so the user sees what is opened.
    _link = new ClampedTextLabel(3, card());
    _link->setObjectName(QStringLiteral("externalLink"));
    _link->setFullText(url.toString(QUrl::FullyEncoded));
    body()->addWidget(_link);
    body()->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addStretch();
    _cancel = new QPushButton(QStringLiteral("取消"), card());
    _cancel->setProperty("role", QStringLiteral("outlined"));
    _open = new QPushButton(QStringLiteral("打开"), card());
    _open->setProperty("role", QStringLiteral("primary"));
    row->addWidget(_cancel);
    row->addWidget(_open);
    body()->addLayout(row);
    // Enter does the harmless thing.
    setDefaultButton(_cancel);
    connect(_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(_open, &QPushButton::clicked, this, [this] { accept(); });
}

QString ExternalLinkDialog::linkShown() const {
    return _link->fullText();
}

QCoro::Task<bool> ExternalLinkDialog::ask(QWidget* context, QUrl url) {
    if (!context) co_return false;
    auto* dialog = new ExternalLinkDialog(context->window(), url);
    dialog->open();
    const int result = co_await dialog->result();
    co_return result == Accepted;
}

QCoro::Task<LinkOpening> openServiceLink(QWidget* context, std::shared_ptr<UrlOpener> opener,
                                         ServiceLink link) {
    switch (link.kind) {
        case LinkKind::Invalid:
        case LinkKind::Refused:
            co_return LinkOpening::NotOpenable;
        case LinkKind::Web:
            break;
        case LinkKind::External: {
            QPointer<QWidget> window = context ? context->window() : nullptr;
            const QUrl url = link.url;
            if (!co_await ExternalLinkDialog::ask(window, url)) co_return LinkOpening::Declined;
            break;
        }
    }
    co_return opener->open(link.url) ? LinkOpening::Opened : LinkOpening::Failed;
}

}  // namespace tarnwick
