/*
 * Builds the middle of a catalog card: a two-line description at the top and, pushed to the bottom
 * by a stretch, a footer of creator and relative update time, each with a small muted icon.
 * setAssistant is the only update path and replaces all three texts from one script.
 */
#include "pages/catalog/tool_card_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/elided_label.h"
#include "date_formatter.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// One small 14 px icon in the muted colour, used for each footer line.
QLabel* smallIcon(const QString& name, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("cardIcon"));
    icon->setFixedSize(14, 14);
    LucideIcons::show(icon, LucideIcons::icon(name, AppColors::muted, 14), 14);
    return icon;
}
}  // namespace

ToolCardContent::ToolCardContent(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toolCardContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Two lines of 13 px at 1.4: a box of fixed height.
    _description = new ElidedLabel(2, 1.4, this);
    _description->setObjectName(QStringLiteral("cardDescription"));
    // 2 lines × 13 px × 1.4 = 36.4 px, rounded up to 37, so cards with short and long descriptions
    // keep the footer at the same height.
    _description->setFixedHeight(37);
    column->addWidget(_description);
    // The stretch pushes the footer to the bottom of the card whatever the description's length.
    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    footer->addWidget(smallIcon(QStringLiteral("user"), this));
    _creator = new ElidedLabel(1, 0, this);
    _creator->setObjectName(QStringLiteral("cardFooterText"));
    // Stretch 1 gives the creator all spare width, so only the name elides and the time stays
    // whole.
    footer->addWidget(_creator, 1);
    footer->addSpacing(8);
    footer->addWidget(smallIcon(QStringLiteral("clock"), this));
    _updated = new QLabel(this);
    _updated->setObjectName(QStringLiteral("cardFooterText"));
    footer->addWidget(_updated);
    column->addLayout(footer);
}

void ToolCardContent::setAssistant(const ScriptModel& script) {
    _description->setFullText(script.description);
    _creator->setFullText(script.creatorName);
    // The time is shown relative to now and is set only at bind, so it does not advance while the
    // card stays on screen.
    _updated->setText(DateFormatter::formatRelativeTime(script.updatedAt));
}

}  // namespace tarnwick
