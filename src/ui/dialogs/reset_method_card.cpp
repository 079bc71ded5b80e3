/*
 * Builds a pressable card as a QPushButton whose own layout holds an icon tile, a title over a
 * subtitle, and a trailing chevron. The labels are made transparent to the mouse, so a click
 * anywhere on the card reaches the button.
 */
#include "dialogs/reset_method_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

ResetMethodCard::ResetMethodCard(const QString& icon, const QString& title, const QString& subtitle,
                                 QWidget* parent)
    : QPushButton(parent) {
    setObjectName(QStringLiteral("resetMethodCard"));
    setCursor(Qt::PointingHandCursor);
    // The title and subtitle double as the accessible name and description, since the button has
    // no text of its own.
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setMinimumHeight(76);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("methodIconTile"));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    LucideIcons::show(tile, LucideIcons::controlIcon(icon, AppColors::primaryText), 22);
    row->addWidget(tile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("methodTitle"));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new QLabel(subtitle, this);
    subtitleLabel->setObjectName(QStringLiteral("methodSubtitle"));
    texts->addWidget(subtitleLabel);
    // Stretch factor 1 gives the texts the spare width, which pushes the chevron to the right
    // edge.
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(this);
    LucideIcons::show(chevron,
                      LucideIcons::icon(QStringLiteral("chevronRight"), AppColors::muted, 18), 18);
    row->addWidget(chevron);
    // This must run after all labels exist; a label added later would catch clicks again.
    for (QLabel* label : findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace tarnwick
