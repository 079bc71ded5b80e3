/*
 * Holds what the sign-in notifier publishes: a status, the user when known and the message of the
 * last failure, with record traits that give each field and each status a name.
 */
#pragma once

#include <optional>

#include "models/user_model.h"
#include "record.h"

namespace tarnwick {

enum class AuthStatus { guest, loading, authenticated };

namespace record {
template <>
struct Traits<AuthStatus> {
    static QString text(AuthStatus s) {
        switch (s) {
            case AuthStatus::guest:
                return QStringLiteral("AuthStatus.guest");
            case AuthStatus::loading:
                return QStringLiteral("AuthStatus.loading");
            case AuthStatus::authenticated:
                return QStringLiteral("AuthStatus.authenticated");
        }
        // Reached only for a value outside the three enumerators, and yields an empty string.
        return {};
    }
};
}  // namespace record

struct AuthState {
    AuthStatus status = AuthStatus::guest;
    std::optional<UserModel> user;
    std::optional<QString> errorMessage;

    // Loading does not count as signed in.
    bool isAuthenticated() const { return status == AuthStatus::authenticated; }

    static QString typeName() { return QStringLiteral("AuthState"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{local("status", &AuthState::status), local("user", &AuthState::user),
                          local("errorMessage", &AuthState::errorMessage)};
    }
    TARNWICK_RECORD(AuthState)
};

}  // namespace tarnwick
