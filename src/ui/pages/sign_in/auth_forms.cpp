/*
 * Adds the shared heading of the sign-in forms to `column`: the title label, 8 of spacing, and a
 * word-wrapped subtitle label, both parented to `parent` and styled by their object names.
 */
#include "pages/sign_in/auth_forms.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

void addFormHeading(QVBoxLayout* column, QWidget* parent, const QString& title,
                    const QString& subtitle) {
    auto* heading = new QLabel(title, parent);
    heading->setObjectName(QStringLiteral("authTitle"));
    heading->setAccessibleName(title);
    column->addWidget(heading);
    column->addSpacing(8);
    auto* line = new QLabel(subtitle, parent);
    line->setObjectName(QStringLiteral("authSubtitle"));
    line->setWordWrap(true);
    column->addWidget(line);
}

}  // namespace tarnwick
