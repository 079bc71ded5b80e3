// The service's contract, driven with plain HTTP: envelopes, paging, error codes, tokens,
// files, scripting and the state file.

// The requests below are written with plain ASCII literals for JSON keys and values.
#undef QT_NO_CAST_FROM_ASCII

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#ifdef __linux__
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "dev_service.h"

using namespace devservice;

namespace {
// Password fields carry the lowercase hex MD5 of the plain password, 32 characters, which is what
// isDigest accepts. md5("secret1") is the digest every sign-up here uses.
QString md5(const QString& s) {
    return QString::fromLatin1(
        QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

// status stays 0 and json stays empty when no response came back. code() gives -1 when the body
// has no code member, so a broken answer never compares equal to a success code of 0.
struct Answer {
    int status = 0;
    QJsonObject json;
    httplib::Headers headers;
    std::string body;
    int code() const { return json.value(QStringLiteral("code")).toInt(-1); }
    QJsonObject data() const { return json.value(QStringLiteral("data")).toObject(); }
};

// Every request carries an Authorization: Bearer header while token is non-empty. Tests switch
// identity or go anonymous by setting or clearing token between calls.
class Http {
public:
    explicit Http(int port) : _client("127.0.0.1", port) {}
    QString token;

    Answer get(const std::string& path) { return wrap(_client.Get(path.c_str(), headers())); }
    Answer head(const std::string& path) { return wrap(_client.Head(path.c_str(), headers())); }
    // httplib::Headers is a multimap, so Range and If-Range are added beside the authorization
    // header rather than replacing it.
    Answer get(const std::string& path, const httplib::Headers& extra) {
        httplib::Headers all = headers();
        all.insert(extra.begin(), extra.end());
        return wrap(_client.Get(path.c_str(), all));
    }
    // The default body sends {}, which jsonBody reads as an object with no members.
    Answer post(const std::string& path, const QJsonObject& body = {}) {
        const std::string b = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        return wrap(_client.Post(path.c_str(), headers(), b, "application/json"));
    }
    // The body is sent untouched, for rows that need malformed JSON such as {nope, or an empty
    // body.
    Answer postRaw(const std::string& path, const std::string& body) {
        return wrap(_client.Post(path.c_str(), headers(), body, "application/json"));
    }
    Answer del(const std::string& path) { return wrap(_client.Delete(path.c_str(), headers())); }

private:
    httplib::Headers headers() const {
        if (token.isEmpty()) return {};
        return {{"Authorization", "Bearer " + token.toStdString()}};
    }
    // A transport failure gives the default Answer. A body that is not a JSON object leaves json
    // empty, while body still holds the raw bytes for checks on plain-text or truncated answers.
    static Answer wrap(const httplib::Result& r) {
        Answer a;
        if (!r) return a;
        a.status = r->status;
        a.headers = r->headers;
        a.body = r->body;
        a.json = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object();
        return a;
    }
    httplib::Client _client;
};

#ifdef __linux__
// A plain connection with one request sent; what comes back is read byte by byte.
class RawConnection {
public:
    // Opens a loopback connection and sends one fixed captcha GET at once. connected() is true
    // only when both the connect and the full send succeeded.
    explicit RawConnection(int port) : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        // The 400 ms receive timeout lets read() tell a silent server, where recv fails with
        // EAGAIN, from a reset or a close.
        const timeval wait{0, 400'000};
        setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const std::string request = "GET /api/v1/captcha HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        _connected = _connected && ::send(_fd, request.data(), request.size(), 0) ==
                                       static_cast<ssize_t>(request.size());
    }
    ~RawConnection() { ::close(_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return _connected; }
    // The bytes received before the connection ended or went quiet, and the error that ended it.
    std::pair<std::string, int> read() {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                got.append(buffer, static_cast<size_t>(n));
                continue;
            }
            // A zero return is the peer's orderly close, reported as error 0. A negative return
            // reports errno: ECONNRESET for a reset, or EAGAIN when the timeout passed with
            // nothing received.
            return {got, n == 0 ? 0 : errno};
        }
    }

private:
    int _fd;
    bool _connected = false;
};

// What a plain connection gets for one scripted answer to the captcha: the bytes before the
// connection ended or went quiet, and the error that ended it.
std::pair<std::string, int> rawAnswer(DevService& service, const ScriptedAnswer& a) {
    // The script is registered before the connection opens, so the request RawConnection sends is
    // the one it answers. A failed connect becomes the pair ("not connected", -1), which no
    // expected result equals.
    service.script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), a);
    RawConnection c(service.port());
    if (!c.connected()) return {"not connected", -1};
    return c.read();
}
#endif

Options quietOptions() {
    Options o;
    // Port 0 lets the system choose a free port, which tests read back through port().
    o.port = 0;
    o.logRequests = false;
    return o;
}
}  // namespace

// init builds a fresh in-process service before each test function and data row, and cleanup
// destroys it. Accounts, tokens, codes and scripts therefore never carry over between them.
class TestDevServiceContract : public QObject {
    Q_OBJECT

    std::unique_ptr<DevService> service;

    // Registers and signs in; the token goes into `http`.
    QJsonObject signUp(Http& http, const QString& name,
                       const QString& password = QStringLiteral("secret1")) {
        Answer r =
            http.post("/api/v1/auth/register", {{"username", name}, {"password", md5(password)}});
        // A failed registration is only warned about, because the sign-in that follows then fails
        // too and leaves the token empty.
        if (r.code() != 0) qWarning() << r.json;
        r = http.post("/api/v1/auth/login", {{"username", name},
                                             {"password", md5(password)},
                                             {"device_name", "Windows电脑"},
                                             {"device_id", "d-1"},
                                             {"device_type", "pc"}});
        // An empty token remains after a failed sign-in, and protected requests then answer 2001.
        http.token = r.data().value(QStringLiteral("access_token")).toString();
        return r.data();
    }

private Q_SLOTS:
    void init() {
        service = std::make_unique<DevService>(quietOptions());
        QString error;
        QVERIFY2(service->start(&error), qPrintable(error));
    }
    void cleanup() { service.reset(); }

    void envelopeShape() {
        Http http(service->port());
        const Answer r = http.get("/api/v1/client/system-config?category=system");
        QCOMPARE(r.status, 200);
        for (const char* key : {"code", "message", "data", "trace_id", "timestamp"})
            QVERIFY2(r.json.contains(QLatin1String(key)), key);
        QCOMPARE(r.code(), 0);
        const QJsonArray configs = r.data().value(QStringLiteral("configs")).toArray();
        // With category=system the service answers exactly five entries, and each key and value
        // must be a string.
        QCOMPARE(configs.size(), 5);
        for (const QJsonValue& c : configs) {
            QVERIFY(c.toObject().value(QStringLiteral("config_key")).isString());
            QVERIFY(c.toObject().value(QStringLiteral("config_value")).isString());
        }
    }

    void registrationAndSignIn() {
        Http http(service->port());
        const QJsonObject login = signUp(http, QStringLiteral("player01"));
        QVERIFY(!http.token.isEmpty());
        QCOMPARE(login.value(QStringLiteral("token_type")).toString(), QStringLiteral("Bearer"));
        // expires_at comes from isoWithZone, hence the fixed +08:00 suffix.
        QVERIFY(login.value(QStringLiteral("expires_at"))
                    .toString()
                    .endsWith(QStringLiteral("+08:00")));
        QCOMPARE(login.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("username"))
                     .toString(),
                 QStringLiteral("player01"));
        QVERIFY(login.value(QStringLiteral("device"))
                    .toObject()
                    .contains(QStringLiteral("is_new_device")));

        const Answer me = http.get("/api/v1/auth/me");
        QCOMPARE(me.code(), 0);
        QVERIFY(me.data().contains(QStringLiteral("email_verified")));
    }

    // Each row posts a raw body to path and expects a service code. accountErrors registers
    // taken01 first, which is what makes the existing-user and wrong-password rows reach 3002 and
    // 3003.
    void accountErrors_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::newRow("short name")
            << QByteArray("/api/v1/auth/register")
            << QByteArray(R"({"username":"abc","password":"0123456789abcdef0123456789abcdef"})")
            << 1002;
        QTest::newRow("name with symbols")
            << QByteArray("/api/v1/auth/register")
            << QByteArray(
                   R"({"username":"abc_def!","password":"0123456789abcdef0123456789abcdef"})")
            << 1002;
        // "secret" is not a 32-character hex digest, so it is refused as malformed (1002) rather
        // than as missing.
        QTest::newRow("plain password")
            << QByteArray("/api/v1/auth/register")
            << QByteArray(R"({"username":"abcdef1","password":"secret"})") << 1002;
        // A body without a password gives 1003, the missing-field code, not 1002.
        QTest::newRow("missing field") << QByteArray("/api/v1/auth/register")
                                       << QByteArray(R"({"username":"abcdef1"})") << 1003;
        // jsonBody turns {nope into nullopt, and the row expects 1002 for it.
        QTest::newRow("not json") << QByteArray("/api/v1/auth/login") << QByteArray("{nope")
                                  << 1002;
        QTest::newRow("unknown user")
            << QByteArray("/api/v1/auth/login")
            << QByteArray(R"({"username":"ghost01","password":"0123456789abcdef0123456789abcdef"})")
            << 3001;
        QTest::newRow("existing user")
            << QByteArray("/api/v1/auth/register")
            << QByteArray(R"({"username":"taken01","password":"0123456789abcdef0123456789abcdef"})")
            << 3002;
        QTest::newRow("wrong password")
            << QByteArray("/api/v1/auth/login")
            << QByteArray(R"({"username":"taken01","password":"ffffffffffffffffffffffffffffffff"})")
            << 3003;
        // With no token and no body, the refresh route is expected to answer 2003, not the 2001
        // that protected routes give for a missing token.
        QTest::newRow("bad refresh token")
            << QByteArray("/api/v1/auth/refresh") << QByteArray() << 2003;
    }
    // The token is cleared after sign-up, so every row runs anonymously. status >= 400 holds
    // because httpStatusFor maps each expected code to a 4xx: 1002 and 1003 to 400, 3001 to 404,
    // 3002 to 409, 3003 and 2003 to 401.
    void accountErrors() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        Http http(service->port());
        signUp(http, QStringLiteral("taken01"));
        http.token.clear();
        const Answer r = http.postRaw(path.toStdString(), body.toStdString());
        QCOMPARE(r.code(), code);
        QVERIFY(!r.json.value(QStringLiteral("message")).toString().isEmpty());
        QVERIFY(r.status >= 400);
    }

    void protectedRoutesNeedAValidToken() {
        Http http(service->port());
        // No header gives 2001 and an unknown token 2003, the Missing and Invalid outcomes of
        // authenticate.
        QCOMPARE(http.get("/api/v1/assistants").code(), 2001);
        http.token = QStringLiteral("forged");
        QCOMPARE(http.get("/api/v1/assistants").code(), 2003);
        http.token.clear();
        // The public client routes answer without a token and ignore a bad one.
        QCOMPARE(
            http.get("/api/v1/client/check-update?platform=windows&version=1.0.0&version_code=1")
                .code(),
            0);
        http.token = QStringLiteral("forged");
        QCOMPARE(http.get("/api/v1/client/system-config?category=system").code(), 0);
    }

    void tokenExpiryAndRefreshRotation() {
        Options o = quietOptions();
        // Long enough for the sign-up and the first request on a slow machine (under Wine the
        // first answers of a service take a good part of a second).
        o.tokenLifetime = 3;
        // This separate service gives tokens a three-second lifetime. The 3100 ms sleep below puts
        // the access token past expiry, and an expired token answers 2002 rather than 2003.
        DevService shortLived(o);
        QString error;
        QVERIFY(shortLived.start(&error));
        Http http(shortLived.port());
        const QJsonObject login = signUp(http, QStringLiteral("rotate01"));
        const QString refresh = login.value(QStringLiteral("refresh_token")).toString();
        QCOMPARE(http.get("/api/v1/auth/me").code(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(3100));
        QCOMPARE(http.get("/api/v1/auth/me").code(), 2002);

        // The refresh token itself is sent as the bearer of the refresh request.
        http.token = refresh;
        const Answer renewed = http.post("/api/v1/auth/refresh");
        QCOMPARE(renewed.code(), 0);
        const QString newRefresh = renewed.data().value(QStringLiteral("refresh_token")).toString();
        QVERIFY(!newRefresh.isEmpty() && newRefresh != refresh);
        // The old refresh token is spent.
        QCOMPARE(http.post("/api/v1/auth/refresh").code(), 2003);
        http.token = renewed.data().value(QStringLiteral("access_token")).toString();
        QCOMPARE(http.get("/api/v1/auth/me").code(), 0);

        // Sign-out revokes the access token and its refresh token.
        QCOMPARE(http.post("/api/v1/auth/logout").code(), 0);
        // After sign-out the access token is no longer known, so it answers 2003 (Invalid) rather
        // than 2002 (Expired).
        QCOMPARE(http.get("/api/v1/auth/me").code(), 2003);
        http.token = newRefresh;
        QCOMPARE(http.post("/api/v1/auth/refresh").code(), 2003);
    }

    void catalogPaging() {
        Http http(service->port());
        signUp(http, QStringLiteral("pager01"));
        const Answer first =
            http.get("/api/v1/assistants?page=1&page_size=20&sort_by=sort_order&sort_order=desc");
        QCOMPARE(first.code(), 0);
        const QJsonObject d = first.data();
        // Under quietOptions the catalog holds 42 items. At page_size 20 that is 3 pages: pages 1
        // and 2 are full, page 3 holds the last 2, page 4 is empty but still answers 0, and page 0
        // is refused with 1001.
        QCOMPARE(d.value(QStringLiteral("total")).toInt(), 42);
        QCOMPARE(d.value(QStringLiteral("page")).toInt(), 1);
        QCOMPARE(d.value(QStringLiteral("page_size")).toInt(), 20);
        QCOMPARE(d.value(QStringLiteral("total_pages")).toInt(), 3);
        QCOMPARE(d.value(QStringLiteral("assistants")).toArray().size(), 20);
        const QJsonObject item = d.value(QStringLiteral("assistants")).toArray().first().toObject();
        for (const char* key :
             {"id", "name", "description", "category", "version", "status", "created_at", "tags"})
            QVERIFY2(item.contains(QLatin1String(key)), key);
        QCOMPARE(http.get("/api/v1/assistants?page=3&page_size=20")
                     .data()
                     .value(QStringLiteral("assistants"))
                     .toArray()
                     .size(),
                 2);
        QCOMPARE(http.get("/api/v1/assistants?page=4&page_size=20")
                     .data()
                     .value(QStringLiteral("assistants"))
                     .toArray()
                     .size(),
                 0);
        QCOMPARE(http.get("/api/v1/assistants?page=0").code(), 1001);

        // Every id appears once over the pages.
        QSet<QString> ids;
        // Collecting ids from the three pages into a set checks that pages neither overlap nor
        // skip: 20 + 20 + 2 distinct ids make 42.
        for (int p = 1; p <= 3; ++p)
            for (const QJsonValue& v :
                 http.get("/api/v1/assistants?page=" + std::to_string(p) + "&page_size=20")
                     .data()
                     .value(QStringLiteral("assistants"))
                     .toArray())
                ids.insert(v.toObject().value(QStringLiteral("id")).toString());
        QCOMPARE(ids.size(), 42);

        const Answer tags = http.get("/api/v1/assistants/tags");
        QVERIFY(tags.data().value(QStringLiteral("tags")).toArray().size() >= 5);
    }

    void detailsDownloadsAndFiles() {
        Http http(service->port());
        signUp(http, QStringLiteral("files01"));
        const Answer detail = http.get("/api/v1/assistants/1001");
        QCOMPARE(detail.code(), 0);
        QVERIFY(detail.data().value(QStringLiteral("current_version")).isObject());
        QVERIFY(detail.data().value(QStringLiteral("created_at")).isDouble());
        QCOMPARE(http.get("/api/v1/assistants/nope").code(), 4001);
        QCOMPARE(http.get("/api/v1/assistants/nope/download").code(), 4001);

        bool sawRelative = false, sawAbsolute = false, sawDisposition = false, sawUtf8 = false;
        // Between them, ids 1001 to 1004 must show both URL forms, a Content-Disposition header,
        // and a UTF-8 filename* parameter at least once.
        for (int id = 1001; id <= 1004; ++id) {
            const Answer d = http.get("/api/v1/assistants/" + std::to_string(id) + "/download");
            QCOMPARE(d.code(), 0);
            const QString url = d.data().value(QStringLiteral("download_url")).toString();
            const QString path =
                url.startsWith(QLatin1Char('/')) ? url : url.mid(service->baseUrl().size());
            (url.startsWith(QLatin1Char('/')) ? sawRelative : sawAbsolute) = true;
            // The files are fetched without a token, so they must be served without one.
            http.token.clear();
            const Answer head = http.head(path.toStdString());
            const Answer file = http.get(path.toStdString());
            QCOMPARE(head.status, 200);
            QCOMPARE(file.status, 200);
            // HEAD must carry no body, but its headers are read below for Content-Disposition.
            QVERIFY(head.body.empty());
            const auto length = file.headers.find("Content-Length");
            QVERIFY(length != file.headers.end());
            // The GET's Content-Length must equal file_size, and the MD5 of its body must equal
            // file_md5.
            QCOMPARE(qint64(std::stoll(length->second)),
                     d.data().value(QStringLiteral("file_size")).toInteger());
            QCOMPARE(
                QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(file.body),
                                                             QCryptographicHash::Md5)
                                        .toHex()),
                d.data().value(QStringLiteral("file_md5")).toString());
            if (auto cd = head.headers.find("Content-Disposition"); cd != head.headers.end()) {
                sawDisposition = true;
                sawUtf8 |= cd->second.find("filename*=UTF-8''") != std::string::npos;
            }
            // Signs up a new name (files02 for id 1001, up to files05) to get a token back for the
            // next download request; reusing a taken name would fail registration.
            signUp(http, QStringLiteral("files0%1").arg(id - 999));
        }
        QVERIFY(sawRelative && sawAbsolute && sawDisposition && sawUtf8);
    }

    // The file routes answer ranges against their validator, and a pass-through script can
    // replace a file between two requests.
    void rangesAndValidators() {
        Http http(service->port());
        signUp(http, QStringLiteral("range01"));
        const Answer d = http.get("/api/v1/assistants/1001/download");
        std::string path = d.data().value(QStringLiteral("download_url")).toString().toStdString();
        // Download URLs may be relative or absolute, so an http prefix is stripped down to the
        // path.
        if (path.rfind("http", 0) == 0) path = path.substr(service->baseUrl().size());
        const Answer whole = http.get(path);
        QCOMPARE(whole.status, 200);
        // The ETag must be a quoted string, and it is sent back verbatim as the If-Range
        // validator.
        const std::string etag = whole.headers.find("ETag")->second;
        QVERIFY(etag.size() > 2 && etag.front() == '"');
        const size_t n = whole.body.size();
        QVERIFY(n > 100);
        const auto range = [](const Answer& a) {
            const auto it = a.headers.find("Content-Range");
            return it == a.headers.end() ? std::string() : it->second;
        };

        const Answer rest = http.get(path, {{"Range", "bytes=100-"}, {"If-Range", etag}});
        QCOMPARE(rest.status, 206);
        QCOMPARE(range(rest), "bytes 100-" + std::to_string(n - 1) + "/" + std::to_string(n));
        QVERIFY(rest.body == whole.body.substr(100));
        // Range ends are inclusive, so bytes 10-19 yield 10 bytes.
        const Answer piece = http.get(path, {{"Range", "bytes=10-19"}});
        QCOMPARE(piece.status, 206);
        QVERIFY(piece.body == whole.body.substr(10, 10));
        const Answer stale = http.get(path, {{"Range", "bytes=100-"}, {"If-Range", "\"old\""}});
        QCOMPARE(stale.status, 200);
        QVERIFY(stale.body == whole.body);
        const Answer past = http.get(path, {{"Range", "bytes=" + std::to_string(n) + "-"}});
        QCOMPARE(past.status, 416);
        QCOMPARE(range(past), "bytes */" + std::to_string(n));

        const Answer check =
            http.get("/api/v1/client/check-update?platform=windows&version=1.0.0&version_code=1");
        std::string installer =
            check.data().value(QStringLiteral("download_url")).toString().toStdString();
        // The installer URL is absolute; everything from /files/ on is its path, served with
        // ranges and an ETag like the assistant files.
        installer = installer.substr(installer.find("/files/"));
        const Answer setup = http.get(installer, {{"Range", "bytes=5-"}});
        QCOMPARE(setup.status, 206);
        QVERIFY(!setup.headers.find("ETag")->second.empty());

        // With passThrough, the service still answers itself but serves replaceFile as the new
        // contents. The new ETag no longer matches the old If-Range, so the range is ignored and
        // the new bytes come back whole with 200. The download details then report their MD5.
        ScriptedAnswer replace;
        replace.passThrough = true;
        replace.replaceFile = QByteArray("a new version");
        service->script(QStringLiteral("GET"), QString::fromStdString(path), replace);
        const Answer changed = http.get(path, {{"Range", "bytes=5-"}, {"If-Range", etag}});
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.body, std::string("a new version"));
        QVERIFY(changed.headers.find("ETag")->second != etag);
        QCOMPARE(http.get("/api/v1/assistants/1001/download")
                     .data()
                     .value(QStringLiteral("file_md5"))
                     .toString(),
                 md5(QStringLiteral("a new version")));
    }

    void libraryPerUser() {
        Http alice(service->port()), bob(service->port());
        const QString aliceId = signUp(alice, QStringLiteral("alice01"))
                                    .value(QStringLiteral("user"))
                                    .toObject()
                                    .value(QStringLiteral("id"))
                                    .toString();
        signUp(bob, QStringLiteral("bobby01"));
        // Adding 1003 twice answers 0 both times but stores it once, so with 1005 the total is 2.
        // An unknown id gives 4001, and bob posting alice's user_id is refused with 2004, which
        // maps to 403.
        QCOMPARE(alice
                     .post("/api/v1/users/me/assistants",
                           {{"user_id", aliceId}, {"assistant_id", "1003"}})
                     .code(),
                 0);
        QCOMPARE(alice
                     .post("/api/v1/users/me/assistants",
                           {{"user_id", aliceId}, {"assistant_id", "1003"}})
                     .code(),
                 0);
        QCOMPARE(alice
                     .post("/api/v1/users/me/assistants",
                           {{"user_id", aliceId}, {"assistant_id", "1005"}})
                     .code(),
                 0);
        QCOMPARE(alice
                     .post("/api/v1/users/me/assistants",
                           {{"user_id", aliceId}, {"assistant_id", "zzz"}})
                     .code(),
                 4001);
        QCOMPARE(bob.post("/api/v1/users/me/assistants",
                          {{"user_id", aliceId}, {"assistant_id", "1003"}})
                     .code(),
                 2004);

        const QJsonObject page =
            alice.get("/api/v1/users/me/assistants?page=1&page_size=20").data();
        QCOMPARE(page.value(QStringLiteral("total")).toInt(), 2);
        // Entries carry the assistant object and a numeric created_at; 1003, added first, is
        // expected first.
        const QJsonObject entry = page.value(QStringLiteral("items")).toArray().first().toObject();
        QCOMPARE(entry.value(QStringLiteral("assistant"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toString(),
                 QStringLiteral("1003"));
        QVERIFY(entry.value(QStringLiteral("created_at")).isDouble());
        QCOMPARE(bob.get("/api/v1/users/me/assistants?page=1&page_size=20")
                     .data()
                     .value(QStringLiteral("total"))
                     .toInt(),
                 0);

        // Removal is not idempotent: the second delete of 1003 answers 4001, and one entry, 1005,
        // remains.
        QCOMPARE(alice.del("/api/v1/users/me/assistants/1003").code(), 0);
        QCOMPARE(alice.del("/api/v1/users/me/assistants/1003").code(), 4001);
        QCOMPARE(alice.get("/api/v1/users/me/assistants?page=1&page_size=20")
                     .data()
                     .value(QStringLiteral("total"))
                     .toInt(),
                 1);
    }

    void captchaCodesAndBinding() {
        Http http(service->port());
        signUp(http, QStringLiteral("binder01"));
        const Answer c = http.get("/api/v1/captcha");
        const QString id = c.data().value(QStringLiteral("captcha_id")).toString();
        const QByteArray png =
            QByteArray::fromBase64(c.data().value(QStringLiteral("image")).toString().toLatin1());
        // The image is base64 text that must decode to bytes starting with the PNG signature.
        // expire_seconds must be 300, the value of kCaptchaLifetime.
        QVERIFY(png.startsWith("\x89PNG"));
        QCOMPARE(c.data().value(QStringLiteral("expire_seconds")).toInt(), 300);
        // captchaAnswer and lastCodeSentTo read answers straight from the service's memory,
        // without the console.
        const QString answer = service->captchaAnswer(id);
        QCOMPARE(answer.size(), 4);

        // takeCaptcha erases the id even on a wrong answer, so after 0000x the correct answer on
        // the same id also gets 4301.
        QCOMPARE(http.post("/api/v1/users/me/send-phone-code", {{"phone", "13800138000"},
                                                                {"captcha_id", id},
                                                                {"captcha_code", "0000x"},
                                                                {"scene", "bind"}})
                     .code(),
                 4301);
        // Used up by the wrong answer.
        QCOMPARE(http.post("/api/v1/users/me/send-phone-code", {{"phone", "13800138000"},
                                                                {"captcha_id", id},
                                                                {"captcha_code", answer},
                                                                {"scene", "bind"}})
                     .code(),
                 4301);

        const QString id2 =
            http.get("/api/v1/captcha").data().value(QStringLiteral("captcha_id")).toString();
        QCOMPARE(http.post("/api/v1/users/me/send-phone-code",
                           {{"phone", "13800138000"},
                            {"captcha_id", id2},
                            {"captcha_code", service->captchaAnswer(id2)},
                            {"scene", "bind"}})
                     .code(),
                 0);
        const QString code = service->lastCodeSentTo(QStringLiteral("13800138000"));
        QCOMPARE(code.size(), 6);
        const QString id3 =
            http.get("/api/v1/captcha").data().value(QStringLiteral("captcha_id")).toString();
        // The second send comes within the 60-second resend interval for the same number, so it
        // gets 4201.
        QCOMPARE(http.post("/api/v1/users/me/send-phone-code",
                           {{"phone", "13800138000"},
                            {"captcha_id", id3},
                            {"captcha_code", service->captchaAnswer(id3)},
                            {"scene", "bind"}})
                     .code(),
                 4201);
        // A wrong code answers 4101, and since take erases a code only on success, the right code
        // still binds on the next request.
        QCOMPARE(http.post("/api/v1/users/me/bind-phone",
                           {{"phone", "13800138000"}, {"verify_code", "000000x"}})
                     .code(),
                 4101);
        QCOMPARE(http.post("/api/v1/users/me/bind-phone",
                           {{"phone", "13800138000"}, {"verify_code", code}})
                     .code(),
                 0);
        QCOMPARE(http.get("/api/v1/auth/me").data().value(QStringLiteral("phone")).toString(),
                 QStringLiteral("13800138000"));

        // Another account cannot take the number.
        Http other(service->port());
        signUp(other, QStringLiteral("binder02"));
        const QString id4 =
            other.get("/api/v1/captcha").data().value(QStringLiteral("captcha_id")).toString();
        QCOMPARE(other
                     .post("/api/v1/users/me/send-phone-code",
                           {{"phone", "13800138000"},
                            {"captcha_id", id4},
                            {"captcha_code", service->captchaAnswer(id4)},
                            {"scene", "bind"}})
                     .code(),
                 4102);

        // E-mail: bind, then unbind with the password.
        const QString id5 =
            http.get("/api/v1/captcha").data().value(QStringLiteral("captcha_id")).toString();
        QCOMPARE(http.post("/api/v1/users/me/send-email-code",
                           {{"email", "p@example.com"},
                            {"captcha_id", id5},
                            {"captcha_code", service->captchaAnswer(id5)}})
                     .code(),
                 0);
        QCOMPARE(
            http.post("/api/v1/users/me/bind-email",
                      {{"email", "p@example.com"},
                       {"verify_code", service->lastCodeSentTo(QStringLiteral("p@example.com"))}})
                .code(),
            0);
        // Unbinding checks the account's password digest; a wrong one gives 3003, as a wrong
        // password does at sign-in.
        QCOMPARE(
            http.post("/api/v1/users/me/unbind-email", {{"password", md5(QStringLiteral("wrong"))}})
                .code(),
            3003);
        QCOMPARE(http.post("/api/v1/users/me/unbind-email",
                           {{"password", md5(QStringLiteral("secret1"))}})
                     .code(),
                 0);
        // loginUser turns the cleared e-mail into JSON null.
        QVERIFY(http.get("/api/v1/auth/me").data().value(QStringLiteral("email")).isNull());
    }

    // The executable prints each captcha's answer, so flows can be finished by hand or script.
    void consolePrintsCaptchaAnswers() {
        // Listening on any free port and closing again yields a port that was free a moment ago,
        // for the separate executable to bind.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        QProcess process;
        process.start(QStringLiteral(TARNWICK_DEVSERVICE_EXE),
                      {QStringLiteral("--port"), QString::number(port), QStringLiteral("--quiet")});
        // Waits up to a minute for the first output, then drains it, so only the captcha line is
        // left to parse.
        QVERIFY(process.waitForReadyRead(60000));  // the line that says it listens
        process.readAllStandardOutput();
        Http http(port);
        const Answer c = http.get("/api/v1/captcha");
        const QString id = c.data().value(QStringLiteral("captcha_id")).toString();
        QVERIFY(!id.isEmpty());
        QByteArray out;
        // QTRY_VERIFY polls, appending each new chunk of output, until the captcha line has
        // arrived.
        QTRY_VERIFY((out += process.readAllStandardOutput()).contains("[captcha] "));
        // newCaptcha prints the tag, the id and four digits separated by single spaces, so the
        // trimmed line splits into three words.
        const QList<QByteArray> words = out.trimmed().split(' ');
        QCOMPARE(words.size(), 3);
        QCOMPARE(QString::fromLatin1(words[1]), id);
        QCOMPARE(words[2].size(), 4);
        for (const char digit : words[2]) QVERIFY(digit >= '0' && digit <= '9');
        // The process is asked to terminate and then waited for, so it does not outlive the test.
        process.terminate();
        process.waitForFinished();
    }

    void passwordReset() {
        Http http(service->port());
        signUp(http, QStringLiteral("forgot01"));
        const QString id =
            http.get("/api/v1/captcha").data().value(QStringLiteral("captcha_id")).toString();
        // The bind send records the number's last-sent time whatever the purpose, because
        // VerificationCodes keeps the resend interval per target; the later reset request runs
        // into it.
        http.post("/api/v1/users/me/send-phone-code", {{"phone", "13900139000"},
                                                       {"captcha_id", id},
                                                       {"captcha_code", service->captchaAnswer(id)},
                                                       {"scene", "bind"}});
        http.post("/api/v1/users/me/bind-phone",
                  {{"phone", "13900139000"},
                   {"verify_code", service->lastCodeSentTo(QStringLiteral("13900139000"))}});
        http.token.clear();

        // By phone the captcha is required.
        QCOMPARE(http.post("/api/v1/auth/send-reset-code",
                           {{"captcha_id", ""}, {"captcha_code", ""}, {"phone", "13900139000"}})
                     .code(),
                 4301);
        // A reset request with neither a phone nor an e-mail gives 1003, the missing-field code.
        QCOMPARE(
            http.post("/api/v1/auth/send-reset-code", {{"captcha_id", ""}, {"captcha_code", ""}})
                .code(),
            1003);
        // The resend interval of the bind code still runs for this number.
        const QString id2 =
            http.get("/api/v1/captcha").data().value(QStringLiteral("captcha_id")).toString();
        QCOMPARE(http.post("/api/v1/auth/send-reset-code",
                           {{"captcha_id", id2},
                            {"captcha_code", service->captchaAnswer(id2)},
                            {"phone", "13900139000"}})
                     .code(),
                 4201);
    }

    void checkUpdate() {
        Http http(service->port());
        const Answer old =
            http.get("/api/v1/client/check-update?platform=windows&version=1.0.0&version_code=1");
        // version_code 1 reports an update and version_code 2 does not; a non-numeric version_code
        // gives 1002.
        QCOMPARE(old.data().value(QStringLiteral("has_update")).toBool(), true);
        QCOMPARE(old.data().value(QStringLiteral("is_force_update")).toBool(), false);
        for (const char* key : {"latest_version", "latest_version_code", "download_url",
                                "file_size", "md5", "sha256", "release_notes", "publish_date"})
            QVERIFY2(old.data().contains(QLatin1String(key)), key);
        const QString url = old.data().value(QStringLiteral("download_url")).toString();
        // download_url is absolute here. The SHA-256 of the fetched installer must equal the
        // sha256 field.
        const Answer installer = http.get(url.mid(service->baseUrl().size()).toStdString());
        QCOMPARE(installer.status, 200);
        QCOMPARE(
            QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(installer.body),
                                                         QCryptographicHash::Sha256)
                                    .toHex()),
            old.data().value(QStringLiteral("sha256")).toString());
        QCOMPARE(
            http.get("/api/v1/client/check-update?platform=windows&version=1.1.0&version_code=2")
                .data()
                .value(QStringLiteral("has_update"))
                .toBool(),
            false);
        QCOMPARE(
            http.get("/api/v1/client/check-update?platform=windows&version=1.1.0&version_code=x")
                .code(),
            1002);
    }

    void scriptedAnswersAndRecording() {
        Http http(service->port());
        ScriptedAnswer plain;
        plain.status = 500;
        plain.body = "oops";
        plain.contentType = "text/plain";
        plain.headers = {{"X-Test", "1"}};
        service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), plain);
        // A scripted answer is matched by method and path, not by query, so the request with ?x=1
        // takes it.
        Answer r = http.get("/api/v1/captcha?x=1");
        QCOMPARE(r.status, 500);
        QCOMPARE(r.body, std::string("oops"));
        QCOMPARE(r.headers.find("X-Test")->second, std::string("1"));
        // Only the next answer was scripted.
        QCOMPARE(http.get("/api/v1/captcha").code(), 0);

        ScriptedAnswer empty;
        empty.hasBody = false;
        empty.status = 204;
        service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), empty);
        // With hasBody false the scripted 204 goes out as a status with no body.
        QCOMPARE(http.get("/api/v1/captcha").status, 204);

        ScriptedAnswer dropped;
        dropped.body = QByteArray(1000, 'x');
        dropped.dropAfterBytes = 100;
        service->script(QStringLiteral("GET"), QStringLiteral("/files/x"), dropped);
        httplib::Client raw("127.0.0.1", service->port());
        auto res = raw.Get("/files/x");
        // dropAfterBytes cuts the connection after 100 of the 1000 bytes, so the client sees
        // either an error or a short body, and either one passes.
        QVERIFY(!res || res->body.size() < 1000);

        const auto recorded =
            service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"));
        // Every request to the path is recorded, scripted or not: the one with x=1, the normal one
        // and the 204 one make three. The query is stored parsed, and no authorization header is
        // present because http has no token.
        QCOMPARE(recorded.size(), 3);
        QCOMPARE(recorded.first().query.value(QStringLiteral("x")), QStringLiteral("1"));
        QVERIFY(!recorded.first().hasHeader("authorization"));
    }

#ifdef __linux__
    // A reset arrives before any byte of an answer; a held connection stays silent and is let
    // go when the client leaves, and the answers after it are the service's own again.
    void connectionFaults() {
        ScriptedAnswer reset;
        reset.resetBeforeHeaders = true;
        // A reset before headers leaves the client with no bytes and ECONNRESET. A never-answered
        // request leaves it with no bytes and EAGAIN once the 400 ms timeout passes.
        QCOMPARE(rawAnswer(*service, reset), std::make_pair(std::string(), ECONNRESET));
        ScriptedAnswer silent;
        silent.neverAnswer = true;
        // Nothing within the wait, and the connection still open.
        QCOMPARE(rawAnswer(*service, silent), std::make_pair(std::string(), EAGAIN));

        // Scripts not taken yet are dropped on request.
        service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), reset);
        // clearScripts drops the pending reset, so this request gets a normal answer. The two raw
        // requests and this one make three recorded.
        service->clearScripts();
        Http http(service->port());
        QCOMPARE(http.get("/api/v1/captcha").code(), 0);
        QCOMPARE(
            service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha")).size(),
            3);

        // Stopping the service lets a held connection go.
        service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"), silent);
        RawConnection held(service->port());
        QVERIFY(held.connected());
        // Waits until the held request is recorded, so stop() runs while the service is holding
        // it; the held client then reads ECONNRESET.
        QTRY_COMPARE(
            service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha")).size(),
            4);
        service->stop();
        QCOMPARE(held.read().second, ECONNRESET);
    }
#endif

    void stateFileRoundTrip() {
        QTemporaryDir dir;
        Options o = quietOptions();
        o.stateFile = dir.filePath(QStringLiteral("state.json"));
        QString token;
        {
            // The first service lives in its own scope and is destroyed before the file is read.
            // By then the file must hold the account and its library entry.
            DevService first(o);
            QString error;
            QVERIFY(first.start(&error));
            Http http(first.port());
            const QString id = signUp(http, QStringLiteral("keeper01"))
                                   .value(QStringLiteral("user"))
                                   .toObject()
                                   .value(QStringLiteral("id"))
                                   .toString();
            http.post("/api/v1/users/me/assistants", {{"user_id", id}, {"assistant_id", "1010"}});
            token = http.token;
        }
        // Neither the password digest nor the token is written in the clear.
        QFile f(o.stateFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray onDisk = f.readAll();
        f.close();
        QVERIFY(!onDisk.contains(md5(QStringLiteral("secret1")).toLatin1()));
        QVERIFY(!onDisk.contains(token.toLatin1()));

        // A second service on the same file accepts the old token and shows the library entry, so
        // both the token and the entry survived the round trip.
        DevService second(o);
        QString error;
        QVERIFY(second.start(&error));
        Http http(second.port());
        http.token = token;
        QCOMPARE(http.get("/api/v1/auth/me").code(), 0);
        QCOMPARE(http.get("/api/v1/users/me/assistants?page=1&page_size=20")
                     .data()
                     .value(QStringLiteral("total"))
                     .toInt(),
                 1);
        second.stop();

        // A damaged file is refused and left as it is.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncated JSON must make start fail with loadState's "damaged" text. The file must stay
        // byte for byte as written, because loadState only reads.
        f.write("{\"version\": 1, \"accounts\": [");
        f.close();
        DevService third(o);
        QVERIFY(!third.start(&error));
        QVERIFY2(error.contains(QStringLiteral("damaged")), qPrintable(error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\"version\": 1, \"accounts\": ["));
    }

    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("valid");
        // An empty list is valid. An unknown flag, a port above 65535, a flag missing its value,
        // and a --config value without key=value are each rejected.
        QTest::newRow("none") << QStringList{} << true;
        QTest::newRow("all") << QStringList{QStringLiteral("--port"),
                                            QStringLiteral("0"),
                                            QStringLiteral("--catalog-size"),
                                            QStringLiteral("10000"),
                                            QStringLiteral("--config"),
                                            QStringLiteral("system.user_agreement=not a url"),
                                            QStringLiteral("--drop-config"),
                                            QStringLiteral("system.customer_service.url")}
                             << true;
        QTest::newRow("unknown") << QStringList{QStringLiteral("--bogus")} << false;
        QTest::newRow("port range")
            << QStringList{QStringLiteral("--port"), QStringLiteral("70000")} << false;
        QTest::newRow("missing value") << QStringList{QStringLiteral("--state-file")} << false;
        QTest::newRow("config without =")
            << QStringList{QStringLiteral("--config"), QStringLiteral("x")} << false;
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(bool, valid);
        QString error;
        bool help = false;
        QCOMPARE(parseOptions(args, &error, &help).has_value(), valid);
        // Valid rows must leave error empty, and rejected rows must set it.
        QCOMPARE(error.isEmpty(), valid);
    }

    void configOverrides() {
        Options o = quietOptions();
        // A config entry with a value replaces that key's value, and one set to nullopt removes
        // the key, so four entries are left.
        o.config[QStringLiteral("system.user_agreement")] = QStringLiteral("not a url");
        o.config[QStringLiteral("system.customer_service.url")] = std::nullopt;
        DevService s(o);
        QString error;
        QVERIFY(s.start(&error));
        Http http(s.port());
        QMap<QString, QString> config;
        for (const QJsonValue& v : http.get("/api/v1/client/system-config")
                                       .data()
                                       .value(QStringLiteral("configs"))
                                       .toArray())
            config.insert(v.toObject().value(QStringLiteral("config_key")).toString(),
                          v.toObject().value(QStringLiteral("config_value")).toString());
        QCOMPARE(config.value(QStringLiteral("system.user_agreement")),
                 QStringLiteral("not a url"));
        QVERIFY(!config.contains(QStringLiteral("system.customer_service.url")));
        QCOMPARE(config.size(), 4);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDevServiceContract)
#include "tst_devservice_contract.moc"
