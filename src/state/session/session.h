#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

#include "models/user_model.h"
#include "provider_container.h"

namespace tarnwick {

// Who is signed in: the user as the sign-in gave it (a later refresh of the profile does not
// start a new session). Every per-user notifier reads it in its provider factory, so a new
// session drops exactly those notifiers and the next read makes them again for the new user.
struct Session {
    std::optional<UserModel> user;  // nobody when absent

    bool isSignedIn() const { return user.has_value(); }
    std::optional<QString> username() const {
        return user ? std::optional<QString>(user->username) : std::nullopt;
    }
    bool operator==(const Session&) const = default;
};

// Kept for the life of the container; nobody until a sign-in writes it.
extern const Provider<Session> sessionProvider;

// Per-user state outside the notifiers (the user's local file store, the token refresh timer)
// follows the session through these. Each is told of every new session: of a user before the
// notifiers are made for it, of nobody after the notifiers of the session that ended are gone.
// What a follower throws ends the change there and reaches the caller of changeSession.
using SessionFollower = std::function<QCoro::Task<>(const Session&)>;
struct SessionFollowers {
    QList<SessionFollower> followers;
};
// Empty unless the composition root gives it the followers.
extern const Provider<SessionFollowers> sessionFollowersProvider;

// Starts a new session (a user, or nobody) and brings its followers along (see above). Only the
// sign-in state calls it.
QCoro::Task<> changeSession(ProviderContainer& container, Session session);

// Starts a new session without telling the followers. The notifiers made for the previous one
// are told first (see onSessionEnd) and then dropped from the container.
void setSession(ProviderContainer& container, Session session);

// Runs `onEnd` once, when the session current at this call ends, while `context` lives.
void onSessionEnd(ProviderContainer& container, QObject* context, std::function<void()> onEnd);

}  // namespace tarnwick
