/*
 * Builds a clickable row as a QPushButton that carries its own horizontal layout: an icon label, a
 * title label that takes the spare width, and a chevron label. The button is owned through
 * `parent`.
 */
#include "controls/entry_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

QPushButton* entryRow(const QString& title, const QString& iconFile, int height, int sidePadding,
                      QWidget* parent) {
    auto* entry = new QPushButton(parent);
    entry->setObjectName(QStringLiteral("profileEntry"));
    entry->setAccessibleName(title);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFixedHeight(height);
    auto* line = new QHBoxLayout(entry);
    line->setContentsMargins(sidePadding, 0, sidePadding, 0);
    line->setSpacing(12);
    auto* icon = new QLabel(entry);
    LucideIcons::show(icon, LucideIcons::controlIcon(iconFile, AppColors::textSecondary), 18);
    line->addWidget(icon);
    auto* label = new QLabel(title, entry);
    label->setObjectName(QStringLiteral("bindingTitle"));
    line->addWidget(label, 1);
    auto* chevron = new QLabel(entry);
    LucideIcons::show(chevron,
                      LucideIcons::icon(QStringLiteral("chevronRight"), AppColors::muted, 16), 16);
    line->addWidget(chevron);
    // This runs after all three labels exist, so every label in the row lets mouse presses through
    // to the button, including presses on the title.
    for (QLabel* l : entry->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return entry;
}

}  // namespace tarnwick
