// The account, captcha and configuration calls: what they send and how they read every shape
// of answer.

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "crypto_utils.h"
#include "service_fixture.h"
#include "services/auth_api_service.h"
#include "services/captcha_api_service.h"
#include "services/user_api_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

Q_DECLARE_METATYPE(tarnwick::FailureKind)

namespace {
// Builds a scripted answer for the fixture's service. hasBody defaults to true, so callers pass
// false only to script an answer with no body at all, as the "no body" captcha row does.
devservice::ScriptedAnswer answer(int status, QByteArray body, bool hasBody = true) {
    devservice::ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.hasBody = hasBody;
    return a;
}

// Returns the JSON object of the last request recorded for this method and path. If nothing was
// sent it returns an empty QJsonObject, so a later key check fails on a missing key instead of
// reading past an empty list. A body that is not a JSON object also yields an empty object.
QJsonObject sentBody(test::ServiceFixture& f, const QString& method, const QString& path) {
    const auto sent = f.service->requestsTo(method, path);
    return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
}

// A success envelope with only the fields login needs. It has a null email_verified and no device
// or expiry, which lets loginAnswers check the defaults the client fills in when these fields are
// absent.
const char* kLoginOk =
    R"({"code":0,"data":{"access_token":"a","refresh_token":"r","token_type":"Bearer",
    "user":{"id":"1","username":"player01","email_verified":null}}})";
}  // namespace

class TestAccountServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a raw login answer with the failure message it must produce; an empty failure
    // means the row must succeed. The rows cover missing required fields, a user that is not an
    // object, a non-JSON body, a leading UTF-8 byte-order mark, codes that are not whole numbers,
    // and error codes with and without a message.
    void loginAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");  // empty: success
        QTest::newRow("minimal") << QByteArray(kLoginOk) << QString();
        // Only token_type is missing here, yet the row fails the same way as a missing data
        // object, so the client treats token_type as required.
        QTest::newRow("no token_type")
            << QByteArray(
                   R"({"code":0,"data":{"access_token":"a","refresh_token":"r","user":{"id":"1","username":"u"}}})")
            << QStringLiteral("登录失败: 服务器响应异常（HTTP 200），请稍后重试");
        QTest::newRow("no data") << QByteArray(R"({"code":0})")
                                 << QStringLiteral(
                                        "登录失败: 服务器响应异常（HTTP 200），请稍后重试");
        QTest::newRow("user not an object")
            << QByteArray(
                   R"({"code":0,"data":{"access_token":"a","refresh_token":"r","token_type":"B","user":5}})")
            << QStringLiteral("登录失败: 服务器响应异常（HTTP 200），请稍后重试");
        // The HTML body merely mentions 502; the scripted status is 200, and that status is what
        // the expected message reports.
        QTest::newRow("body not json")
            << QByteArray("<html>502</html>")
            << QStringLiteral("登录失败: 服务器响应异常（HTTP 200），请稍后重试");
        // A byte-order mark before a valid envelope is no reason to refuse it.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + QByteArray(kLoginOk) << QString();
        // A code that is no whole number is no success; the server's message is said.
        QTest::newRow("code as text") << QByteArray(R"({"code":"E_LOCKED","message":"账号已锁定"})")
                                      << QStringLiteral("账号已锁定");
        // A fractional code carries no server message, so the expected text is the generic one
        // without the login prefix that the missing-data rows get.
        QTest::newRow("code as fraction")
            << QByteArray(R"({"code":0.5,"data":null})")
            << QStringLiteral("服务器响应异常（HTTP 200），请稍后重试");
        QTest::newRow("wrong password")
            << QByteArray(R"({"code":3003,"message":"密码错误"})") << QStringLiteral("密码错误");
        // With code 2002 and an empty message, the client substitutes its own fixed text rather
        // than showing the empty server message.
        QTest::newRow("expired, no message") << QByteArray(R"({"code":2002,"message":""})")
                                             << QStringLiteral("登录已过期，请重新登录");
    }
    // Scripts this row's body on the login path and logs in once. On success it checks that an
    // absent device and expiry come back as nullopt and that a null email_verified reads as false.
    void loginAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        test::ServiceFixture f;
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"),
                          answer(200, body));
        const SignInRequest signIn{
            QStringLiteral("player01"),
            QStringLiteral("pw"),
            {QStringLiteral("d"), QStringLiteral("n"), QStringLiteral("pc")}};
        const auto r = await(AuthApiService(f.api).login(signIn));
        if (failure.isEmpty()) {
            QVERIFY(r.isSuccess());
            QCOMPARE(r.value().device, std::nullopt);
            QCOMPARE(r.value().user.emailVerified, false);
            QCOMPARE(r.value().expiresAt, std::nullopt);
        } else {
            QVERIFY(r.isFailure());
            QCOMPARE(r.failure().message(), failure);
        }
    }

    // Checks that the login body holds exactly five keys, that the password goes out as its md5
    // digest rather than as plain text, and how an empty device id is sent.
    void loginSendsAllFiveKeys() {
        test::ServiceFixture f;
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"),
                          answer(200, kLoginOk));
        const SignInRequest signIn{
            QStringLiteral("player01"),
            QStringLiteral("密码 1"),
            {QString(), QStringLiteral("Windows电脑"), QStringLiteral("pc")}};
        await(AuthApiService(f.api).login(signIn));
        const QJsonObject body =
            sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"));
        QCOMPARE(body.size(), 5);
        QCOMPARE(body.value(QStringLiteral("password")).toString(),
                 crypto_utils::md5Hash(QStringLiteral("密码 1")));
        QVERIFY(
            body.value(QStringLiteral("device_id")).isNull());  // missing device value goes as null
    }

    // Makes three register calls in sequence. A null data object fails as a server failure. A data
    // object the client does not accept fails with the register prefix. The third call has no
    // scripted answer of its own, so the fixture's service handles it, and it succeeds.
    void registrationAnswers() {
        test::ServiceFixture f;
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"),
                          answer(200, R"({"code":0,"data":null})"));
        const NewAccount account{QStringLiteral("player01"), QStringLiteral("secret1")};
        QCOMPARE(await(AuthApiService(f.api).registerUser(account)).failure(),
                 ServerFailure(QStringLiteral("注册响应数据为空")));
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"),
                          answer(200, R"({"code":0,"data":{"user":{"id":"1"},"message":"ok"}})"));
        QVERIFY(await(AuthApiService(f.api).registerUser(account))
                    .failure()
                    .message()
                    .startsWith(QStringLiteral("注册失败: ")));
        QVERIFY(await(AuthApiService(f.api).registerUser(account)).isSuccess());
        const QJsonObject body =
            sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"));
        // QJsonObject::keys returns the keys in sorted order, so this checks that the register
        // body holds exactly the username and the password digest.
        QCOMPARE(body.keys(),
                 (QStringList{QStringLiteral("password"), QStringLiteral("username")}));
        QCOMPARE(body.value(QStringLiteral("password")).toString(),
                 crypto_utils::md5Hash(QStringLiteral("secret1")));
    }

    // The first two calls give neither an email nor a phone. Each must fail validation on the
    // client before any request is made, and the empty request log confirms that nothing was sent.
    void resetCalls() {
        test::ServiceFixture f;
        AuthApiService auth(f.api);
        const CaptchaAnswer captcha{QStringLiteral("c1"), QStringLiteral("1234")};
        const ResetCodeRequest nowhere{captcha, QString(), QString()};
        QCOMPARE(await(auth.sendResetCode(nowhere)).failure(),
                 ValidationFailure(QStringLiteral("请提供邮箱或手机号")));
        const PasswordReset noContact{QStringLiteral("1"), QString(), QString(),
                                      QStringLiteral("x")};
        QCOMPARE(await(auth.resetPassword(noContact)).failure(),
                 ValidationFailure(QStringLiteral("请提供邮箱或手机号")));
        QVERIFY(f.service->requests().isEmpty());

        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/reset-password"),
                          answer(200, R"({"code":0})"));
        // When both contacts are given, both are sent, and the new password travels as its md5
        // digest under new_password.
        const PasswordReset reset{QStringLiteral("123456"), QStringLiteral("a@b.cn"),
                                  QStringLiteral("13800138000"), QStringLiteral("new pass")};
        QVERIFY(await(auth.resetPassword(reset)).isSuccess());
        QJsonObject body =
            sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/reset-password"));
        QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("a@b.cn"));
        QCOMPARE(body.value(QStringLiteral("phone")).toString(), QStringLiteral("13800138000"));
        QCOMPARE(body.value(QStringLiteral("new_password")).toString(),
                 crypto_utils::md5Hash(QStringLiteral("new pass")));

        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/send-reset-code"),
                          answer(200, R"({"code":0})"));
        // Only the email is given, so the sorted key list shows that no phone key is sent; the
        // body holds the two captcha fields and the email.
        const ResetCodeRequest byMail{captcha, QStringLiteral("a@b.cn"), QString()};
        QVERIFY(await(auth.sendResetCode(byMail)).isSuccess());
        body = sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/auth/send-reset-code"));
        QCOMPARE(body.keys(), (QStringList{QStringLiteral("captcha_code"),
                                           QStringLiteral("captcha_id"), QStringLiteral("email")}));
    }

    // Registers and signs in so that these user calls go out with a token. Most answers come from
    // the fixture service's own handling; only bind-email is scripted.
    void userCalls() {
        test::ServiceFixture f;
        f.registerAccount(QStringLiteral("player01"), QStringLiteral("secret1"));
        f.signIn(QStringLiteral("player01"), QStringLiteral("secret1"));
        UserApiService user(f.api);
        // A real captcha round: phone code, wrong captcha.
        const CaptchaAnswer wrongCaptcha{QStringLiteral("nope"), QStringLiteral("0000")};
        // The captcha id "nope" was never issued by the service, so the service refuses it. The
        // recorded body still shows that the phone-code call sends scene "bind".
        QCOMPARE(await(user.sendPhoneCode(wrongCaptcha, QStringLiteral("13800138000"))).failure(),
                 ValidationFailure(QStringLiteral("图形验证码错误或已失效")));
        QCOMPARE(
            sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/send-phone-code"))
                .value(QStringLiteral("scene"))
                .toString(),
            QStringLiteral("bind"));
        f.service->script(QStringLiteral("POST"),
                          QStringLiteral("/api/v1/users/me/send-email-code"),
                          answer(200, R"({"code":0})"));
        const CaptchaAnswer captcha{QStringLiteral("c"), QStringLiteral("1")};
        QVERIFY(await(user.sendEmailCode(captcha, QStringLiteral("a@b.cn"))).isSuccess());
        // Unlike the phone-code call, the email-code call sends no scene key at all.
        QVERIFY(
            !sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/send-email-code"))
                 .contains(QStringLiteral("scene")));
        // The code 000000 was never issued for this phone, so the service refuses the binding and
        // the client reads the refusal as a validation failure.
        QCOMPARE(await(user.bindPhone(QStringLiteral("13800138000"), QStringLiteral("000000")))
                     .failure(),
                 ValidationFailure(QStringLiteral("验证码错误或已过期")));
        // unbindEmail sends the password as its md5 digest, and the service rejects the wrong one.
        QCOMPARE(await(user.unbindEmail(QStringLiteral("wrong"))).failure(),
                 ValidationFailure(QStringLiteral("密码错误")));
        QCOMPARE(
            sentBody(f, QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/unbind-email"))
                .value(QStringLiteral("password"))
                .toString(),
            crypto_utils::md5Hash(QStringLiteral("wrong")));
        // A 400 answer with code 3002 and the message "x" is expected to show the client's own
        // text for 3002 with the code appended; the server's "x" is not used.
        f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/bind-email"),
                          answer(400, R"({"code":3002,"message":"x"})"));
        QCOMPARE(await(user.bindEmail(QStringLiteral("a@b.cn"), QStringLiteral("1"))).failure(),
                 ServerFailure(QStringLiteral("用户已存在 (3002)")));
    }

    // A refused code sending shows the service's own words where the table has none of its own;
    // the table's texts stay where it has them.
    void sendCodeRefusals_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // With code 1001 and a non-empty message, the service's words are shown as they are, with
        // no code appended.
        QTest::newRow("1001 with a message")
            << QByteArray(R"({"code":1001,"message":"手机号格式不正确"})")
            << QStringLiteral("手机号格式不正确");
        // An empty message for 1001 falls back to the table text, and the code is appended in
        // parentheses.
        QTest::newRow("1001 without one")
            << QByteArray(R"({"code":1001,"message":""})") << QStringLiteral("参数错误 (1001)");
        QTest::newRow("a code in no table")
            << QByteArray(R"({"code":4999,"message":"该号码段暂不支持"})")
            << QStringLiteral("该号码段暂不支持");
        // 4301 has its own text in the table, so the server's non-empty English message is
        // discarded.
        QTest::newRow("the table's own words")
            << QByteArray(R"({"code":4301,"message":"captcha wrong"})")
            << QStringLiteral("图形验证码错误或已失效");
    }
    // Scripts the same body on both send-code paths and checks that the phone call and the email
    // call turn it into the same message. The phone number carries a country prefix here.
    void sendCodeRefusals() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        test::ServiceFixture f;
        f.registerAccount(QStringLiteral("player01"), QStringLiteral("secret1"));
        f.signIn(QStringLiteral("player01"), QStringLiteral("secret1"));
        UserApiService user(f.api);
        const CaptchaAnswer captcha{QStringLiteral("c"), QStringLiteral("1")};
        for (const QString& path : {QStringLiteral("/api/v1/users/me/send-phone-code"),
                                    QStringLiteral("/api/v1/users/me/send-email-code")})
            f.service->script(QStringLiteral("POST"), path, answer(200, body));
        QCOMPARE(await(user.sendPhoneCode(captcha, QStringLiteral("+8613800138000")))
                     .failure()
                     .message(),
                 message);
        QCOMPARE(await(user.sendEmailCode(captcha, QStringLiteral("a@b.cn"))).failure().message(),
                 message);
    }

    // Each row gives the HTTP status, the body, whether a body is sent at all, and the expected
    // failure kind and text. Every row expects a server failure.
    void captchaAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasBody");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("no body") << 200 << QByteArray() << false << FailureKind::Server
                                 << QStringLiteral("验证码接口返回数据为空");
        // A body of literal JSON null is reported with the same empty-data text as an answer with
        // no body.
        QTest::newRow("json null") << 200 << QByteArray("null") << true << FailureKind::Server
                                   << QStringLiteral("验证码接口返回数据为空");
        QTest::newRow("plain text") << 404 << QByteArray("Not Found") << true << FailureKind::Server
                                    << QStringLiteral("验证码接口暂未实现，请联系管理员");
        // For a well-formed JSON value that is not an object, the message names the JSON type:
        // "array" here, "number" in the next row.
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << true << FailureKind::Server
                               << QStringLiteral("验证码接口返回格式错误: array");
        QTest::newRow("number") << 200 << QByteArray("42") << true << FailureKind::Server
                                << QStringLiteral("验证码接口返回格式错误: number");
        // The status 429 does not appear in the expected text; the text is the envelope's message
        // with its code appended.
        QTest::newRow("error code")
            << 429 << QByteArray(R"({"code":4302,"message":"太频繁"})") << true
            << FailureKind::Server << QStringLiteral("太频繁 (4302)");
        QTest::newRow("no data") << 200 << QByteArray(R"({"code":0})") << true
                                 << FailureKind::Server
                                 << QStringLiteral(
                                        "获取验证码失败: 服务器响应异常（HTTP 200），请稍后重试");
        QTest::newRow("image missing")
            << 200 << QByteArray(R"({"code":0,"data":{"captcha_id":"c"}})") << true
            << FailureKind::Server << QStringLiteral("验证码数据不完整，接口可能未正确实现");
        QTest::newRow("id null") << 200
                                 << QByteArray(
                                        R"({"code":0,"data":{"captcha_id":null,"image":"x"}})")
                                 << true << FailureKind::Server
                                 << QStringLiteral("验证码数据不完整，接口可能未正确实现");
        // A numeric captcha_id counts as a malformed answer and gets the generic failure text,
        // whereas a missing image or a null id gets the incomplete-data text.
        QTest::newRow("id not text")
            << 200 << QByteArray(R"({"code":0,"data":{"captcha_id":5,"image":"x"}})") << true
            << FailureKind::Server
            << QStringLiteral("获取验证码失败: 服务器响应异常（HTTP 200），请稍后重试");
    }
    void captchaAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hasBody);
        QFETCH(FailureKind, kind);
        QFETCH(QString, text);
        test::ServiceFixture f;
        devservice::ScriptedAnswer a = answer(status, body, hasBody);
        // Bodies that start with neither a brace nor a bracket are served as text/plain. This
        // includes the "null" and "42" rows, which are still expected to be read as JSON values.
        if (!body.startsWith('{') && !body.startsWith('[')) a.contentType = "text/plain";
        f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), a);
        // Compares the whole Failure, both kind and text, against the row.
        QCOMPARE(await(CaptchaApiService(f.api).getCaptcha()).failure(), Failure(kind, text));
    }

    // The image carries the data-URL prefix twice and both copies must be stripped. Both
    // snake_case and camelCase expiry keys are present, and the expected value shows the camelCase
    // key wins.
    void captchaFieldsAndCleaning() {
        test::ServiceFixture f;
        f.service->script(
            QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"),
            answer(
                200,
                R"({"code":0,"data":{"captcha_id":"c1","image":"data:image/png;base64,data:image/png;base64,iVBOR",
                                          "expire_seconds":300,"expire_at":"snake","expireAt":"camel"}})"));
        const auto r = await(CaptchaApiService(f.api).getCaptcha());
        QVERIFY(r.isSuccess());
        // The expected CaptchaData holds the id, the cleaned image, the 300 expire seconds and the
        // camelCase expiry, in that order.
        QCOMPARE(r.value(), (CaptchaData{QStringLiteral("c1"), QStringLiteral("iVBOR"), 300,
                                         QStringLiteral("camel")}));
        QVERIFY(r.value().toString().startsWith(QStringLiteral("CaptchaData(captchaId: c1")));

        // The real service, with and without the prefix.
        devservice::Options prefixed = test::ServiceFixture::quietOptions();
        // A second fixture whose service sends its own captcha with a data prefix. After cleaning,
        // the image must still decode from base64 to bytes that begin with the PNG signature.
        prefixed.captchaDataPrefix = true;
        test::ServiceFixture g(prefixed);
        const auto real = await(CaptchaApiService(g.api).getCaptcha());
        QVERIFY(real.isSuccess());
        QVERIFY(QByteArray::fromBase64(real.value().image.toLatin1()).startsWith("\x89PNG"));
    }

    // Rows for cleanImage. PNG and JPEG prefixes are removed even when doubled, and an svg+xml
    // prefix is removed once. For GIF, only the first of two prefixes is removed.
    void imageCleaning_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << QStringLiteral("AAAA") << QStringLiteral("AAAA");
        QTest::newRow("png prefix")
            << QStringLiteral("data:image/png;base64,AAAA") << QStringLiteral("AAAA");
        QTest::newRow("jpeg twice")
            << QStringLiteral("data:image/jpeg;base64,data:image/jpeg;base64,AAAA")
            << QStringLiteral("AAAA");
        QTest::newRow("svg+xml") << QStringLiteral("data:image/svg+xml;base64,AAAA")
                                 << QStringLiteral("AAAA");
        QTest::newRow("gif twice keeps the second")
            << QStringLiteral("data:image/gif;base64,data:image/gif;base64,AAAA")
            << QStringLiteral("data:image/gif;base64,AAAA");
    }
    void imageCleaning() {
        QFETCH(QString, in);
        // QTEST compares the result with the current row's "out" column.
        QTEST(CaptchaApiService::cleanImage(in), "out");
    }
};

// Runs the test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAccountServices)
#include "tst_account_services.moc"
