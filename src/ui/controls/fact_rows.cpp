/*
 * Builds and updates a two-column grid of name and value labels. grid() makes the layout, add()
 * and set() fill a row, valueOf() reads a row back by its name, and keepRows() trims the rows at
 * the end. Rows are found by grid position, with the name in column 0 and the value in column 1,
 * so set() and valueOf() only recognise rows laid out that way.
 */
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
    // Only column 1 stretches, so names keep their natural width and values wrap in what is left.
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
    // The name is aligned to the top so it stays level with the first line when the value wraps
    // onto several.
    rows->addWidget(nameLabel, row, 0, Qt::AlignTop);
    rows->addWidget(valueLabel, row, 1);
    return valueLabel;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("diagnosticsName"));
    return label;
}

namespace {
// Null when the cell is empty or holds an item that is not a QLabel, such as a nested layout or a
// spacer.
QLabel* labelAt(const QGridLayout* rows, int row, int column) {
    QLayoutItem* item = rows->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}
}  // namespace

QLabel* set(QGridLayout* rows, int row, const QString& name, const QString& value,
            QWidget* parent) {
    QLabel* nameLabel = labelAt(rows, row, 0);
    QLabel* valueLabel = labelAt(rows, row, 1);
    if (!nameLabel || !valueLabel) return add(rows, row, name, value, parent);
    nameLabel->setText(name);
    valueLabel->setText(value);
    valueLabel->setAccessibleName(name);
    valueLabel->setAccessibleDescription(value);
    return valueLabel;
}

QString valueOf(const QGridLayout* rows, const QString& name) {
    // The first match wins: when two rows share a name, the value of the lower-numbered row is
    // returned.
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QLabel* nameLabel = labelAt(rows, row, 0);
        const QLabel* valueLabel = labelAt(rows, row, 1);
        if (nameLabel && valueLabel && nameLabel->text() == name) return valueLabel->text();
    }
    return {};
}

void keepRows(QGridLayout* rows, int count) {
    // rowCount() still counts rows whose items were removed, so the bound stays fixed during the
    // loop; with count 2 on a 5-row grid, rows 2 to 4 are emptied. Each item is taken out of the
    // layout before its widget and the item itself are deleted.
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
