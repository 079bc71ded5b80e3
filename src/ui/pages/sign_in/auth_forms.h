#pragma once

#include "dialogs/account_dialog_parts.h"

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tarnwick {

// The title (24, bold) and the grey line under it, 8 apart, that open a sign-in form.
void addFormHeading(QVBoxLayout* column, QWidget* parent, const QString& title,
                    const QString& subtitle);

// A text button in brand orange (13) for the links under a sign-in form.

}  // namespace tarnwick
