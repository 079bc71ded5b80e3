/*
 * Two shapes of the same user: UserModel with camel-case keys for local storage, and LoginUser
 * with the service's snake-case verification keys. Both require only id and username, and the
 * verification flags stay false when missing.
 */
#pragma once

#include <QString>
#include <optional>

#include "record.h"

namespace tarnwick {

// The signed-in user as the pages see it; stored in the preferences under "user" with these
// camel-case keys.
struct UserModel {
    // Member order matters: the repository builds this by aggregate initialisation in declaration
    // order from a LoginUser.
    QString id;
    QString username;
    std::optional<QString> email;
    std::optional<QString> phone;
    bool emailVerified = false;
    bool phoneVerified = false;
    std::optional<QString> avatar;

    static QString typeName() { return QStringLiteral("UserModel"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("id", &UserModel::id),
            required("username", &UserModel::username),
            field("email", &UserModel::email),
            field("phone", &UserModel::phone),
            field("emailVerified", &UserModel::emailVerified),
            field("phoneVerified", &UserModel::phoneVerified),
            field("avatar", &UserModel::avatar),
        };
    }
    TARNWICK_RECORD(UserModel)
};

// The user as the service sends it, with snake-case keys.
struct LoginUser {
    QString id;
    QString username;
    std::optional<QString> email;
    std::optional<QString> phone;
    // Read from email_verified and phone_verified; the other keys match UserModel's.
    bool emailVerified = false;
    bool phoneVerified = false;
    std::optional<QString> avatar;

    static QString typeName() { return QStringLiteral("LoginUser"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("id", &LoginUser::id),
            required("username", &LoginUser::username),
            field("email", &LoginUser::email),
            field("phone", &LoginUser::phone),
            field("emailVerified", &LoginUser::emailVerified, "email_verified"),
            field("phoneVerified", &LoginUser::phoneVerified, "phone_verified"),
            field("avatar", &LoginUser::avatar),
        };
    }
    TARNWICK_RECORD(LoginUser)
};

}  // namespace tarnwick
