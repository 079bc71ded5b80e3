/*
 * Turns service codes and JSON bodies into HTTP exchanges and holds the state that the request
 * handlers share. ok and fail build a Reply, and sendEnvelope wraps it in the JSON envelope with
 * an HTTP status taken from its code. jsonBody, text, bearer, intParam and the is* checks read and
 * validate requests without regular expressions. ServiceState builds its catalog and installer
 * from its own options member. loadState fills the account store from the state file and refuses a
 * damaged file without touching it; saveState writes the store back through QSaveFile.
 */
#include "service_state.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

#include "demo_program.h"

namespace devservice {

namespace {

// HTTP status that goes with a service code.
int httpStatusFor(int code) {
    // Codes map to statuses in bands: 1001–1003 give 400, 2001–2003 give 401 and 2004 gives 403.
    // Some single codes are listed too, for example 4201 gives 429 and 3003 gives 401. Any
    // unlisted code below 9001, such as 4101, falls through to 400.
    if (code == 0) return 200;
    if (code >= 1001 && code <= 1003) return 400;
    if (code >= 2001 && code <= 2003) return 401;
    if (code == 2004) return 403;
    if (code == 3001 || code == 4001) return 404;
    if (code == 3002 || code == 4102 || code == 4103) return 409;
    if (code == 3003) return 401;
    if (code == 4201 || (code >= 4302 && code <= 4304)) return 429;
    if (code >= 9001) return 500;
    return 400;
}

// Installer stand-in: a program that records how it was started (a script where no Windows
// program is served).
QByteArray installerScript(const Options& options, const QByteArray& windowsProgram) {
    // A configured installer file wins; if it cannot be opened, the installer is silently empty.
    if (!options.installerFile.isEmpty()) {
        QFile file(options.installerFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const QString& version = options.latestVersion;
    if (!windowsProgram.isEmpty())
        return withDemoTrailer(windowsProgram, QStringLiteral("tarnwick-demo-installer.log"),
                               QStringLiteral("installer"));
    // Without a Windows program, a shell script appends a timestamp and its arguments to a log
    // under $TMPDIR, or /tmp when that is unset.
    return QByteArrayLiteral("#!/bin/sh\n# Tarnwick installer stand-in ") + version.toUtf8() +
           QByteArrayLiteral(
               "\necho \"$(date '+%Y-%m-%d %H:%M:%S') installer $*\" >> "
               "\"${TMPDIR:-/tmp}/tarnwick-demo-installer.log\"\n");
}

}  // namespace

Reply ok(QJsonValue data, QString message) {
    return {0, std::move(message), std::move(data)};
}

Reply fail(int code, QString message) {
    return {code, std::move(message), QJsonValue(QJsonValue::Null)};
}

QString isoWithZone(qint64 secs) {
    // The offset is fixed at +08:00 whatever the host's zone, so every such string ends in +08:00,
    // which the contract test checks.
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, 8 * 3600).toString(Qt::ISODate);
}

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

// Each byte comes from the system generator and becomes two hex characters, so randomHex(8) yields
// 16 characters.
QString randomHex(int bytes) {
    QByteArray b(bytes, Qt::Uninitialized);
    for (char& c : b) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

void sendEnvelope(httplib::Response& res, const Reply& r) {
    // trace_id is drawn fresh for every envelope and is not tied to the request.
    const QJsonObject envelope{{QStringLiteral("code"), r.code},
                               {QStringLiteral("message"), r.message},
                               {QStringLiteral("data"), r.data},
                               {QStringLiteral("trace_id"), randomHex(8)},
                               {QStringLiteral("timestamp"), nowSecs()}};
    res.status = httpStatusFor(r.code);
    res.set_content(QJsonDocument(envelope).toJson(QJsonDocument::Compact).toStdString(),
                    "application/json; charset=utf-8");
}

void sendRawJson(httplib::Response& res, int status, const char* body) {
    res.status = status;
    // The body goes out verbatim with the caller's status and no envelope.
    res.set_content(body, "application/json; charset=utf-8");
}

std::optional<QJsonObject> jsonBody(const httplib::Request& req) {
    // An empty body counts as an empty object, so a missing field is reported as missing rather
    // than as bad JSON. Syntax errors and non-object JSON such as [1] give nullopt.
    if (req.body.empty()) return QJsonObject{};
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

QString text(const QJsonObject& o, const char* key) {
    // A missing or non-string member yields an empty string.
    return o.value(QLatin1String(key)).toString().trimmed();
}

QString bearer(const httplib::Request& req) {
    const std::string h = req.get_header_value("Authorization");
    // The prefix match is case-sensitive and needs exactly one space, so "bearer x" or a Basic
    // header gives an empty token.
    if (h.rfind("Bearer ", 0) != 0) return {};
    return QString::fromStdString(h.substr(7)).trimmed();
}

int intParam(const httplib::Request& req, const char* name, int fallback) {
    if (!req.has_param(name)) return fallback;
    bool okNum = false;
    const int v = QString::fromStdString(req.get_param_value(name)).toInt(&okNum);
    // A present but non-numeric value such as "x" gives -1, not the fallback. An absent parameter
    // gives the fallback.
    return okNum ? v : -1;
}

// The checks run on the HTTP server's own threads, which the Qt runtime does not manage: they
// use no QRegularExpression, whose per-thread matching stack such a thread leaves behind to be
// freed after the thread has gone (a crash on Windows).
namespace {
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool allOf(QStringView s, bool (*accepted)(QChar)) {
    // std::all_of is true for an empty string, which is why each validator checks the length
    // first.
    return std::all_of(s.begin(), s.end(), accepted);
}
}  // namespace

bool isUserName(const QString& s) {
    // The check c.unicode() < 128 restricts isLetter to ASCII letters, so "abc_def!" and non-Latin
    // letters fail.
    return s.size() >= 6 && s.size() <= 16 &&
           allOf(s, [](QChar c) { return c.unicode() < 128 && (c.isLetter() || isAsciiDigit(c)); });
}
bool isDigest(const QString& s) {
    // Only 32 hex digits in either case pass, the length of a hex MD5 digest.
    return s.size() == 32 && allOf(s, [](QChar c) {
               return isAsciiDigit(c) ||
                      (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
           });
}
bool isPhone(const QString& s) {
    // The client sends mainland numbers with their country code, "+8613800138000".
    const QStringView n =
        s.startsWith(QLatin1String("+86")) ? QStringView(s).mid(3) : QStringView(s);
    // "13800138000" passes: it has 11 digits, starts with 1 and has 3 second. "+8613800138000"
    // reduces to the same digits.
    return n.size() == 11 && n[0] == QLatin1Char('1') && n[1] >= QLatin1Char('3') &&
           n[1] <= QLatin1Char('9') && allOf(n, isAsciiDigit);
}
bool isEmail(const QString& s) {
    // One "@", something before it, and after it a dot with something on both sides.
    const qsizetype at = s.indexOf(QLatin1Char('@'));
    // at <= 0 rejects a missing "@" or one in first place; the second search rejects a second "@".
    if (at <= 0 || s.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
    if (std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSpace(); })) return false;
    const QStringView domain = QStringView(s).mid(at + 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'), 1);
    return dot > 0 && dot < domain.size() - 1;
}

QJsonObject loginUser(const Account& a) {
    // Unset e-mail and phone become JSON null, not "", and avatar is always null.
    return QJsonObject{
        {QStringLiteral("id"), a.id},
        {QStringLiteral("username"), a.username},
        {QStringLiteral("email"),
         a.email.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.email)},
        {QStringLiteral("phone"),
         a.phone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.phone)},
        {QStringLiteral("email_verified"), a.emailVerified},
        {QStringLiteral("phone_verified"), a.phoneVerified},
        {QStringLiteral("avatar"), QJsonValue(QJsonValue::Null)},
    };
}

// Members are initialised in declaration order and options is declared first, so catalog and
// installer read the moved-into member rather than the moved-from o.
ServiceState::ServiceState(Options o)
    : options(std::move(o)),
      catalog(options.catalogSize, options.largeFileMb, windowsDemoProgram(options.demoProgram)),
      installer(installerScript(options, windowsDemoProgram(options.demoProgram))) {}

QString ServiceState::baseUrl() const {
    // boundPort keeps its default 0 until assigned, giving port 0 in the URL before then.
    return QStringLiteral("http://127.0.0.1:%1").arg(boundPort);
}

QString ServiceState::installerFileName() const {
    return QStringLiteral("Tarnwick_Setup_%1.exe").arg(options.latestVersion);
}

std::optional<Reply> ServiceState::authenticate(const httplib::Request& req, QString* userId) {
    // nullopt means the request may proceed. The statement after the switch is reached only for a
    // value outside the four enumerators.
    switch (store.checkAccess(bearer(req), nowSecs(), userId)) {
        case TokenCheck::Valid:
            return std::nullopt;
        case TokenCheck::Missing:
            return fail(2001, QStringLiteral("未授权，请先登录"));
        case TokenCheck::Expired:
            return fail(2002, QStringLiteral("登录已过期，请重新登录"));
        case TokenCheck::Invalid:
            return fail(2003, QStringLiteral("登录无效"));
    }
    return fail(2003, QStringLiteral("登录无效"));
}

bool ServiceState::loadState(QString* error) {
    // With no state file configured, or none on disk, the store stays empty and this succeeds.
    // error must be non-null, because every failure path writes through it.
    if (options.stateFile.isEmpty()) return true;
    QFile f(options.stateFile);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the state file %1: %2")
                     .arg(options.stateFile, f.errorString());
        return false;
    }
    const auto damaged = [this, error](const QString& why) {
        *error = QStringLiteral(
                     "the state file %1 is damaged (%2); move it away or repair it, "
                     "it is not replaced")
                     .arg(options.stateFile, why);
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError) return damaged(pe.errorString());
    if (!doc.isObject()) return damaged(QStringLiteral("not a JSON object"));
    // An exception from the store's loader is reported as damage, with its text as the reason.
    try {
        store.loadJson(doc.object());
    } catch (const std::exception& e) {
        return damaged(QString::fromUtf8(e.what()));
    }
    return true;
}

void ServiceState::saveState() {
    if (options.stateFile.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous state file whole. Failures are only printed to stderr, never
    // returned.
    QSaveFile f(options.stateFile);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "devservice: cannot write %s\n", qPrintable(options.stateFile));
        return;
    }
    f.write(QJsonDocument(store.toJson()).toJson(QJsonDocument::Indented));
    if (!f.commit())
        std::fprintf(stderr, "devservice: cannot write %s\n", qPrintable(options.stateFile));
}

}  // namespace devservice
