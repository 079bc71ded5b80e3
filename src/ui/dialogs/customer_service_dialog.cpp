#include "dialogs/customer_service_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/system_config_notifier.h"
#include "controls/server_text.h"
#include "controls/spinner.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/external_link_dialog.h"
#include "link_rules.h"
#include "platform/url_opener.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// The widest a button label from the service may be drawn, in pixels.
constexpr int kLongestButtonText = 240;
}  // namespace

namespace {
const QString kDescription = QStringLiteral("system.customer_service.description");
const QString kButtonName = QStringLiteral("system.customer_service.button_name");
const QString kUrl = QStringLiteral("system.customer_service.url");

void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The contact link, once the dialog has closed: a web page at once, another program (a chat
// program's link) after the user agrees; a failure of the system's opener says so.
QCoro::Task<> openContactLink(QPointer<QWidget> context, std::shared_ptr<UrlOpener> opener,
                              ServiceLink link) {
    const LinkOpening outcome = co_await openServiceLink(context, opener, link);
    if (outcome == LinkOpening::Failed && context)
        ToastHelper::show(context, QStringLiteral("无法打开客服链接"));
}

DialogFrame::Look customerServiceLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("客服");
    look.icon = QStringLiteral("headset");
    look.iconColour = AppColors::primaryText;
    look.closeButton = false;  // "关闭" below closes it
    look.outsideCloses = true;
    look.width = 400;
    return look;
}
}  // namespace

CustomerServiceDialog::CustomerServiceDialog(ProviderContainer& container,
                                             std::shared_ptr<UrlOpener> opener, QWidget* over)
    : DialogFrame(over, customerServiceLook()),
      _config(container.read(systemConfigProvider)),
      _opener(std::move(opener)) {
    setObjectName(QStringLiteral("customerServiceDialog"));
    _content = new QVBoxLayout;
    body()->addLayout(_content);
    _buttons = new QHBoxLayout;
    _buttons->addStretch();
    body()->addLayout(_buttons);
    connect(_config.get(), &SystemConfig::stateChanged, this, [this] { rebuild(); });
    rebuild();
}

QString CustomerServiceDialog::bodyText() const {
    const QString text = _config->value(kDescription);
    return text.isEmpty() ? QStringLiteral("暂无客服信息") : text;
}

void CustomerServiceDialog::rebuild() {
    clear(_content);
    while (_buttons->count() > 1) {
        QLayoutItem* item = _buttons->takeAt(1);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _waiting = _config->state().isEmpty();
    if (_waiting) {
        auto* box = new QWidget(card());
        box->setFixedHeight(40);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new Spinner(20, 2, AppColors::primary, box), 0, Qt::AlignCenter);
        _content->addWidget(box);
        fitContent();
        return;
    }
    auto* text = new QLabel(boundedText(bodyText(), 500), card());
    text->setTextFormat(Qt::PlainText);  // the server's words, never markup
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("dialogBody"));
    _content->addWidget(text);

    auto* close = new QPushButton(QStringLiteral("关闭"), card());
    close->setProperty("role", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &DialogFrame::reject);
    _buttons->addWidget(close);
    if (!_config->value(kUrl).isEmpty()) {
        const QString label = _config->state().contains(kButtonName) ? _config->value(kButtonName)
                                                                     : QStringLiteral("联系客服");
        // The service's label, elided to a button's width: a long one must not stretch the
        // dialog past the window. The whole label (bounded) stays in the tooltip.
        auto* contactButton = new QPushButton(card());
        const QString shown = boundedText(label, 200);
        contactButton->setText(
            contactButton->fontMetrics().elidedText(shown, Qt::ElideRight, kLongestButtonText));
        if (contactButton->text() != shown) contactButton->setToolTip(shown);
        contactButton->setProperty("role", QStringLiteral("primary"));
        setDefaultButton(contactButton);
        connect(contactButton, &QPushButton::clicked, this, [this] { contact(); });
        _buttons->addWidget(contactButton);
    }
    fitContent();
    focusFirstControl();  // the buttons that replaced the spinner take the keyboard
}

void CustomerServiceDialog::contact() {
    const ServiceLink link = classifyServiceLink(_config->value(kUrl));
    QPointer<QWidget> context = parentWidget();
    reject();
    if (link.kind == LinkKind::Invalid || link.kind == LinkKind::Refused) {
        // Not a link that may be opened: said, not swallowed.
        if (context) ToastHelper::show(context, QStringLiteral("客服链接无效，无法打开"));
        return;
    }
    startDetached(openContactLink(context, _opener, link), QStringLiteral("打开客服链接失败"));
}

}  // namespace tarnwick
