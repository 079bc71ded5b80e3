#pragma once

#include <QCoroTask>
#include <QUrl>
#include <memory>

#include "controls/dialog_frame.h"
#include "link_rules.h"

namespace tarnwick {

class ClampedTextLabel;
class UrlOpener;

// Asked before a link of the server's configuration starts another program than the browser:
// "即将打开外部程序：" and the link, with "取消" and "打开".
class ExternalLinkDialog : public DialogFrame {
    Q_OBJECT
public:
    ExternalLinkDialog(QWidget* over, const QUrl& url);
    QPushButton* openButton() const { return _open; }
    QPushButton* cancelButton() const { return _cancel; }
    QString linkShown() const;

    // True only for "打开"; any other way of closing counts as no.
    static QCoro::Task<bool> ask(QWidget* context, QUrl url);

private:
    ClampedTextLabel* _link;
    QPushButton* _open;
    QPushButton* _cancel;
};

enum class LinkOpening {
    Opened,       // the system's opener took it
    Failed,       // the system's opener refused it
    Declined,     // the user answered "取消"
    NotOpenable,  // invalid or refused: nothing was opened or asked
};

// Opens a link of the server's configuration by its kind: a web page at once, another
// program's link once the user agrees, an invalid or refused one never.
QCoro::Task<LinkOpening> openServiceLink(QWidget* context, std::shared_ptr<UrlOpener> opener,
                                         ServiceLink link);

}  // namespace tarnwick
