/*
 * Shows a customer-service dialog built from the system configuration notifier. The constructor
 * lays out a fixed title row and two empty layouts, and rebuild refills the body and button
 * layouts each time the configuration's state changes. While the state is empty a spinner stands
 * in; once it has entries, the description, a close button and, when a link is configured, a
 * contact button appear. contact checks the link, closes the dialog and opens the link through the
 * injected opener, reporting a failure over the parent.
 */
#include "shell/customer_service_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/system_config_notifier.h"
#include "controls/spinner.h"
#include "controls/toast_helper.h"
#include "link_rules.h"
#include "platform/url_opener.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
const QString kDescription = QStringLiteral("system.customer_service.description");
const QString kButtonName = QStringLiteral("system.customer_service.button_name");
const QString kUrl = QStringLiteral("system.customer_service.url");

// Removes items from the front until none are left; the widgets are deleted later by the event
// loop, so they stay alive until then.
void clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}
}  // namespace

CustomerServiceDialog::CustomerServiceDialog(ProviderContainer& container,
                                             std::shared_ptr<UrlOpener> opener, QWidget* parent)
    : QDialog(parent), _config(container.read(systemConfigProvider)), _opener(std::move(opener)) {
    setWindowTitle(QStringLiteral("客服"));
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("customerServiceDialog"));
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    auto* icon = new QLabel(this);
    icon->setFixedSize(22, 22);
    icon->setPixmap(LucideIcons::controlIcon(QStringLiteral("headset"), AppColors::primary)
                        .pixmap(QSize(22, 22), devicePixelRatioF()));
    title->addWidget(icon);
    title->addSpacing(8);
    auto* heading = new QLabel(QStringLiteral("客服"), this);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    title->addWidget(heading);
    title->addStretch();
    column->addLayout(title);
    _body = new QVBoxLayout;
    column->addLayout(_body);
    _buttons = new QHBoxLayout;
    _buttons->addStretch();
    column->addLayout(_buttons);
    connect(_config.get(), &SystemConfig::stateChanged, this, [this] { rebuild(); });
    rebuild();
}

QString CustomerServiceDialog::bodyText() const {
    const QString text = _config->value(kDescription);
    return text.isEmpty() ? QStringLiteral("暂无客服信息") : text;
}

QStringList CustomerServiceDialog::buttonLabels() const {
    QStringList labels;
    for (const QPushButton* b : findChildren<QPushButton*>())
        if (!b->property("retired").toBool()) labels << b->text();
    return labels;
}

void CustomerServiceDialog::fitContent() {
    // The dialog keeps its width and takes the height its content asks for.
    layout()->invalidate();
    layout()->activate();
    adjustSize();
}

void CustomerServiceDialog::rebuild() {
    // Old buttons outlive this call because of deleteLater, so they are marked retired and
    // buttonLabels skips them.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setProperty("retired", true);
    clear(_body);
    // Index 0 of the button row is the stretch added in the constructor, which keeps the buttons
    // right-aligned; only the items after it are removed.
    while (_buttons->count() > 1) {
        QLayoutItem* item = _buttons->takeAt(1);
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // An empty state means the configuration has not arrived; stateChanged later calls rebuild
    // again to swap the spinner for the text.
    _waiting = _config->state().isEmpty();
    if (_waiting) {
        auto* box = new QWidget(this);
        box->setFixedHeight(40);
        auto* row = new QHBoxLayout(box);
        row->addWidget(new Spinner(20, 2, AppColors::primary, box), 0, Qt::AlignCenter);
        _body->addWidget(box);
        fitContent();
        return;
    }
    auto* text = new QLabel(bodyText(), this);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setObjectName(QStringLiteral("dialogBody"));
    // The text wraps at the dialog's inner width; its height is known before the dialog sizes.
    text->ensurePolished();
    // 48 is the left and right margins together (24 each), so with the fixed width of 400 the text
    // wraps at 352 pixels.
    text->setMinimumHeight(text->heightForWidth(width() - 48));
    _body->addWidget(text);

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setProperty("role", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    _buttons->addWidget(close);
    if (!_config->value(kUrl).isEmpty()) {
        // Whenever the button-name key is in the state, its value is the label; otherwise the
        // default contact label is used.
        const QString label = _config->state().contains(kButtonName) ? _config->value(kButtonName)
                                                                     : QStringLiteral("联系客服");
        auto* contactButton = new QPushButton(label, this);
        contactButton->setProperty("role", QStringLiteral("primary"));
        contactButton->setDefault(true);
        connect(contactButton, &QPushButton::clicked, this, [this] { contact(); });
        _buttons->addWidget(contactButton);
    }
    fitContent();
}

void CustomerServiceDialog::contact() {
    const std::optional<QUrl> url = openableLink(_config->value(kUrl));
    // The parent is taken before close(), which with WA_DeleteOnClose schedules this dialog's
    // deletion; the QPointer drops the toast if the parent is gone by then.
    QPointer<QWidget> context = parentWidget();
    close();
    if (!url) return;
    if (!_opener->open(*url) && context)
        ToastHelper::show(context, QStringLiteral("无法打开客服链接"));
}

}  // namespace tarnwick
