#include "service_fixture.h"

#include <QTest>

#include "services/auth_api_service.h"
#include "test_support.h"

// The tests' waits for the client (client_waits.h) cover one whole request and the work around it.
static_assert(std::chrono::milliseconds(tarnwick::test::kClientWaitMs) >=
              2 * tarnwick::ApiClient::kTotalTimeout);

namespace tarnwick::test {

devservice::Options ServiceFixture::quietOptions() {
    devservice::Options o;
    o.port = 0;
    o.logRequests = false;
    return o;
}

ServiceFixture::ServiceFixture(devservice::Options options, std::chrono::milliseconds timeout) {
    service = std::make_unique<devservice::DevService>(std::move(options));
    QString error;
    if (!service->start(&error)) qFatal("local service did not start: %s", qPrintable(error));
    store = std::make_shared<KeychainProtectedStore>(
        QStringLiteral("Tarnwick-test-%1").arg(QRandomGenerator::system()->generate()));
    secure = std::make_shared<SecureDataService>(store);
    tokens = std::make_shared<TokenManager>(secure);
    bus = std::make_shared<EventBus>();
    _listener =
        makeListener<TokenExpiredEvent>([this](const TokenExpiredEvent& e) { events << e.reason; });
    bus->on(_listener);
    HttpClientOptions http;
    http.baseUrl = QUrl(service->baseUrl());
    http.connectTimeout = http.sendTimeout = http.receiveTimeout = timeout;
    api = std::make_shared<ApiClient>(bus, tokens, http);
}

ServiceFixture::~ServiceFixture() {
    // A request still under way may end after this fixture (its client keeps the bus alive);
    // what it reports then must not reach a listener that writes into this object.
    bus->off(_listener);
    api->stopTokenRefreshTimer();
    try {
        await(tokens->clearTokens());
    } catch (...) {
    }
    // Closing the client's connections first lets the service stop without waiting for its
    // keep-alive connections to time out.
    api.reset();
    service->stop();
}

void ServiceFixture::registerAccount(const QString& username, const QString& password) {
    AuthApiService auth(api);
    const NewAccount account{username, password};
    const auto r = await(auth.registerUser(account));
    if (r.isFailure()) qFatal("registration failed: %s", qPrintable(r.failure().message()));
}

void ServiceFixture::signIn(const QString& username, const QString& password) {
    AuthApiService auth(api);
    const SignInRequest request{
        username,
        password,
        {QStringLiteral("dev-1"), QStringLiteral("Windows电脑"), QStringLiteral("pc")}};
    const auto r = await(auth.login(request));
    if (r.isFailure()) qFatal("sign-in failed: %s", qPrintable(r.failure().message()));
    await(tokens->saveTokens(r.value().accessToken, r.value().expiresAt, r.value().refreshToken));
}

}  // namespace tarnwick::test
