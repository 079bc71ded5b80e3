#pragma once

#include <QString>

#include "record.h"

namespace tarnwick {

// The remembered sign-in, as it travels between the login form, Auth and the repository.
struct Credentials {
    QString username;
    QString password;
    bool rememberMe = false;
    bool autoLogin = false;

    static QString typeName() { return QStringLiteral("Credentials"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            field("username", &Credentials::username),
            field("password", &Credentials::password),
            field("rememberMe", &Credentials::rememberMe),
            field("autoLogin", &Credentials::autoLogin),
        };
    }
    TARNWICK_RECORD(Credentials)
};

}  // namespace tarnwick
