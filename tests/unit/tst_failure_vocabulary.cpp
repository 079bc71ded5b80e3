// Result, the envelope reader and the tables that turn codes and transport errors into
// failures.

#include <QJsonDocument>
#include <QTest>

#include "models/api_response.h"
#include "result.h"
#include "services/api_error_handler.h"
#include "services/api_error_message.h"
#include "services/auth_api_service.h"
#include "services/user_api_service.h"

using namespace tarnwick;

// Registering the enums lets them serve as QTest column types and QFETCH targets.
Q_DECLARE_METATYPE(tarnwick::FailureKind)
Q_DECLARE_METATYPE(tarnwick::TransportErrorKind)

namespace {
// QJsonDocument::fromJson yields a null document on bad input, so this returns an empty object
// then.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(json).object();
}
}  // namespace

class TestFailureVocabulary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // fold takes the failure handler first and the success handler second, and returns whatever
    // the called one returns: 7 doubles to 14, and the failure yields its message.
    void resultFoldCallsExactlyOneHandler() {
        const auto ok = Result<int>::success(7);
        const auto bad = Result<int>::failure(ServerFailure(QStringLiteral("x")));
        QVERIFY(ok.isSuccess() && !ok.isFailure());
        QVERIFY(bad.isFailure() && !bad.isSuccess());
        QCOMPARE(ok.fold([](const Failure&) { return -1; }, [](int v) { return v * 2; }), 14);
        QCOMPARE(bad.fold([](const Failure& f) { return f.message(); },
                          [](int) { return QStringLiteral("value"); }),
                 QStringLiteral("x"));
    }

    // Result<void> has a success handler that takes no argument. QFAIL inside the lambda still
    // records a failure, although its return only leaves the lambda.
    void resultOfNothingFoldsWithoutValue() {
        int successCalls = 0;
        const auto ok = Result<void>::success();
        ok.fold([](const Failure&) { QFAIL("failure handler called"); }, [&] { ++successCalls; });
        QCOMPARE(successCalls, 1);
        const auto bad = Result<void>::failure(CacheFailure(QStringLiteral("disk")));
        QCOMPARE(bad.failure(), CacheFailure(QStringLiteral("disk")));
        QVERIFY(bad.isFailure());
    }

    void failureTextForm() {
        QCOMPARE(NotFoundFailure(QStringLiteral("用户不存在")).toString(),
                 QStringLiteral("NotFoundFailure(message: 用户不存在)"));
        // Failures compare by kind as well as message, so equal text alone does not make them
        // equal.
        QVERIFY(AuthFailure(QStringLiteral("a")) != ValidationFailure(QStringLiteral("a")));
    }

    // code can be a JSON integer or text holding a whole number, and a missing code reads as 0. A
    // bool, a fraction or non-numeric text becomes kUnreadableCode, which never counts as success.
    // The timestamp comes out as Unix seconds: 2024-01-02T03:04:05+08:00 is 2024-01-01T19:04:05Z,
    // which is 1704135845. A fractional or unparseable timestamp reads as 0. A null message reads
    // as empty.
    void envelopeReading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("timestamp");
        QTest::addColumn<bool>("success");

        QTest::newRow("integer code") << QByteArray(R"({"code":3001,"message":"m"})")
                                      << qint64(3001) << QStringLiteral("m") << qint64(0) << false;
        QTest::newRow("text zero") << QByteArray(R"({"code":"0","data":{"a":1}})") << qint64(0)
                                   << QString() << qint64(0) << true;
        QTest::newRow("numeric text")
            << QByteArray(R"({"code":"2002"})") << qint64(2002) << QString() << qint64(0) << false;
        // A code that is no whole number is never success.
        QTest::newRow("non-numeric text")
            << QByteArray(R"({"code":"oops"})") << ApiResponse::kUnreadableCode << QString()
            << qint64(0) << false;
        QTest::newRow("no code") << QByteArray(R"({"data":null})") << qint64(0) << QString()
                                 << qint64(0) << true;
        QTest::newRow("bool code") << QByteArray(R"({"code":true})") << ApiResponse::kUnreadableCode
                                   << QString() << qint64(0) << false;
        QTest::newRow("fraction code")
            << QByteArray(R"({"code":1.5})") << ApiResponse::kUnreadableCode << QString()
            << qint64(0) << false;
        QTest::newRow("null message") << QByteArray(R"({"code":0,"message":null})") << qint64(0)
                                      << QString() << qint64(0) << true;
        QTest::newRow("iso timestamp with zone")
            << QByteArray(R"({"timestamp":"2024-01-02T03:04:05+08:00"})") << qint64(0) << QString()
            << qint64(1704135845) << true;
        QTest::newRow("iso timestamp utc") << QByteArray(R"({"timestamp":"1970-01-01T00:01:40Z"})")
                                           << qint64(0) << QString() << qint64(100) << true;
        QTest::newRow("integer timestamp") << QByteArray(R"({"timestamp":1700000000})") << qint64(0)
                                           << QString() << qint64(1700000000) << true;
        QTest::newRow("fraction timestamp")
            << QByteArray(R"({"timestamp":1.5})") << qint64(0) << QString() << qint64(0) << true;
        QTest::newRow("unparseable timestamp") << QByteArray(R"({"timestamp":"yesterday"})")
                                               << qint64(0) << QString() << qint64(0) << true;
    }
    // QTEST compares a value with the column of that name in the current row.
    void envelopeReading() {
        QFETCH(QByteArray, json);
        const ApiResponse r = ApiResponse::fromJson(QJsonDocument::fromJson(json).object());
        QTEST(r.code, "code");
        QTEST(r.message, "message");
        QTEST(r.timestamp, "timestamp");
        QTEST(r.isSuccess(), "success");
    }

    // The data object and trace_id survive the read. When they are absent, data stays undefined
    // rather than null and traceId stays nullopt. Two reads of the same text compare equal and
    // differ from the read of an empty object.
    void envelopeKeepsDataAndTraceId() {
        const ApiResponse r = ApiResponse::fromJson(parse(
            R"({"code":0,"message":"ok","data":{"x":[1,2]},"trace_id":"t-1","timestamp":5})"));
        QCOMPARE(r.data.toObject().value(QStringLiteral("x")).toArray().size(), 2);
        QCOMPARE(r.traceId, std::optional<QString>(QStringLiteral("t-1")));
        QCOMPARE(
            r.toString(),
            QStringLiteral("ApiResponse<QJsonValue>(code: 0, message: ok, data: {\"x\":[1,2]}, "
                           "traceId: t-1, timestamp: 5)"));
        const ApiResponse absent = ApiResponse::fromJson(parse(R"({})"));
        QVERIFY(absent.data.isUndefined());
        QCOMPARE(absent.traceId, std::nullopt);
        QVERIFY(
            r ==
            ApiResponse::fromJson(parse(
                R"({"code":0,"message":"ok","data":{"x":[1,2]},"trace_id":"t-1","timestamp":5})")));
        QVERIFY(!(r == absent));
    }

    // A message or trace_id that is present but of the wrong JSON kind makes the read throw
    // JsonFormatError naming the key. A bad code instead falls back to kUnreadableCode, and a null
    // message is accepted.
    void envelopeRejectsWrongKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("numeric message")
            << QByteArray(R"({"message":5})") << QStringLiteral("message");
        QTest::newRow("object message")
            << QByteArray(R"({"message":{}})") << QStringLiteral("message");
        QTest::newRow("numeric trace")
            << QByteArray(R"({"trace_id":1})") << QStringLiteral("trace_id");
    }
    void envelopeRejectsWrongKinds() {
        QFETCH(QByteArray, json);
        QFETCH(QString, key);
        // Reaching QFAIL means the read returned normally instead of throwing.
        try {
            ApiResponse::fromJson(QJsonDocument::fromJson(json).object());
            QFAIL("read did not fail");
        } catch (const JsonFormatError& e) {
            QVERIFY2(e.message().contains(key), qPrintable(e.message()));
        }
    }

    // All three timeouts share one network text. 401 and 403 become Auth with a fixed text that
    // ignores the message. A 5xx status uses the server message when there is one, and otherwise
    // "请求失败 (status)", as in 502. Cancelled and refused connections get fixed texts. A certificate
    // error or an unknown kind appends the transport message after "网络错误: ".
    void transportErrors_data() {
        QTest::addColumn<TransportErrorKind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<FailureKind>("failureKind");
        QTest::addColumn<QString>("text");
        using K = TransportErrorKind;
        const QString none;
        QTest::newRow("connect timeout") << K::ConnectionTimeout << 0 << none
                                         << FailureKind::Network << QStringLiteral("网络连接超时");
        QTest::newRow("send timeout") << K::SendTimeout << 0 << none << FailureKind::Network
                                      << QStringLiteral("网络连接超时");
        QTest::newRow("receive timeout") << K::ReceiveTimeout << 0 << none << FailureKind::Network
                                         << QStringLiteral("网络连接超时");
        QTest::newRow("401") << K::BadResponse << 401 << QStringLiteral("x") << FailureKind::Auth
                             << QStringLiteral("未授权，请重新登录");
        QTest::newRow("403") << K::BadResponse << 403 << none << FailureKind::Auth
                             << QStringLiteral("未授权，请重新登录");
        QTest::newRow("500 with message") << K::BadResponse << 500 << QStringLiteral("boom")
                                          << FailureKind::Server << QStringLiteral("boom");
        QTest::newRow("502 without message") << K::BadResponse << 502 << none << FailureKind::Server
                                             << QStringLiteral("请求失败 (502)");
        QTest::newRow("cancelled")
            << K::Cancelled << 0 << none << FailureKind::Network << QStringLiteral("请求已取消");
        QTest::newRow("refused") << K::ConnectionError << 0 << QStringLiteral("refused")
                                 << FailureKind::Network << QStringLiteral("网络连接失败");
        QTest::newRow("certificate")
            << K::BadCertificate << 0 << QStringLiteral("bad cert") << FailureKind::Network
            << QStringLiteral("网络错误: bad cert");
        QTest::newRow("unknown") << K::Unknown << 0 << QStringLiteral("??") << FailureKind::Network
                                 << QStringLiteral("网络错误: ??");
    }
    void transportErrors() {
        QFETCH(TransportErrorKind, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(FailureKind, failureKind);
        QFETCH(QString, text);
        // A status of 0 in a row stands for no HTTP status and is passed as nullopt.
        const TransportError error(kind, message,
                                   status ? std::optional<int>(status) : std::nullopt);
        QCOMPARE(ApiErrorHandler::handleTransportError(error), Failure(failureKind, text));
    }

    // The common table keeps the server message. For 2003 an empty message stays empty, with no
    // fixed text filled in. Codes in the row without their own entry get the message followed by "
    // (code)", as in 4001.
    void commonCodes_data() {
        codeColumns();
        row("2001", 2001, "未登录", FailureKind::Auth, "未登录");
        row("2003", 2003, "", FailureKind::Auth, "");
        row("4001", 4001, "辅助不存在", FailureKind::Server, "辅助不存在 (4001)");
        row("2004", 2004, "禁止", FailureKind::Server, "禁止 (2004)");
    }
    void commonCodes() { checkCode(&convertCommonErrorCode); }

    // The auth converter fills in a fixed text only when the message is empty, and otherwise keeps
    // the server's text (1003, 3003, 9001). Unlike the common table, its 2004 has no code suffix.
    // An unlisted 4101 gets the same fallback text as getMessage.
    void authCodes_data() {
        codeColumns();
        row("1001 empty", 1001, "", FailureKind::Validation, "参数错误");
        row("1003 message", 1003, "缺字段", FailureKind::Validation, "缺字段");
        row("2002 empty", 2002, "", FailureKind::Auth, "登录已过期，请重新登录");
        row("3001", 3001, "", FailureKind::Auth, "用户不存在");
        row("3002", 3002, "", FailureKind::Validation, "用户已存在");
        row("3003 message kept", 3003, "账号或密码错误", FailureKind::Auth, "账号或密码错误");
        row("2004", 2004, "", FailureKind::Server, "禁止访问");
        row("4101", 4101, "", FailureKind::Server, "未知错误");
        row("9001", 9001, "内部", FailureKind::Server, "内部");
    }
    void authCodes() { checkCode(&AuthApiService::convertToFailure); }

    // The user converter ignores the server message for many codes (2001, 3001, 3003, 4101), and
    // its kinds differ from auth: 3001 is NotFound and 3003 is Validation. 9001 to 9003 keep a
    // non-empty message. Every code from 42900 to 42999 is Validation, while 43000, just past that
    // range, falls to the unknown text with its code, like 1234.
    void userCodes_data() {
        codeColumns();
        row("2001", 2001, "ignored", FailureKind::Auth, "未授权，请先登录");
        row("2002", 2002, "", FailureKind::Auth, "登录已过期，请重新登录");
        row("3001", 3001, "x", FailureKind::NotFound, "用户不存在");
        row("3003 message ignored", 3003, "账号或密码错误", FailureKind::Validation, "密码错误");
        row("3002", 3002, "x", FailureKind::Server, "用户已存在 (3002)");
        row("4101", 4101, "x", FailureKind::Validation, "验证码错误或已过期");
        row("4102", 4102, "", FailureKind::Validation, "该手机号已被其他账号绑定");
        row("4103", 4103, "", FailureKind::Validation, "该邮箱已被其他账号绑定");
        row("4201", 4201, "", FailureKind::Validation, "发送频率过高，请稍后再试");
        row("4301", 4301, "", FailureKind::Validation, "图形验证码错误或已失效");
        row("4302", 4302, "", FailureKind::Validation, "请求过于频繁，请稍后再试");
        row("4303", 4303, "", FailureKind::Validation, "该手机号发送过于频繁，请稍后再试");
        row("4304", 4304, "", FailureKind::Validation, "该手机号今日发送次数已达上限");
        row("9001 empty", 9001, "", FailureKind::Server, "服务端内部错误，请稍后再试");
        row("9001 message", 9001, "崩了", FailureKind::Server, "崩了");
        row("9002 empty", 9002, "", FailureKind::Server, "数据库错误，请联系管理员");
        row("9003 empty", 9003, "", FailureKind::Server, "服务暂时不可用，请稍后再试");
        row("42900 message", 42900, "慢点", FailureKind::Validation, "慢点");
        row("42999 empty", 42999, "", FailureKind::Validation, "请求过于频繁，请稍后再试");
        row("43000", 43000, "", FailureKind::Server, "未知错误 (43000)");
        row("4001", 4001, "x", FailureKind::Server, "辅助不存在 (4001)");
        row("unknown", 1234, "x", FailureKind::Server, "未知错误 (1234)");
    }
    void userCodes() { checkCode(&UserApiService::convertToFailure); }

    // Codes without an entry, such as 4101 and -1, map to the same unknown-error text. addRow
    // names each row after its code.
    void fixedTexts_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("text");
        const std::pair<qint64, const char*> table[] = {{0, "成功"},
                                                        {1001, "参数错误"},
                                                        {1002, "格式错误"},
                                                        {1003, "缺少必填参数"},
                                                        {2001, "未授权，请先登录"},
                                                        {2002, "登录已过期，请重新登录"},
                                                        {2003, "登录无效"},
                                                        {2004, "禁止访问"},
                                                        {3001, "用户不存在"},
                                                        {3002, "用户已存在"},
                                                        {3003, "密码错误"},
                                                        {4001, "辅助不存在"},
                                                        {4002, "版本不存在"},
                                                        {4003, "下载失败"},
                                                        {9001, "服务器内部错误"},
                                                        {9002, "数据库错误"},
                                                        {9003, "服务不可用"},
                                                        {4101, "未知错误"},
                                                        {-1, "未知错误"}};
        for (const auto& [code, text] : table)
            QTest::addRow("%lld", static_cast<long long>(code)) << code << QString::fromUtf8(text);
    }
    void fixedTexts() {
        QFETCH(qint64, code);
        QTEST(ApiErrorMessage::getMessage(code), "text");
    }

private:
    // These are the four columns shared by the three code tables, declared in the order that row()
    // streams its values.
    static void codeColumns() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<QString>("text");
    }
    // The literals are UTF-8, so they are decoded explicitly to keep the Chinese texts intact.
    static void row(const char* name, qint64 code, const char* message, FailureKind kind,
                    const char* text) {
        QTest::newRow(name) << code << QString::fromUtf8(message) << kind
                            << QString::fromUtf8(text);
    }
    // QFETCH works in this helper because it reads the row of the test function that is running.
    // Comparing with Failure(kind, text) checks the kind and the message together.
    static void checkCode(Failure (*convert)(qint64, const QString&)) {
        QFETCH(qint64, code);
        QFETCH(QString, message);
        QFETCH(FailureKind, kind);
        QFETCH(QString, text);
        QCOMPARE(convert(code, message), Failure(kind, text));
    }
};

// There is no GUI application here; QCoreApplication is enough for these pure functions.
QTEST_GUILESS_MAIN(TestFailureVocabulary)
#include "tst_failure_vocabulary.moc"
