#pragma once

#include <QFrame>
#include <optional>

#include "models/user_model.h"

namespace tarnwick {

class BindingOptionsSection;
class LogoutButton;
class UserProfileHeader;

// The profile menu's panel: header, binding rows, logout.
class ProfileMenuContent : public QFrame {
    Q_OBJECT
public:
    ProfileMenuContent(const std::optional<UserModel>& user, QWidget* parent = nullptr);
    // The ID tile when there is one, else the phone row, takes the focus.
    void focusFirst();
    void focusPhoneRow();

Q_SIGNALS:
    void copyRequested(const QString& id);
    void phoneRequested();
    void emailRequested();
    void logoutRequested();

private:
    UserProfileHeader* _header;
    BindingOptionsSection* _bindings;
    LogoutButton* _logout;
};

}  // namespace tarnwick
