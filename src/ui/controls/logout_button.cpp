/*
 * A push button 48 high with the log-out icon at 18 by 18 in the error text colour and a
 * pointing-hand cursor.
 */
#include "controls/logout_button.h"

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

LogoutButton::LogoutButton(QWidget* parent) : QPushButton(QStringLiteral("退出登录"), parent) {
    setObjectName(QStringLiteral("logoutButton"));
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    setIcon(LucideIcons::controlIcon(QStringLiteral("log-out"), AppColors::errorText));
    setIconSize(QSize(18, 18));
}

}  // namespace tarnwick
