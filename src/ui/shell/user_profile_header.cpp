/*
 * Lays out the avatar, the name and, when there is a user, a UserIdTile whose click hands the id
 * to onCopy. paintEvent fills the frame with a left-to-right gradient and draws a 1 px border line
 * along the bottom.
 */
#include "shell/user_profile_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/server_text.h"
#include "controls/user_avatar_widget.h"
#include "shell/user_id_tile.h"
#include "theme/app_colors.h"

namespace tarnwick {

UserProfileHeader::UserProfileHeader(const std::optional<UserModel>& user,
                                     std::function<void(QString)> onCopy, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("userProfileHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new UserAvatarWidget(24, 20, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // With no user the label shows "用户", and no ID tile is created, so _idTile stays null. Plain
    // text keeps a username containing markup from being rendered as rich text.
    auto* name = new QLabel(user ? boundedText(user->username, 40) : QStringLiteral("用户"), this);
    name->setObjectName(QStringLiteral("profileName"));
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    if (user) {
        _idTile = new UserIdTile(user->id, this);
        const QString id = user->id;
        // Both the id and the callback are captured by value; an empty callback makes a click do
        // nothing.
        connect(_idTile, &QPushButton::clicked, this, [onCopy, id] {
            if (onCopy) onCopy(id);
        });
        texts->addWidget(_idTile, 0, Qt::AlignLeft);
    }
    row->addLayout(texts, 1);
}

bool UserProfileHeader::focusIdTile() {
    if (!_idTile) return false;
    _idTile->setFocus(Qt::PopupFocusReason);
    return true;
}

void UserProfileHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient band(0, 0, width(), 0);
    band.setColorAt(0, AppColors::primaryContainer);
    band.setColorAt(1, AppColors::surface);
    painter.fillRect(rect(), band);
    // The line fills the last pixel row, y = height − 1.
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppColors::border.colour());
}

}  // namespace tarnwick
