/*
 * Builds one binding row as a push button holding an icon, a title that takes the spare width and
 * the value at the right.
 */
#include "shell/binding_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

BindingRow::BindingRow(const QString& icon, const QString& title, const QString& value,
                       QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("bindingRow"));
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    // The whole row is one button, so its accessible name carries both the title and the value.
    setAccessibleName(title + QStringLiteral("：") + value);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    auto* iconLabel = new QLabel(this);
    LucideIcons::show(iconLabel, LucideIcons::controlIcon(icon, AppColors::muted), 16);
    row->addWidget(iconLabel);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("bindingTitle"));
    row->addWidget(titleLabel, 1);
    auto* valueLabel = new QLabel(value, this);
    valueLabel->setObjectName(QStringLiteral("bindingValue"));
    valueLabel->setTextFormat(Qt::PlainText);
    row->addWidget(valueLabel);
    // The labels let mouse events through, so a press on any of them reaches the button.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace tarnwick
