// Every service call of the client against every way a broken service can answer: each row
// checks the words the user reads, and that nothing else changed — the stored tokens (except
// where a refused sign-in must clear them), the events raised, the files on disk.

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "service_fixture.h"
#include "services/assistant_api_service.h"
#include "services/auth_api_service.h"
#include "services/captcha_api_service.h"
#include "services/client_api_service.h"
#include "services/user_api_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {

// What a call ended with: the failure's text, or nothing for a success.
using Outcome = std::optional<QString>;
using Run = std::function<QCoro::Task<Outcome>(std::shared_ptr<ApiClient>)>;

// Keeps the service object alive for as long as its call runs.
template <class Service, class Op>
QCoro::Task<Outcome> outcomeOf(std::shared_ptr<ApiClient> api, Op op) {
    // The service is built inside the coroutine, so it lives in the coroutine frame until the
    // awaited call has finished, even though the caller keeps only the Run.
    Service service(std::move(api));
    const auto r = co_await op(service);
    // A failure becomes its message text, so rows compare only the words the user would read.
    if (r.isFailure()) co_return r.failure().message();
    co_return std::nullopt;
}

// Wraps one service operation as a Run. The op is copied into the returned lambda, and each
// invocation builds a fresh service around the client it is given, so one Call can be sent through
// different clients.
template <class Service, class Op>
Run run(Op op) {
    return [op](std::shared_ptr<ApiClient> api) { return outcomeOf<Service>(std::move(api), op); };
}

// Chooses which error-text rule codeText applies to the service's numeric codes.
enum class Mapping { Auth, User, Common };

// One row of the call table: how to send the call, where the scripted fault must be placed (method
// and path), and what its failures should read.
struct Call {
    QString name;
    QString method;
    QString path;
    QString prefix;  // of unexpected errors
    Mapping mapping;
    bool renews;    // codes 2001–2003 renew the sign-in and send the call again
    bool hasValue;  // false: "data" is ignored
    Run run;
};

// The same captcha answer is reused by every call that needs one, so those calls differ only in
// their own arguments.
const CaptchaAnswer kCaptcha{QStringLiteral("c-1"), QStringLiteral("AB12")};

// The list is rebuilt on each call, and the test rows store only an index into it. The order here
// must therefore be the same every time, or a row would run a different call than its tag names.
QList<Call> calls() {
    // The prefixes are Chinese text, so they are written as UTF-16 literals and converted here.
    const auto s = [](const char16_t* text) { return QString::fromUtf16(text); };
    using A = AuthApiService;
    using U = UserApiService;
    using C = AssistantApiService;
    using K = ClientApiService;
    return {
        {s(u"login"), s(u"POST"), s(u"/api/v1/auth/login"), s(u"登录失败: "), Mapping::Auth, false,
         true, run<A>([](A& a) {
             return a.login({QStringLiteral("player01"), QStringLiteral("secret1"), {}});
         })},
        {s(u"register"), s(u"POST"), s(u"/api/v1/auth/register"), s(u"注册失败: "), Mapping::Auth,
         false, true, run<A>([](A& a) {
             return a.registerUser({QStringLiteral("player02"), QStringLiteral("secret2")});
         })},
        {s(u"logout"), s(u"POST"), s(u"/api/v1/auth/logout"), s(u"登出失败: "), Mapping::Auth, true,
         false, run<A>([](A& a) { return a.logout(); })},
        {s(u"me"), s(u"GET"), s(u"/api/v1/auth/me"), s(u"获取用户信息失败: "), Mapping::Auth, true,
         true, run<A>([](A& a) { return a.getCurrentUser(); })},
        {s(u"send reset code"), s(u"POST"), s(u"/api/v1/auth/send-reset-code"),
         s(u"发送重置验证码失败: "), Mapping::Auth, false, false, run<A>([](A& a) {
             return a.sendResetCode({kCaptcha, QStringLiteral("a@b.cn"), {}});
         })},
        {s(u"reset password"), s(u"POST"), s(u"/api/v1/auth/reset-password"), s(u"重置密码失败: "),
         Mapping::Auth, false, false, run<A>([](A& a) {
             return a.resetPassword({QStringLiteral("123456"),
                                     {},
                                     QStringLiteral("13800138000"),
                                     QStringLiteral("n1")});
         })},
        {s(u"captcha"), s(u"GET"), s(u"/api/v1/captcha"), s(u"获取验证码失败: "), Mapping::Common,
         false, true, run<CaptchaApiService>([](CaptchaApiService& c) { return c.getCaptcha(); })},
        {s(u"send phone code"), s(u"POST"), s(u"/api/v1/users/me/send-phone-code"),
         s(u"发送手机验证码失败: "), Mapping::User, true, false,
         run<U>([](U& u) { return u.sendPhoneCode(kCaptcha, QStringLiteral("13800138000")); })},
        {s(u"send email code"), s(u"POST"), s(u"/api/v1/users/me/send-email-code"),
         s(u"发送邮箱验证码失败: "), Mapping::User, true, false,
         run<U>([](U& u) { return u.sendEmailCode(kCaptcha, QStringLiteral("a@b.cn")); })},
        {s(u"bind phone"), s(u"POST"), s(u"/api/v1/users/me/bind-phone"), s(u"绑定手机号失败: "),
         Mapping::User, true, false, run<U>([](U& u) {
             return u.bindPhone(QStringLiteral("13800138000"), QStringLiteral("123456"));
         })},
        {s(u"bind email"), s(u"POST"), s(u"/api/v1/users/me/bind-email"), s(u"绑定邮箱失败: "),
         Mapping::User, true, false, run<U>([](U& u) {
             return u.bindEmail(QStringLiteral("a@b.cn"), QStringLiteral("123456"));
         })},
        {s(u"unbind email"), s(u"POST"), s(u"/api/v1/users/me/unbind-email"), s(u"解绑邮箱失败: "),
         Mapping::User, true, false,
         run<U>([](U& u) { return u.unbindEmail(QStringLiteral("secret1")); })},
        {s(u"add to library"), s(u"POST"), s(u"/api/v1/users/me/assistants"),
         s(u"添加到我的辅助失败: "), Mapping::User, true, false, run<U>([](U& u) {
             return u.addToMyAssistants(QStringLiteral("1001"), QStringLiteral("1"));
         })},
        {s(u"library"), s(u"GET"), s(u"/api/v1/users/me/assistants"), s(u"获取我的辅助失败: "),
         Mapping::User, true, true, run<U>([](U& u) { return u.getMyAssistants(1); })},
        {s(u"remove from library"), s(u"DELETE"), s(u"/api/v1/users/me/assistants/1001"),
         s(u"从我的辅助移除失败: "), Mapping::User, true, false,
         run<U>([](U& u) { return u.removeFromMyAssistants(QStringLiteral("1001")); })},
        {s(u"catalog"), s(u"GET"), s(u"/api/v1/assistants"), s(u"获取辅助列表失败: "),
         Mapping::Common, true, true, run<C>([](C& c) { return c.getAssistantList(1); })},
        {s(u"detail"), s(u"GET"), s(u"/api/v1/assistants/1001"), s(u"获取辅助详情失败: "),
         Mapping::Common, true, true,
         run<C>([](C& c) { return c.getAssistantDetail(QStringLiteral("1001")); })},
        {s(u"tags"), s(u"GET"), s(u"/api/v1/assistants/tags"), s(u"获取标签列表失败: "),
         Mapping::Common, true, true, run<C>([](C& c) { return c.getTags(); })},
        {s(u"download address"), s(u"GET"), s(u"/api/v1/assistants/1001/download"),
         s(u"获取下载地址失败: "), Mapping::Common, true, true,
         run<C>([](C& c) { return c.getDownloadUrl(QStringLiteral("1001")); })},
        // The two start-up checks go with the token when it is valid, but never renew it.
        {s(u"system config"), s(u"GET"), s(u"/api/v1/client/system-config"),
         s(u"获取系统配置失败: "), Mapping::Common, false, true,
         run<K>([](K& k) { return k.getSystemConfig(); })},
        {s(u"check update"), s(u"GET"), s(u"/api/v1/client/check-update"), s(u"检查版本失败: "),
         Mapping::Common, false, true,
         run<K>([](K& k) { return k.checkVersion(QStringLiteral("1.0.0"), 1); })},
    };
}

// Each value is one way the service can misbehave. A value gets test rows only if it is also
// listed in kFaults.
enum class Fault {
    Refused,
    NeverAnswered,
    ResetBeforeHeaders,
    CutMidBody,
    TruncatedJson,
    Html500,
    Empty503,
    WrongKinds,
    DataNull,
    TopLevelArray,
    Oversized,
    Code1001,
    Code2001,
    Code2002,
    Code2003,
    Code9999,
};

struct FaultCase {
    Fault fault;
    const char* name;
};

// Gives each fault a readable name that becomes part of the data tags.
const FaultCase kFaults[] = {
    {Fault::Refused, "connection refused"},
    {Fault::NeverAnswered, "never answered"},
    {Fault::ResetBeforeHeaders, "reset before the headers"},
    {Fault::CutMidBody, "cut mid-body"},
    {Fault::TruncatedJson, "truncated JSON"},
    {Fault::Html500, "HTML 500"},
    {Fault::Empty503, "503 empty"},
    {Fault::WrongKinds, "wrong kinds"},
    {Fault::DataNull, "data null"},
    {Fault::TopLevelArray, "top-level array"},
    {Fault::Oversized, "oversized body"},
    {Fault::Code1001, "code 1001"},
    {Fault::Code2001, "code 2001"},
    {Fault::Code2002, "code 2002"},
    {Fault::Code2003, "code 2003"},
    {Fault::Code9999, "code 9999"},
};

// The message put into every coded answer. codeText decides where it must come back in the shown
// text.
const QString kServiceWords = QStringLiteral("服务端的说明");

// Only the five code faults carry a number. Callers dereference the result only in branches
// reached by those faults.
std::optional<qint64> codeOf(Fault f) {
    switch (f) {
        case Fault::Code1001:
            return 1001;
        case Fault::Code2001:
            return 2001;
        case Fault::Code2002:
            return 2002;
        case Fault::Code2003:
            return 2003;
        case Fault::Code9999:
            return 9999;
        default:
            return std::nullopt;
    }
}

// Every key the client reads from any answer, each of a kind it does not expect.
QByteArray wrongKinds() {
    // Three wrong kinds are used: a string where one is expected, a number, and an empty array.
    const QJsonValue text(QStringLiteral("none")), number(7), list(QJsonArray{});
    QJsonObject data;
    // Keys the client reads as text are given a number instead.
    for (const char* key : {"access_token", "refresh_token", "token_type", "username", "email",
                            "phone", "name", "download_url", "file_md5", "file_name",
                            "latest_version", "release_notes", "captcha_id", "image"})
        data.insert(QLatin1StringView(key), number);
    // Numeric and boolean keys are given text.
    for (const char* key : {"total", "page", "page_size", "file_size", "version_code",
                            "download_size", "has_update", "is_force_update", "expire_seconds"})
        data.insert(QLatin1StringView(key), text);
    // List keys are given text as well, not an array.
    for (const char* key : {"items", "list", "tags", "configs"})
        data.insert(QLatin1StringView(key), text);
    // Keys holding an object or an identifier are given an empty array.
    for (const char* key : {"user", "id", "user_id", "expires_at"})
        data.insert(QLatin1StringView(key), list);
    // Code 0 makes the envelope look like a success, so the client has to parse "data" and meet
    // the wrong kinds there.
    const QJsonObject envelope{{QStringLiteral("code"), 0},
                               {QStringLiteral("message"), QStringLiteral("ok")},
                               {QStringLiteral("data"), data}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// A success envelope long enough to be cut in the middle.
QByteArray longEnvelope() {
    // With a 4000-character padding string, cutting at half the body lands inside the padding
    // rather than near a brace.
    const QJsonObject envelope{
        {QStringLiteral("code"), 0},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("padding"), QString(4000, QLatin1Char('x'))}}}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Refused leaves the answer at its defaults. That answer is never scripted, because the Refused
// row's client points at a closed port.
devservice::ScriptedAnswer answerFor(Fault f) {
    devservice::ScriptedAnswer a;
    switch (f) {
        case Fault::Refused:
            break;
        case Fault::NeverAnswered:
            a.neverAnswer = true;
            break;
        case Fault::ResetBeforeHeaders:
            a.resetBeforeHeaders = true;
            break;
        case Fault::CutMidBody:
            a.body = longEnvelope();
            // The body is about 4030 bytes, so the connection drops after roughly 2015 bytes, in
            // the middle of the padding.
            a.dropAfterBytes = a.body.size() / 2;
            break;
        case Fault::TruncatedJson:
            // Keys are written in sorted order, so the 60 bytes are
            // `{"code":0,"data":{"padding":"` followed by x's, which is a string that never
            // closes.
            a.body = longEnvelope().left(60);
            break;
        case Fault::Html500:
            a.status = 500;
            a.body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
            a.contentType = "text/html";
            break;
        case Fault::Empty503:
            a.status = 503;
            // Without a body, the client has nothing at all to parse, not even an empty one.
            a.hasBody = false;
            break;
        case Fault::WrongKinds:
            a.body = wrongKinds();
            break;
        case Fault::DataNull:
            a.body = R"({"code":0,"message":"","data":null})";
            break;
        case Fault::TopLevelArray:
            a.body = R"([{"code":0,"data":{}}])";
            break;
        case Fault::Oversized:
            // 64 MiB is well above the 4 MiB limit that expected() gives as the shown text.
            a.generatedBytes = qint64(64) << 20;
            break;
        default:
            // Every code fault gives an envelope such as
            // {"code":2002,"message":"服务端的说明","data":null}.
            a.body = QStringLiteral(R"({"code":%1,"message":"%2","data":null})")
                         .arg(*codeOf(f))
                         .arg(kServiceWords)
                         .toUtf8();
            break;
    }
    return a;
}

// For example, login with an HTML 500 gives "登录失败: 服务器响应异常（HTTP 500），请稍后重试".
QString malformed(const Call& c, int status) {
    return c.prefix + QStringLiteral("服务器响应异常（HTTP %1），请稍后重试").arg(status);
}

// The words a code gives through the call's mapping, the service's message being kServiceWords.
QString codeText(const Call& c, qint64 code) {
    // For example, code 9999 gives kServiceWords under Auth, "未知错误 (9999)" under User (unless the
    // call sends a code), and "服务端的说明 (9999)" under Common.
    switch (c.mapping) {
        case Mapping::Auth:  // the service's message whenever it has one
            return kServiceWords;
        case Mapping::User:  // the fixed texts; the message is not used for these codes
            if (code >= 2001 && code <= 2003)
                return code == 2001   ? QStringLiteral("未授权，请先登录")
                       : code == 2002 ? QStringLiteral("登录已过期，请重新登录")
                                      : QStringLiteral("登录无效");
            // Sending a code shows the service's own words where the table has none of its own.
            if (c.name.startsWith(QLatin1String("send ")) &&
                c.name.endsWith(QLatin1String(" code")))
                return kServiceWords;
            // Only 1001 and 9999 reach this point, so anything but 1001 is the 9999 text.
            return code == 1001 ? QStringLiteral("参数错误 (1001)")
                                : QStringLiteral("未知错误 (9999)");
        // Under Common, the sign-in codes show the message alone, while other codes add the number
        // in parentheses.
        case Mapping::Common:
            if (code >= 2001 && code <= 2003) return kServiceWords;
            return kServiceWords + QStringLiteral(" (%1)").arg(code);
    }
    return {};
}

// The outcome a row must see for one call meeting one fault.
struct Expected {
    Outcome shown;               // nothing: the call succeeds
    bool tokensCleared = false;  // the sign-in ends, with one "refresh_failed"
};

// The captcha and download-address calls give their own texts for several faults, so they are
// checked by name before the shared rules apply.
Expected expected(const Call& c, Fault f) {
    const bool captcha = c.name == QLatin1String("captcha");
    const bool download = c.name == QLatin1String("download address");
    switch (f) {
        case Fault::Refused:
        case Fault::ResetBeforeHeaders:
        case Fault::CutMidBody:
            // All three of these faults cut the exchange, and all three show the same network
            // failure text.
            return {QStringLiteral("网络连接失败")};
        case Fault::NeverAnswered:
            return {QStringLiteral("网络连接超时")};
        case Fault::Oversized:
            return {QStringLiteral("服务器响应过大（超过 4 MiB）")};
        case Fault::TruncatedJson:
        case Fault::Html500: {
            // The truncated body is expected to report status 200, because answerFor sets no
            // status for it.
            const int status = f == Fault::Html500 ? 500 : 200;
            if (captcha) return {QStringLiteral("验证码接口暂未实现，请联系管理员")};
            return {malformed(c, status)};
        }
        case Fault::Empty503:
            if (captcha) return {QStringLiteral("验证码接口返回数据为空")};
            if (download) return {QStringLiteral("服务器返回空数据")};
            return {malformed(c, 503)};
        case Fault::TopLevelArray:
            if (captcha) return {QStringLiteral("验证码接口返回格式错误: array")};
            if (download) return {QStringLiteral("服务器返回了无法解析的数据格式: array")};
            return {malformed(c, 200)};
        case Fault::WrongKinds:
            // Calls without a value ignore "data", so wrong kinds in it leave them succeeding.
            return {c.hasValue ? Outcome(malformed(c, 200)) : std::nullopt};
        case Fault::DataNull:
            if (c.name == QLatin1String("register")) return {QStringLiteral("注册响应数据为空")};
            // A null tag list is read as having no tags, so this call succeeds.
            if (c.name == QLatin1String("tags")) return {std::nullopt};  // no tags yet
            return {c.hasValue ? Outcome(malformed(c, 200)) : std::nullopt};
        default: {
            const qint64 code = *codeOf(f);
            // A protected call refused twice for its sign-in: renewed once, then signed out.
            if (c.renews && code >= 2001 && code <= 2003)
                return {QStringLiteral("未授权，请重新登录"), true};
            // Calls that do not renew, and codes 1001 and 9999, fall through to the mapping's
            // text.
            return {codeText(c, code)};
        }
    }
}

// Every file under `root`.
QStringList filesUnder(const QString& root) {
    QStringList out;
    // Hidden and system files in every subfolder are included, so an empty list means nothing at
    // all was written under the root.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    return out;
}

// A port nobody listens on.
int closedPort() {
    // The probe takes a free port from the system and closes when it goes out of scope on return,
    // which leaves that port with no listener. If listening fails, port 1 is used instead.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) return 1;
    return probe.serverPort();
}

}  // namespace

// Needed so Fault can be a column type for addColumn and QFETCH.
Q_DECLARE_METATYPE(Fault)

class TestFaultTable : public QObject {
    Q_OBJECT

    QTemporaryDir _home;
    // Created only in initTestCase, after the environment variables point into _home, and reset in
    // cleanupTestCase.
    std::unique_ptr<test::ServiceFixture> _f;

    // Leftover scripted faults are removed first, so the sign-in itself cannot meet one.
    void signIn() {
        _f->service->clearScripts();
        _f->signIn(QStringLiteral("player01"), QStringLiteral("secret1"));
    }

    // The client to send a row's call through: the service's, or one that finds nobody there.
    std::shared_ptr<ApiClient> clientFor(Fault fault) {
        HttpClientOptions options;
        if (fault == Fault::Refused) {
            // A new client aimed at a closed port, so nothing needs scripting and the service sees
            // no request.
            options.baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        } else if (fault == Fault::NeverAnswered) {
            // The silent service holds the request until a phase's time-out (which phase depends
            // on how far the request got), and every one of them ends the row the same way:
            // short ones keep it short. Every other row has the client's own time-outs, which a
            // busy machine (Wine above all) needs for an ordinary answer.
            options.baseUrl = QUrl(_f->service->baseUrl());
#ifdef Q_OS_WIN
            const std::chrono::milliseconds silence(4000);
#else
            const std::chrono::milliseconds silence(1500);
#endif
            // All three phases share one short limit, so the silent service ends the row within
            // the same bound whichever phase it stalls.
            options.connectTimeout = options.sendTimeout = options.receiveTimeout = silence;
        } else {
            // Every other fault goes through the fixture's own client.
            return _f->api;
        }
        // The new client shares the fixture's bus and token store, so the later token and event
        // checks still see what it did.
        return std::make_shared<ApiClient>(_f->bus, _f->tokens, options);
    }

private Q_SLOTS:
    void initTestCase() {
        // Whatever the client would write lands under one folder the rows look at.
        QVERIFY(_home.isValid());
        QStringList names{QStringLiteral("HOME"), QStringLiteral("XDG_DATA_HOME"),
                          QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_CACHE_HOME"),
                          QStringLiteral("XDG_STATE_HOME")};
        // Whatever temporary-folder variables test support names are redirected too.
        names += test::temporaryFolderVariables();
        for (const QString& name : names) {
            const QString folder = _home.filePath(name);
            QVERIFY(QDir().mkpath(folder));
            // Each variable is set to its own subfolder of _home, written with native separators
            // in the local 8-bit encoding.
            qputenv(name.toLatin1().constData(), QDir::toNativeSeparators(folder).toLocal8Bit());
        }
        // The fixture is created only after the variables are set, so any paths it reads from the
        // environment point under _home.
        _f = std::make_unique<test::ServiceFixture>(test::ServiceFixture::quietOptions());
        _f->registerAccount(QStringLiteral("player01"), QStringLiteral("secret1"));
        signIn();
    }
    void cleanupTestCase() {
        _f.reset();
    }

    // 21 calls times 16 faults gives 336 rows.
    void everyCallEveryFault_data() {
        QTest::addColumn<int>("call");
        QTest::addColumn<Fault>("fault");
        const QList<Call> all = calls();
        for (int i = 0; i < all.size(); ++i)
            for (const FaultCase& f : kFaults)
                QTest::addRow("%s, %s", qPrintable(all[i].name), f.name) << i << f.fault;
    }
    void everyCallEveryFault() {
        QFETCH(int, call);
        QFETCH(Fault, fault);
        const Call c = calls().at(call);
        const Expected want = expected(c, fault);

        // A previous row may have ended the sign-in on purpose, so a fresh one is made before the
        // baseline is read.
        if (!await(_f->tokens->getAccessToken())) signIn();
        const auto access = await(_f->tokens->getAccessToken());
        const auto refresh = await(_f->tokens->getRefreshToken());
        // These two tokens are the baseline that every row which keeps its sign-in compares
        // against at the end.
        QVERIFY(access && refresh);
        // Scripts, recorded requests and events are cleared so that only this row's traffic is
        // checked.
        _f->service->clearScripts();
        _f->service->clearRequests();
        _f->events.clear();

        const std::shared_ptr<ApiClient> api = clientFor(fault);
        // The fault stays for the whole row: a request sent again meets it too.
        if (fault != Fault::Refused)
            for (int i = 0; i < 4; ++i) _f->service->script(c.method, c.path, answerFor(fault));

        // Maps success to "(success)", so a mismatch prints readable text on both sides.
        const auto words = [](const Outcome& o) { return o.value_or(QStringLiteral("(success)")); };
        QCOMPARE(words(await(c.run(api))), words(want.shown));

        // The Refused row never reaches the service, so only the other rows must have sent the
        // call there.
        if (fault != Fault::Refused)
            QVERIFY2(!_f->service->requestsTo(c.method, c.path).isEmpty(), "the call went nowhere");
        // Rows that end the sign-in must leave no tokens and exactly one event. Every other row
        // must leave both tokens unchanged and raise no event.
        if (want.tokensCleared) {
            QCOMPARE(await(_f->tokens->getAccessToken()), std::nullopt);
            QCOMPARE(await(_f->tokens->getRefreshToken()), std::nullopt);
            QCOMPARE(_f->events, QStringList{QStringLiteral("refresh_failed")});
        } else {
            QCOMPARE(await(_f->tokens->getAccessToken()), access);
            QCOMPARE(await(_f->tokens->getRefreshToken()), refresh);
            QCOMPARE(_f->events, QStringList());
        }
        // No fault may leave a file anywhere under the redirected folders.
        QCOMPARE(filesUnder(_home.path()), QStringList());
    }

    // The renewal of an expired access token meets the fault. Only a renewal that could not
    // reach the service keeps the sign-in; every other failed renewal ends it.
    void renewalEveryFault_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("keepsSignIn");
        for (const FaultCase& f : kFaults) {
            // Only the faults that cut the connection count as unreachable. A timeout or a bad
            // answer ends the sign-in.
            const bool unreachable = f.fault == Fault::Refused ||
                                     f.fault == Fault::ResetBeforeHeaders ||
                                     f.fault == Fault::CutMidBody;
            QTest::newRow(f.name) << f.fault << unreachable;
        }
    }
    void renewalEveryFault() {
        QFETCH(Fault, fault);
        QFETCH(bool, keepsSignIn);
        // Each row starts from a fresh sign-in, because the previous row may have cleared the
        // tokens.
        signIn();
        const auto access = await(_f->tokens->getAccessToken());
        const auto refresh = await(_f->tokens->getRefreshToken());
        // Sixty seconds in the past, so the client treats the access token as expired and renews
        // it before sending the call.
        const QString past =
            QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODateWithMs);
        // The token value stays the same and only its expiry moves, so a kept sign-in still
        // compares equal to the baseline.
        await(_f->tokens->updateAccessToken(*access, past));
        _f->service->clearRequests();
        _f->events.clear();

        const std::shared_ptr<ApiClient> api = clientFor(fault);
        const QString refreshPath = QStringLiteral("/api/v1/auth/refresh");
        // This time the fault sits on the refresh path, not on the call's own path.
        if (fault != Fault::Refused)
            for (int i = 0; i < 4; ++i)
                _f->service->script(QStringLiteral("POST"), refreshPath, answerFor(fault));

        const auto r = await(AuthApiService(api).getCurrentUser());
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message(), QStringLiteral("未授权，请重新登录"));
        // The call itself never went out.
        QVERIFY(_f->service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"))
                    .isEmpty());
        if (fault != Fault::Refused)
            QVERIFY(!_f->service->requestsTo(QStringLiteral("POST"), refreshPath).isEmpty());
        if (keepsSignIn) {
            QCOMPARE(await(_f->tokens->getAccessToken()), access);
            QCOMPARE(await(_f->tokens->getRefreshToken()), refresh);
            QCOMPARE(_f->events, QStringList());
        } else {
            QCOMPARE(await(_f->tokens->getAccessToken()), std::nullopt);
            QCOMPARE(await(_f->tokens->getRefreshToken()), std::nullopt);
            QCOMPARE(_f->events, QStringList{QStringLiteral("refresh_failed")});
        }
        // As in the call table, no fault may leave a file under the redirected folders.
        QCOMPARE(filesUnder(_home.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFaultTable)
#include "tst_fault_table.moc"
