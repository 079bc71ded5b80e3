/*
 * Lays out the breadcrumb as one horizontal row of labels, with a chevron label before every item
 * except the first and a trailing stretch that keeps the trail packed to the left. Each item's
 * isCurrent flag only picks the object name, so the style sheet decides how the current item
 * looks.
 */
#include "pages/cards/breadcrumb_nav.h"

#include <QHBoxLayout>
#include <QLabel>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

BreadcrumbNav::BreadcrumbNav(QList<Item> items, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("breadcrumb"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(4);
    for (int i = 0; i < items.size(); ++i) {
        // The chevron goes only between neighbours, so two items give label, chevron, label and
        // one item gives a lone label.
        if (i > 0) {
            auto* chevron = new QLabel(this);
            LucideIcons::show(
                chevron, LucideIcons::icon(QStringLiteral("chevronRight"), AppColors::muted, 18),
                18);
            chevron->setObjectName(QStringLiteral("crumbChevron"));
            row->addWidget(chevron);
        }
        auto* label = new QLabel(items[i].label, this);
        label->setObjectName(items[i].isCurrent ? QStringLiteral("currentCrumb")
                                                : QStringLiteral("crumb"));
        label->setCursor(Qt::PointingHandCursor);

        row->addWidget(label);
    }
    row->addStretch();
}

QList<BreadcrumbNav::Item> BreadcrumbNav::defaultLibrary() {
    // Two items, and only the second is marked current.
    return {{QStringLiteral("辅助库"), false}, {QStringLiteral("所有辅助"), true}};
}

}  // namespace tarnwick
