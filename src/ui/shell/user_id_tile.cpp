/*
 * A flat push button whose text is "ID: " followed by the id, with a 12 px copy icon placed just
 * after the text; the copying itself is left to whoever handles clicked.
 */
#include "shell/user_id_tile.h"

#include <QLabel>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

UserIdTile::UserIdTile(const QString& id, QWidget* parent)
    : QPushButton(QStringLiteral("ID: ") + id, parent) {
    setObjectName(QStringLiteral("userIdTile"));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    setToolTip(QStringLiteral("复制用户ID"));
    // The text, then a small copy icon after it.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    auto* icon = new QLabel(this);
    LucideIcons::show(icon, LucideIcons::controlIcon(QStringLiteral("copy"), AppColors::muted), 12);
    // Mouse events pass through the icon, so a click on it still presses the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setGeometry(textWidth + 6, 4, 12, 12);
    // The extra 22 covers a 6 px gap, the 12 px icon and 4 px after it. For example, text 60 wide
    // puts the icon at x 66–78 and sets a minimum width of 82.
    setMinimumWidth(textWidth + 22);
    setFixedHeight(20);
}

}  // namespace tarnwick
