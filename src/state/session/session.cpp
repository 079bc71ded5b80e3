#include "session/session.h"

#include <memory>

namespace tarnwick {

const Provider<Session> sessionProvider(
    QStringLiteral("sessionProvider"),
    [](ProviderContainer&) { return std::make_shared<Session>(); }, ProviderLifetime::KeepAlive);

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
