/*
 * Builds the account binding section: two clickable rows for phone and e-mail, each showing the
 * masked contact or the word for binding when the mask is empty, then a divider. Row clicks are
 * passed on as the section's own signals.
 */
#include "shell/binding_options_section.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "contact_masks.h"
#include "shell/binding_row.h"

namespace tarnwick {

namespace {
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("menuDivider"));
    line->setFixedHeight(1);
    return line;
}

// An empty masked value means nothing is bound, so the row offers binding instead.
QString bound(const QString& masked) {
    return masked.isEmpty() ? QStringLiteral("绑定") : masked;
}
}  // namespace

BindingOptionsSection::BindingOptionsSection(const std::optional<UserModel>& user, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A missing user and a missing field both give an empty string to the masking helpers.
    const QString phone = user ? user->phone.value_or(QString()) : QString();
    const QString email = user ? user->email.value_or(QString()) : QString();
    _phone = new BindingRow(QStringLiteral("smartphone"), QStringLiteral("我的手机号"),
                            bound(ContactMasks::maskPhone(phone)), this);
    _email = new BindingRow(QStringLiteral("mail"), QStringLiteral("我的邮箱"),
                            bound(ContactMasks::maskEmail(email)), this);
    column->addWidget(_phone);
    column->addWidget(_email);
    column->addWidget(divider(this));
    connect(_phone, &QPushButton::clicked, this, &BindingOptionsSection::phoneRequested);
    connect(_email, &QPushButton::clicked, this, &BindingOptionsSection::emailRequested);
}

void BindingOptionsSection::focusPhoneRow(Qt::FocusReason reason) {
    _phone->setFocus(reason);
}

}  // namespace tarnwick
