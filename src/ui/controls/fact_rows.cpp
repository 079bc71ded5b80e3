#include "controls/fact_rows.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace tarnwick::FactRows {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("menuDivider"));
    line->setFixedHeight(1);
    return line;
}

QGridLayout* grid() {
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(16);
    rows->setVerticalSpacing(6);
    rows->setColumnStretch(1, 1);
    return rows;
}

QLabel* add(QGridLayout* rows, int row, const QString& name, const QString& value,
            QWidget* parent) {
    auto* nameLabel = caption(name, parent);
    auto* valueLabel = new QLabel(value, parent);
    valueLabel->setObjectName(QStringLiteral("diagnosticsValue"));
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setAccessibleName(name);
    valueLabel->setAccessibleDescription(value);
    rows->addWidget(nameLabel, row, 0, Qt::AlignTop);
    rows->addWidget(valueLabel, row, 1);
    return valueLabel;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("diagnosticsName"));
    return label;
}

QLabel* set(QGridLayout* rows, int row, const QString& name, const QString& value,
            QWidget* parent) {
    QLayoutItem* nameItem = rows->itemAtPosition(row, 0);
    QLayoutItem* valueItem = rows->itemAtPosition(row, 1);
    auto* nameLabel = nameItem ? qobject_cast<QLabel*>(nameItem->widget()) : nullptr;
    auto* valueLabel = valueItem ? qobject_cast<QLabel*>(valueItem->widget()) : nullptr;
    if (!nameLabel || !valueLabel) return add(rows, row, name, value, parent);
    nameLabel->setText(name);
    valueLabel->setText(value);
    valueLabel->setAccessibleName(name);
    valueLabel->setAccessibleDescription(value);
    return valueLabel;
}

void keepRows(QGridLayout* rows, int count) {
    for (int row = count; row < rows->rowCount(); ++row) {
        for (int column = 0; column < rows->columnCount(); ++column) {
            QLayoutItem* item = rows->itemAtPosition(row, column);
            if (!item) continue;
            rows->removeItem(item);
            delete item->widget();
            delete item;
        }
    }
}

}  // namespace tarnwick::FactRows
