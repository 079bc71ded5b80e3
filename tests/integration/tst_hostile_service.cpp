// A broken or hostile service, answering the sign-in: whatever it sends, the call ends soon with
// words a user understands, sends nothing elsewhere and stores nothing.

#include <QElapsedTimer>
#include <QTest>

#include "service_fixture.h"
#include "services/api_client.h"
#include "services/auth_api_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kLogin = QStringLiteral("/api/v1/auth/login");
const QByteArray kLoginOk =
    R"({"code":0,"data":{"access_token":"a","refresh_token":"r","token_type":"Bearer","user":{"id":"1","username":"player01"}}})";

// What one row scripts; the service's port is known only once it runs.
using Script = std::function<void(devservice::DevService&)>;

devservice::ScriptedAnswer answer(int status, QByteArray body,
                                  QByteArray type = "application/json") {
    devservice::ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.contentType = std::move(type);
    return a;
}
}  // namespace

Q_DECLARE_METATYPE(Script)

class TestHostileService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInAnswers_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("shown");    // the failure's text
        QTest::addColumn<int>("maxRequests");  // sign-in requests the service may see
        const QString malformed = QStringLiteral("登录失败: 服务器响应异常（HTTP %1），请稍后重试");

        QTest::newRow("307 to another origin") << Script([](devservice::DevService& s) {
            devservice::ScriptedAnswer a = answer(307, QByteArray());
            a.headers.append(
                {"Location",
                 QStringLiteral("http://127.0.0.2:%1/api/v1/auth/login").arg(s.port()).toUtf8()});
            s.script(QStringLiteral("POST"), kLogin, a);
        }) << QStringLiteral("服务器把请求转向了其他地址，已拒绝跟随")
                                               << 1;

        // 302 is followed as GET, so no body has to be sent again: the loop alone is at work.
        QTest::newRow("redirect loop") << Script([](devservice::DevService& s) {
            for (const char* method : {"POST", "GET"})
                for (int i = 0; i < 20; ++i) {
                    devservice::ScriptedAnswer a = answer(302, QByteArray());
                    a.headers.append({"Location", (s.baseUrl() + kLogin).toUtf8()});
                    s.script(QString::fromLatin1(method), kLogin, a);
                }
        }) << QStringLiteral("服务器重定向次数过多")
                                       << 1;

        QTest::newRow("a byte every 100 ms") << Script([](devservice::DevService& s) {
            devservice::ScriptedAnswer a = answer(200, kLoginOk);
            a.trickleMs = 100;  // each byte well inside the receive time-out
            a.chunked = true;
            a.contentType = "application/octet-stream";  // not compressed, so not held back
            s.script(QStringLiteral("POST"), kLogin, a);
        }) << QStringLiteral("网络连接超时") << 1;

        QTest::newRow("512 MiB answer") << Script([](devservice::DevService& s) {
            devservice::ScriptedAnswer a = answer(200, QByteArray());
            a.generatedBytes = qint64(512) << 20;
            s.script(QStringLiteral("POST"), kLogin, a);
        }) << QStringLiteral("服务器响应过大（超过 4 MiB）")
                                        << 1;

        QTest::newRow("HTML 500") << Script([](devservice::DevService& s) {
            s.script(QStringLiteral("POST"), kLogin,
                     answer(500, "<html><h1>Internal Server Error</h1></html>", "text/html"));
        }) << malformed.arg(500) << 1;

        QTest::newRow("plain text") << Script([](devservice::DevService& s) {
            s.script(QStringLiteral("POST"), kLogin, answer(200, "OK", "text/plain"));
        }) << malformed.arg(200) << 1;

        QTest::newRow("truncated JSON") << Script([](devservice::DevService& s) {
            s.script(QStringLiteral("POST"), kLogin, answer(200, kLoginOk.left(40)));
        }) << malformed.arg(200) << 1;

        QTest::newRow("code that is no number") << Script([](devservice::DevService& s) {
            s.script(QStringLiteral("POST"), kLogin,
                     answer(200, R"({"code":"E_LOCKED","message":"账号已锁定"})"));
        }) << QStringLiteral("账号已锁定") << 1;
    }
    void signInAnswers() {
        QFETCH(Script, script);
        QFETCH(QString, shown);
        QFETCH(int, maxRequests);
        test::ServiceFixture f(test::ServiceFixture::quietOptions(),
                               std::chrono::milliseconds(1500));
        script(*f.service);
        HttpClientOptions options;
        options.baseUrl = QUrl(f.service->baseUrl());
        options.connectTimeout = options.sendTimeout = options.receiveTimeout =
            std::chrono::milliseconds(2000);
        options.totalTimeout = std::chrono::milliseconds(3000);
        const auto api = std::make_shared<ApiClient>(f.bus, f.tokens, options);
        const SignInRequest signIn{QStringLiteral("player01"), QStringLiteral("secret1"), {}};
        QElapsedTimer t;
        t.start();
        const auto r = await(AuthApiService(api).login(signIn));
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message(), shown);
        QVERIFY2(t.elapsed() < 8000, qPrintable(QString::number(t.elapsed())));
        // The trickle kept the receive time-out happy; the overall deadline ended it.
        if (QByteArray(QTest::currentDataTag()).contains("100 ms"))
            QVERIFY2(t.elapsed() >= 2600, qPrintable(QString::number(t.elapsed())));
        QVERIFY(f.service->requestsTo(QStringLiteral("POST"), kLogin).size() <= maxRequests);
        // Loops end after a few hops (the network layer may send one again on a connection the
        // service closed, so allow for that; a loop used to go on for 50 hops).
        QVERIFY2(f.service->requests().size() <= 2 * (ApiClient::kMaxRedirects + 1),
                 qPrintable(QString::number(f.service->requests().size())));
        QCOMPARE(await(f.tokens->getAccessToken()), std::nullopt);  // nothing was stored
        QVERIFY(f.events.isEmpty());
    }

    // A two-megabyte message arrives whole in the failure (the pages cap what they show) and
    // costs no time here.
    void hugeMessage() {
        test::ServiceFixture f;
        const QString huge(700'000, QChar(u'错'));  // 2.1 MB of UTF-8
        f.service->script(
            QStringLiteral("POST"), kLogin,
            answer(401, QStringLiteral(R"({"code":3003,"message":"%1"})").arg(huge).toUtf8()));
        const SignInRequest signIn{QStringLiteral("player01"), QStringLiteral("secret1"), {}};
        QElapsedTimer t;
        t.start();
        const auto r = await(AuthApiService(f.api).login(signIn));
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message().size(), huge.size());
        QVERIFY(t.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(TestHostileService)
#include "tst_hostile_service.moc"
