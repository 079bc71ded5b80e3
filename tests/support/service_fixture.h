#pragma once

#include <QRandomGenerator>
#include <memory>

#include "dev_service.h"
#include "event_bus.h"
#include "keychain_protected_store.h"
#include "models/script_models.h"
#include "services/api_client.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"

namespace tarnwick::test {

// An assistant with just its id and name.
inline ScriptModel scriptModel(const char* id, const char* name) {
    ScriptModel s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromUtf8(name);
    return s;
}

// A scripted answer of the local service: `status` with `body` as JSON, after `delayMs`.
inline devservice::ScriptedAnswer answer(int status, QByteArray body, int delayMs = 0) {
    devservice::ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.delayMs = delayMs;
    return a;
}

// A local service on a free port and the client's service graph pointed at it, with secrets
// in the real keyring under a service name of this fixture only.
struct ServiceFixture {
    explicit ServiceFixture(devservice::Options options = quietOptions(),
                            std::chrono::milliseconds timeout = std::chrono::seconds(15));
    ~ServiceFixture();

    static devservice::Options quietOptions();

    // Registers `username` on the service directly (not through the client).
    void registerAccount(const QString& username, const QString& password);
    // Signs in through the client and stores the tokens, as a sign-in would.
    void signIn(const QString& username, const QString& password);

    std::unique_ptr<devservice::DevService> service;
    std::shared_ptr<KeychainProtectedStore> store;
    std::shared_ptr<SecureDataService> secure;
    std::shared_ptr<TokenManager> tokens;
    std::shared_ptr<EventBus> bus;
    std::shared_ptr<ApiClient> api;
    QStringList events;  // reasons of TokenExpiredEvent, in order

private:
    Listener<TokenExpiredEvent> _listener;
};

}  // namespace tarnwick::test
