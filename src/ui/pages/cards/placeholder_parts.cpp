/*
 * Creates the labels that the error and empty views are built from. Each function returns a label
 * that already has its parent, so the caller only has to place it in a layout.
 */
#include "pages/cards/placeholder_parts.h"

#include <QLabel>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick::placeholder {

QLabel* mutedIcon(const QString& file, int size, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("placeholderIcon"));
    // The fixed square stops the layout from stretching or squeezing the icon.
    icon->setFixedSize(size, size);
    LucideIcons::show(icon, LucideIcons::controlIcon(file, AppColors::muted), size);
    return icon;
}

QLabel* textLine(const QString& text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // The object name is the handle the style sheet uses to pick out this label.
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace tarnwick::placeholder
