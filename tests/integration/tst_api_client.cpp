// ApiClient against the local service: token attachment, renewal under load, retries, the
// expired-sign-in path, transport errors and what reaches the log.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include "crypto_utils.h"
#include "service_fixture.h"
#include "services/auth_api_service.h"
#include "services/captcha_api_service.h"
#include "services/client_api_service.h"
#include "services/user_api_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

// Builds a scripted answer with a status and a JSON text body. The delay, content type and drop
// settings keep their ScriptedAnswer defaults.
devservice::ScriptedAnswer json(int status, const char* body) {
    devservice::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

// Formats the time as local ISO-8601 cut to 19 characters, which keeps date, hours, minutes and
// seconds and drops any offset or fraction Qt appends.
QString isoLocal(const QDateTime& t) {
    return t.toLocalTime().toString(Qt::ISODate).left(19);
}

// Marks the stored access token as expired, keeping the tokens themselves.
void expireStoredToken(test::ServiceFixture& f) {
    // Reads both tokens and saves them back with an expiry 60 seconds in the past, so the next
    // authenticated call finds the access token expired and renews first. The optionals are
    // dereferenced, so the fixture must already be signed in.
    const auto access = await(f.tokens->getAccessToken());
    const auto refresh = await(f.tokens->getRefreshToken());
    await(f.tokens->saveTokens(*access, isoLocal(QDateTime::currentDateTime().addSecs(-60)),
                               *refresh));
}
}  // namespace

class TestApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once with 2 concurrent callers and once with 200.
    void concurrentExpiredRequestsShareOneRenewal_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("two") << 2;
        QTest::newRow("two hundred") << 200;
    }
    // All calls are created before any is awaited, so they are pending together. Exactly one
    // refresh may be sent, every /me request must carry the renewed token, which means none went
    // out with the old one, and the renewal raises no event.
    void concurrentExpiredRequestsShareOneRenewal() {
        QFETCH(int, count);
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        expireStoredToken(f);
        const QString oldAccess = *await(f.tokens->getAccessToken());
        // Clears the request log so that only refreshes and /me requests made by these calls are
        // counted, not those from sign-in.
        f.service->clearRequests();

        AuthApiService auth(f.api);
        std::vector<QCoro::Task<Result<LoginUser>>> calls;
        for (int i = 0; i < count; ++i) calls.push_back(auth.getCurrentUser());
        int succeeded = 0;
        // Awaits the calls in order and counts those that succeeded.
        for (auto& call : calls) succeeded += await(std::move(call)).isSuccess() ? 1 : 0;

        QCOMPARE(succeeded, count);
        QCOMPARE(
            f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"))
                .size(),
            1);
        const QString newAccess = *await(f.tokens->getAccessToken());
        QVERIFY(newAccess != oldAccess);
        const auto me =
            f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"));
        QCOMPARE(me.size(), count);
        for (const auto& r : me)
            QCOMPARE(r.header("Authorization"), "Bearer " + newAccess.toUtf8());
        QVERIFY(f.events.isEmpty());
    }

    // The first /me is scripted to be refused with 401 and code 2002. The client renews once and
    // resends, and the fixture service answers the second /me normally. The two recorded requests
    // must carry different Authorization headers.
    void rejectedTokenRenewsOnceAndResends() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"),
                          json(401, R"({"code":2002,"message":"登录已过期"})"));
        f.service->clearRequests();
        const auto r = await(AuthApiService(f.api).getCurrentUser());
        QVERIFY2(r.isSuccess(), qPrintable(r.isFailure() ? r.failure().message() : QString()));
        QCOMPARE(r.value().username, kUser);
        QCOMPARE(
            f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"))
                .size(),
            1);
        const auto me =
            f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"));
        QCOMPARE(me.size(), 2);
        QVERIFY(me[0].header("Authorization") != me[1].header("Authorization"));
        QVERIFY(f.events.isEmpty());
    }

    void secondRejectionClearsTokensAndRaisesOneEvent() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        // Both /me answers carry code 2002 with HTTP 200, so the code alone marks the sign-in as
        // expired. The first triggers a renewal; the resent request is rejected again, after which
        // the client clears both tokens and raises a single refresh_failed event.
        for (int i = 0; i < 2; ++i)
            f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"),
                              json(200, R"({"code":2002,"message":"登录已过期"})"));
        test::LogRecorder log;
        const auto r = await(AuthApiService(f.api).getCurrentUser());
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure(), AuthFailure(QStringLiteral("未授权，请重新登录")));
        QCOMPARE(f.events, QStringList{QStringLiteral("refresh_failed")});
        QCOMPARE(await(f.tokens->getAccessToken()), std::nullopt);
        QCOMPARE(await(f.tokens->getRefreshToken()), std::nullopt);
        // The expired-sign-in rejection is not logged as a failed request.
        QVERIFY2(!log.text().contains(QStringLiteral("[HTTP] 请求失败")), qPrintable(log.text()));
    }

    // The refresh answer is cut off after 0 bytes, so the renewal fails on the network rather than
    // being refused. The call still fails as unauthorized, but both tokens are kept and no event
    // is raised.
    void unreachableRenewalKeepsTokens() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        expireStoredToken(f);
        devservice::ScriptedAnswer drop;
        drop.body = "{}";
        drop.dropAfterBytes = 0;
        drop.delayMs = 0;
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), drop);
        // Declares the error line the failed renewal is expected to log.
        test::expectErrorLine(QStringLiteral("[Token] 刷新网络错误，不清除 Token: "));
        const auto r = await(AuthApiService(f.api).getCurrentUser());
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure(), AuthFailure(QStringLiteral("未授权，请重新登录")));
        QVERIFY(await(f.tokens->getRefreshToken()).has_value());
        QVERIFY(await(f.tokens->getAccessToken()).has_value());
        QVERIFY(f.events.isEmpty());
    }

    // A 401 with code 2003 on refresh is a refusal. Tokens are cleared, refresh_failed is raised,
    // and the original /me request is never sent.
    void refusedRenewalSignsOut() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        expireStoredToken(f);
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"),
                          json(401, R"({"code":2003,"message":"刷新令牌无效"})"));
        test::expectErrorLine(QStringLiteral("[Token] 刷新失败: 401 - 刷新令牌无效"));
        const auto r = await(AuthApiService(f.api).getCurrentUser());
        QCOMPARE(r.failure(), AuthFailure(QStringLiteral("未授权，请重新登录")));
        QCOMPARE(f.events, QStringList{QStringLiteral("refresh_failed")});
        QCOMPARE(await(f.tokens->getRefreshToken()), std::nullopt);
        QVERIFY(f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"))
                    .isEmpty());
    }

    // A fresh fixture holds no tokens. The call needs one, so the client tries to renew, finds no
    // refresh token and raises no_refresh_token.
    void noRefreshTokenRaisesNoRefreshToken() {
        test::ServiceFixture f;
        test::expectErrorLine(QStringLiteral("[Token] 刷新失败: 没有可用的 refresh token"));
        const auto r = await(AuthApiService(f.api).getCurrentUser());
        QCOMPARE(r.failure(), AuthFailure(QStringLiteral("未授权，请重新登录")));
        QCOMPARE(f.events, QStringList{QStringLiteral("no_refresh_token")});
        QVERIFY(f.service->requests().isEmpty());  // nothing reached the network
    }

    // The refresh answer carries only access_token. The client must keep the existing refresh
    // token and set an expiry about 7200 seconds ahead.
    void renewalWithoutExpiryKeepsRefreshToken() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        expireStoredToken(f);
        const auto refresh = await(f.tokens->getRefreshToken());
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"),
                          json(200, R"({"code":0,"data":{"access_token":"renewed-access"}})"));
        // Calls the locked renewal directly; it returns whether the renewal succeeded.
        QVERIFY(await(f.api->_refreshTokenWithLock()));
        QCOMPARE(await(f.tokens->getAccessToken()),
                 std::optional<QString>(QStringLiteral("renewed-access")));
        QCOMPARE(await(f.tokens->getRefreshToken()), refresh);
        const QDateTime expiry =
            TokenManager::parseIsoDateTime(*await(f.tokens->getTokenExpiresAt()));
        // secsTo gives the seconds from now to the expiry. For example, an expiry 7195 seconds
        // ahead gives |7195 − 7200| = 5, which is inside the 60-second tolerance.
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(expiry) - 7200) < 60);
    }

    // Each row is a refresh answer that must fail the renewal, with the error line it must log. A
    // code sent as the text "0" is not success. Status 500 fails even with code 0. A missing or
    // non-text access_token takes the exception line. A non-JSON body logs the same line as the
    // text-code row.
    void renewalAnswersThatFailTheRenewal_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("code as text")
            << 200 << QByteArray(R"({"code":"0","data":{"access_token":"x"}})")
            << QStringLiteral("[Token] 刷新失败: 200 - 未知错误");
        QTest::newRow("status 500")
            << 500 << QByteArray(R"({"code":0,"message":"维护中","data":{"access_token":"x"}})")
            << QStringLiteral("[Token] 刷新失败: 500 - 维护中");
        QTest::newRow("token missing")
            << 200 << QByteArray(R"({"code":0,"data":{}})") << QStringLiteral("[Token] 刷新异常: ");
        QTest::newRow("token not text")
            << 200 << QByteArray(R"({"code":0,"data":{"access_token":5}})")
            << QStringLiteral("[Token] 刷新异常: ");
        QTest::newRow("not json") << 200 << QByteArray("<html>")
                                  << QStringLiteral("[Token] 刷新失败: 200 - 未知错误");
    }
    // Unlike a network failure, each of these answers clears the access token and raises
    // refresh_failed.
    void renewalAnswersThatFailTheRenewal() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        devservice::ScriptedAnswer a;
        a.status = status;
        a.body = body;
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"), a);
        test::expectErrorLine(logLine);
        QVERIFY(!await(f.api->_refreshTokenWithLock()));
        QCOMPARE(f.events, QStringList{QStringLiteral("refresh_failed")});
        QCOMPARE(await(f.tokens->getAccessToken()), std::nullopt);
    }

    // The captcha request carries no Authorization header even when signed in. A 500 with an
    // envelope is read as an answer, giving its message with the code appended, not as a transport
    // error.
    void captchaGoesWithoutTokenAndStatusesAreResponses() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.signIn(kUser, kPassword);
        const auto captcha = await(CaptchaApiService(f.api).getCaptcha());
        QVERIFY(captcha.isSuccess());
        QVERIFY(!f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"))
                     .first()
                     .hasHeader("Authorization"));

        f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"),
                          json(500, R"({"code":9001,"message":"内部错误"})"));
        const auto r = await(CaptchaApiService(f.api).getCaptcha());
        QCOMPARE(r.failure(), ServerFailure(QStringLiteral("内部错误 (9001)")));
    }

    // The system-config call works signed out: it sends no token, attempts no renewal and raises
    // no event. The fixture service returns five configs, and the query carries category=system.
    void optionalSignInPaths() {
        test::ServiceFixture f;
        // Signed out: no token, no renewal, no event, and the answer arrives.
        const auto config = await(ClientApiService(f.api).getSystemConfig());
        QVERIFY2(config.isSuccess(),
                 qPrintable(config.isFailure() ? config.failure().message() : QString()));
        QCOMPARE(config.value().configs.size(), 5);
        QVERIFY(f.events.isEmpty());
        auto sent = f.service->requestsTo(QStringLiteral("GET"),
                                          QStringLiteral("/api/v1/client/system-config"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent.first().hasHeader("Authorization"));
        QCOMPARE(sent.first().query.value(QStringLiteral("category")), QStringLiteral("system"));
        QVERIFY(
            f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/refresh"))
                .isEmpty());

        // A 2001 answer there is passed through, not renewed.
        f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"),
                          json(401, R"({"code":2001,"message":"未登录"})"));
        QCOMPARE(await(ClientApiService(f.api).getSystemConfig()).failure(),
                 AuthFailure(QStringLiteral("未登录")));
        QVERIFY(f.events.isEmpty());

        // Signed in: the token goes along.
        f.registerAccount(kUser, kPassword);
        // Once signed in, the same call attaches the current access token as a Bearer header.
        f.signIn(kUser, kPassword);
        f.service->clearRequests();
        QVERIFY(await(ClientApiService(f.api).getSystemConfig()).isSuccess());
        sent = f.service->requestsTo(QStringLiteral("GET"),
                                     QStringLiteral("/api/v1/client/system-config"));
        QCOMPARE(sent.first().header("Authorization"),
                 "Bearer " + await(f.tokens->getAccessToken())->toUtf8());
    }

    void transportErrors() {
        // Receive time-out.
        test::ServiceFixture slow(test::ServiceFixture::quietOptions(),
                                  std::chrono::milliseconds(300));
        devservice::ScriptedAnswer late = json(200, R"({"code":0})");
        late.delayMs = 1500;
        slow.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), late);
        QCOMPARE(await(CaptchaApiService(slow.api).getCaptcha()).failure(),
                 NetworkFailure(QStringLiteral("网络连接超时")));

        // Refused connection: a port that was free a moment ago.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 closedPort = probe.serverPort();
        probe.close();
        HttpClientOptions options;
        options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        auto refused = std::make_shared<ApiClient>(slow.bus, slow.tokens, options);
        test::expectErrorLine(
            QStringLiteral("[HTTP] 请求失败: http://127.0.0.1:%1/api/v1/captcha").arg(closedPort));
        QCOMPARE(await(CaptchaApiService(refused).getCaptcha()).failure(),
                 NetworkFailure(QStringLiteral("网络连接失败")));

        // Cancel.
        test::ServiceFixture f;
        devservice::ScriptedAnswer hold = json(200, R"({"code":0})");
        hold.delayMs = 2000;
        f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), hold);
        // The token cancels after 100 ms while the answer is held for 2000 ms. fetch must throw a
        // Cancelled TransportError, which handleTransportError maps to a network failure; if fetch
        // returns at all, the test fails.
        auto cancel = std::make_shared<CancelToken>();
        HttpRequest request;
        request.path = QStringLiteral("/api/v1/captcha");
        QTimer::singleShot(100, cancel.get(), &CancelToken::cancel);
        try {
            await(f.api->http().fetch(request, cancel));
            QFAIL("the request was not cancelled");
        } catch (const TransportError& e) {
            QCOMPARE(e.kind(), TransportErrorKind::Cancelled);
            QCOMPARE(ApiErrorHandler::handleTransportError(e),
                     NetworkFailure(QStringLiteral("请求已取消")));
        }
    }

    void requestsPastTheConnectionLimitWaitOutsideTheirClock() {
        // Ten slow answers at once: six go out on the host's six connections, the other four
        // wait for one of those, and their time limits start only when they go out. An eleventh,
        // cancelled while it waits, ends at once and never reaches the service.
        test::ServiceFixture f;
        const int count = 10;
        const QString path = QStringLiteral("/api/v1/captcha");
        for (int i = 0; i < count; ++i)
            f.service->script(QStringLiteral("GET"), path,
                              test::answer(200, R"({"code":0})", 1500));
        HttpClientOptions options;
        options.baseUrl = QUrl(f.service->baseUrl());
        // The limit of 500 ms is shorter than the 1500 ms answers, yet all ten must answer with
        // 200, so neither waiting for the answer nor waiting in the queue may count against it.
        options.connectTimeout = std::chrono::milliseconds(500);
        HttpClient http(options);
        std::vector<QCoro::Task<HttpResponse>> calls;
        // Uses HttpClient directly, without ApiClient, and starts all ten gets before awaiting any
        // of them.
        for (int i = 0; i < count; ++i) calls.push_back(http.get(path));

        auto cancel = std::make_shared<CancelToken>();
        HttpRequest waiting;
        waiting.path = path;
        QTimer::singleShot(100, cancel.get(), &CancelToken::cancel);
        try {
            // The eleventh request is cancelled at 100 ms while the connections are all busy with
            // the first ten.
            await(http.fetch(waiting, cancel));
            QFAIL("the waiting request was not cancelled");
        } catch (const TransportError& e) {
            QCOMPARE(e.kind(), TransportErrorKind::Cancelled);
        }
        for (auto& call : calls) {
            try {
                QCOMPARE(await(std::move(call)).status, 200);
            } catch (const TransportError& e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        // Exactly ten requests were recorded, so the cancelled one never reached the service.
        QCOMPARE(f.service->requestsTo(QStringLiteral("GET"), path).size(), count);
    }

    void tlsFailuresAreFailures() {
        // TLS against a server that speaks plain HTTP: the handshake fails and the call fails;
        // nothing is ignored and nothing is sent in the clear.
        test::ServiceFixture f;
        HttpClientOptions options;
        // The https URL points at the fixture's plain-HTTP port, so the TLS handshake cannot
        // complete.
        options.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(f.service->port()));
        auto secure = std::make_shared<ApiClient>(f.bus, f.tokens, options);
        const auto r = await(CaptchaApiService(secure).getCaptcha());
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().kind(), FailureKind::Network);
        QVERIFY2(r.failure().message().startsWith(QStringLiteral("网络")),
                 qPrintable(r.failure().message()));
        // No captcha request may appear in the log, which shows the request was not sent over
        // plain HTTP instead.
        QVERIFY(f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"))
                    .isEmpty());
    }

    // Checks the login body: the digest replaces the password, the raw password bytes appear
    // nowhere in the body, the device fields are sent, the content type is JSON, and there is no
    // Authorization header.
    void signInSendsTheDigest() {
        test::ServiceFixture f;
        f.registerAccount(kUser, kPassword);
        f.service->clearRequests();
        const SignInRequest signIn{
            kUser,
            kPassword,
            {QStringLiteral("dev-1"), QStringLiteral("Windows电脑"), QStringLiteral("pc")}};
        const auto r = await(AuthApiService(f.api).login(signIn));
        QVERIFY(r.isSuccess());
        const auto sent =
            f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"));
        QCOMPARE(sent.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sent.first().body).object();
        QCOMPARE(body.value(QStringLiteral("password")).toString(),
                 crypto_utils::md5Hash(kPassword));
        QVERIFY(!sent.first().body.contains(kPassword.toUtf8()));
        QCOMPARE(body.value(QStringLiteral("username")).toString(), kUser);
        QCOMPARE(body.value(QStringLiteral("device_id")).toString(), QStringLiteral("dev-1"));
        QCOMPARE(body.value(QStringLiteral("device_type")).toString(), QStringLiteral("pc"));
        QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!sent.first().hasHeader("Authorization"));
    }

    // Starting the refresh timer gives an active timer with an interval of 3300 seconds. Starting
    // it again still leaves an active timer, and no timer is a child of the client. Stopping it
    // makes refreshTimer return null.
    void refreshTimer() {
        test::ServiceFixture f;
        f.api->startTokenRefreshTimer();
        const QTimer* first = f.api->refreshTimer();
        QVERIFY(first && first->isActive());
        QCOMPARE(first->intervalAsDuration(), std::chrono::milliseconds(3300 * 1000));
        f.api->startTokenRefreshTimer();
        QVERIFY(f.api->refreshTimer() && f.api->refreshTimer()->isActive());
        QCOMPARE(f.api->findChildren<QTimer*>().size(),
                 0);  // timers are not left behind as children
        // Both immediate checks found no tokens; they shared one renewal, so one event.
        QTRY_COMPARE(f.events, QStringList{QStringLiteral("no_refresh_token")});
        f.api->stopTokenRefreshTimer();
        QCOMPARE(f.api->refreshTimer(), nullptr);
    }

    // The fixture lives in an inner scope so that anything logged during its teardown is recorded
    // before the log is read. Inside, it runs a renewal, a rejection after renewal and a
    // wrong-password login, so that each of those paths gets logged.
    void noSecretReachesTheLog() {
        test::LogRecorder recorder;
        QString access, refresh;
        {
            test::ServiceFixture f;
            f.registerAccount(kUser, kPassword);
            f.signIn(kUser, kPassword);
            access = *await(f.tokens->getAccessToken());
            refresh = *await(f.tokens->getRefreshToken());
            expireStoredToken(f);
            QVERIFY(await(AuthApiService(f.api).getCurrentUser()).isSuccess());  // renewal
            for (int i = 0; i < 2; ++i)
                f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"),
                                  json(200, R"({"code":2002})"));
            QVERIFY(await(AuthApiService(f.api).getCurrentUser())
                        .isFailure());  // renewal, then failure
            // Wrong password with empty device information.
            const SignInRequest wrong{kUser, QStringLiteral("wrong"), {}};
            QVERIFY(await(AuthApiService(f.api).login(wrong)).isFailure());
        }
        const QString log = recorder.text();
        QVERIFY(!log.contains(access));
        QVERIFY(!log.contains(refresh));
        QVERIFY(!log.contains(kPassword));
        QVERIFY(!log.contains(crypto_utils::md5Hash(kPassword)));
        QVERIFY(!log.contains(QStringLiteral("Bearer")));
        QVERIFY(!log.contains(QStringLiteral("Authorization"), Qt::CaseInsensitive));
    }
};

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
