#pragma once

#include <QString>

class QFrame;
class QGridLayout;
class QLabel;
class QWidget;

namespace tarnwick {

// The look of a dialog that lists facts (diagnostics, an assistant's details): a divider below
// the title, and rows of a name in secondary text beside its value, selectable with the mouse
// and read by the accessibility interface under the name.
namespace FactRows {

// A 1-unit line in the border colour.
QFrame* divider(QWidget* parent);
// A two-column grid for the rows; the values take the spare width.
QGridLayout* grid();
// Adds `name` and `value` as row `row`; the value label, plain text, wrapped.
QLabel* add(QGridLayout* rows, int row, const QString& name, const QString& value, QWidget* parent);
// A caption above a box (the log, a history), in the rows' name look.
QLabel* caption(const QString& text, QWidget* parent);
// Shows `name` and `value` as row `row`, in the labels already there when it has them (the
// accessibility interface keeps its objects, and nothing waits to be shown and laid out anew),
// else as a new row; the value label.
QLabel* set(QGridLayout* rows, int row, const QString& name, const QString& value, QWidget* parent);
// The value shown under `name`; empty when no row has that name.
QString valueOf(const QGridLayout* rows, const QString& name);
// Removes the rows from `count` on.
void keepRows(QGridLayout* rows, int count);

}  // namespace FactRows

}  // namespace tarnwick
