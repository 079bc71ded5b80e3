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
// Removes every row of the grid.
void clear(QGridLayout* rows);

}  // namespace FactRows

}  // namespace tarnwick
