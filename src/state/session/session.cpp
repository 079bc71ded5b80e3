#include "session/session.h"

#include <memory>

namespace tarnwick {

const Provider<Session> sessionProvider(
    QStringLiteral("sessionProvider"),
    [](ProviderContainer&) { return std::make_shared<Session>(); }, ProviderLifetime::KeepAlive);

const Provider<SessionFollowers> sessionFollowersProvider(
    QStringLiteral("sessionFollowersProvider"),
    [](ProviderContainer&) { return std::make_shared<SessionFollowers>(); },
    ProviderLifetime::KeepAlive);

QCoro::Task<> changeSession(ProviderContainer& container, Session session) {
    // A copy: a follower may not outlive a container that is dropped while it works.
    const QList<SessionFollower> followers = container.read(sessionFollowersProvider)->followers;
    const bool signingIn = session.isSignedIn();
    if (!signingIn) setSession(container, session);
    for (const SessionFollower& follow : followers) co_await follow(session);
    if (signingIn) setSession(container, session);
}

void setSession(ProviderContainer& container, Session session) {
    container.overrideWithValue(sessionProvider, std::make_shared<Session>(std::move(session)));
    // Drops what was made from the previous session; the value just written stays.
    container.invalidate(sessionProvider);
}

void onSessionEnd(ProviderContainer& container, QObject* context, std::function<void()> onEnd) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &container, &ProviderContainer::invalidated, context,
        [connection, onEnd = std::move(onEnd)](const ProviderBase* provider) {
            if (provider != &sessionProvider) return;
            const auto run = onEnd;  // the connection owns onEnd; keep a copy past the disconnect
            QObject::disconnect(*connection);
            run();
        });
}

}  // namespace tarnwick
