#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "provider_container.h"

namespace tarnwick {

// Who is signed in. Every per-user notifier reads it in its provider factory, so a new session
// drops exactly those notifiers and the next read makes them again for the new user.
struct Session {
    std::optional<QString> username;  // nobody when absent

    bool isSignedIn() const { return username.has_value(); }
    bool operator==(const Session&) const = default;
};

// Kept for the life of the container; nobody until a sign-in writes it.
extern const Provider<Session> sessionProvider;

// Starts a new session (a user, or nobody). The notifiers made for the previous one are told
// first (see onSessionEnd) and then dropped from the container. Only the sign-in state calls it.
void setSession(ProviderContainer& container, Session session);

// Runs `onEnd` once, when the session current at this call ends, while `context` lives.
void onSessionEnd(ProviderContainer& container, QObject* context, std::function<void()> onEnd);

}  // namespace tarnwick
