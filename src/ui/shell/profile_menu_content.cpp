/*
 * Builds the 320-wide account panel as one column: the profile header, the binding rows and a
 * padded logout button. It re-emits their signals as its own, so callers connect only to this
 * frame. Two focus helpers pick where the keyboard starts.
 */
#include "shell/profile_menu_content.h"

#include <QVBoxLayout>

#include "controls/logout_button.h"
#include "shell/binding_options_section.h"
#include "shell/user_profile_header.h"

namespace tarnwick {

ProfileMenuContent::ProfileMenuContent(const std::optional<UserModel>& user, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("profileMenu"));
    setAccessibleName(QStringLiteral("个人中心"));
    setFixedWidth(320);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    _header = new UserProfileHeader(
        user, [this](const QString& id) { Q_EMIT copyRequested(id); }, this);
    column->addWidget(_header);
    _bindings = new BindingOptionsSection(user, this);
    column->addWidget(_bindings);
    auto* logoutBox = new QVBoxLayout;
    logoutBox->setContentsMargins(16, 16, 16, 16);
    _logout = new LogoutButton(this);
    logoutBox->addWidget(_logout);
    column->addLayout(logoutBox);
    // Signal-to-signal connections: the section's row presses come out unchanged as this panel's
    // signals.
    connect(_bindings, &BindingOptionsSection::phoneRequested, this,
            &ProfileMenuContent::phoneRequested);
    connect(_bindings, &BindingOptionsSection::emailRequested, this,
            &ProfileMenuContent::emailRequested);
    connect(_logout, &QPushButton::clicked, this, &ProfileMenuContent::logoutRequested);
}

void ProfileMenuContent::focusFirst() {
    // focusIdTile reports whether it took the focus; if not, the phone row takes it with the popup
    // reason.
    if (_header->focusIdTile()) return;
    _bindings->focusPhoneRow(Qt::PopupFocusReason);
}

void ProfileMenuContent::focusPhoneRow() {
    // Used after a rebuild, hence a different focus reason than focusFirst.
    _bindings->focusPhoneRow(Qt::OtherFocusReason);
}

}  // namespace tarnwick
