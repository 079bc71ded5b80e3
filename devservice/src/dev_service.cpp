#include "dev_service.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "account_store.h"
#include "captcha_image.h"
#include "catalog.h"

namespace devservice {

namespace {

using Clock = std::chrono::steady_clock;

constexpr qint64 kCaptchaLifetime = 300;
constexpr qint64 kCodeLifetime = 600;
constexpr qint64 kResendInterval = 60;
constexpr int kPhoneHourlyLimit = 5;
constexpr int kPhoneDailyLimit = 10;
constexpr int kRequestsPerMinuteLimit = 30;

QString isoWithZone(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, 8 * 3600).toString(Qt::ISODate);
}

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

QString randomDigits(int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    return out;
}

QString randomHex(int bytes) {
    QByteArray b(bytes, Qt::Uninitialized);
    for (char& c : b) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

// HTTP status that goes with a service code.
int httpStatusFor(int code) {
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

const QMap<QString, QString>& defaultConfig() {
    static const QMap<QString, QString> config{
        {QStringLiteral("system.customer_service.description"),
         QStringLiteral(
             "客服在线时间：每天 9:00-22:00。遇到问题请先查看常见问题，或点击下方按钮联系我们。")},
        {QStringLiteral("system.customer_service.button_name"), QStringLiteral("联系在线客服")},
        {QStringLiteral("system.customer_service.url"),
         QStringLiteral("https://support.tarnwick.example/chat")},
        {QStringLiteral("system.user_agreement"),
         QStringLiteral("https://www.tarnwick.example/legal/agreement")},
        {QStringLiteral("system.privacy_policy"),
         QStringLiteral("https://www.tarnwick.example/legal/privacy")},
    };
    return config;
}

// Installer stand-in: on Linux a script that records how it was started.
QByteArray installerScript(const QString& version) {
    return QByteArrayLiteral("#!/bin/sh\n# Tarnwick installer stand-in ") + version.toUtf8() +
           QByteArrayLiteral(
               "\necho \"$(date '+%Y-%m-%d %H:%M:%S') installer $*\" >> "
               "\"${TMPDIR:-/tmp}/tarnwick-demo-installer.log\"\n");
}

struct Reply {
    int code = 0;
    QString message;
    QJsonValue data = QJsonValue(QJsonValue::Null);
};

Reply ok(QJsonValue data = QJsonValue(QJsonValue::Null), QString message = QStringLiteral("成功")) {
    return {0, std::move(message), std::move(data)};
}
Reply fail(int code, QString message) {
    return {code, std::move(message), QJsonValue(QJsonValue::Null)};
}

struct SentCode {
    QString code;
    qint64 expiresAt = 0;
    QString purpose;  // "reset", "bind"
};

}  // namespace

struct DevService::Impl {
    Options options;
    Catalog catalog;
    httplib::Server server;
    std::thread thread;
    int boundPort = 0;

    mutable std::mutex mutex;
    AccountStore store;
    QHash<QString, QPair<QString, qint64>> captchas;      // id -> (answer, expiry)
    QHash<QString, SentCode> codes;                       // target -> last code
    QHash<QString, qint64> lastSent;                      // target -> time
    QHash<QString, QList<qint64>> phoneSends;             // phone -> send times
    std::deque<qint64> sendRequests;                      // times of code requests, all targets
    QHash<QString, std::deque<ScriptedAnswer>> scripted;  // "METHOD path"
    QList<RecordedRequest> recorded;
    QByteArray installer;

    explicit Impl(Options o)
        : options(std::move(o)), catalog(options.catalogSize, options.largeFileMb) {
        installer = installerScript(options.latestVersion);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(boundPort); }

    // ---- persistence -------------------------------------------------------------------

    bool loadState(QString* error) {
        if (options.stateFile.isEmpty()) return true;
        QFile f(options.stateFile);
        if (!f.exists()) return true;
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the state file %1: %2")
                         .arg(options.stateFile, f.errorString());
            return false;
        }
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
            *error = QStringLiteral(
                         "the state file %1 is damaged (%2); move it away or repair it, "
                         "it is not replaced")
                         .arg(options.stateFile, pe.error != QJsonParseError::NoError
                                                     ? pe.errorString()
                                                     : QStringLiteral("not a JSON object"));
            return false;
        }
        try {
            store.loadJson(doc.object());
        } catch (const std::exception& e) {
            *error = QStringLiteral(
                         "the state file %1 is damaged (%2); move it away or repair it, "
                         "it is not replaced")
                         .arg(options.stateFile, QString::fromUtf8(e.what()));
            return false;
        }
        return true;
    }

    void saveState() {
        if (options.stateFile.isEmpty()) return;
        QSaveFile f(options.stateFile);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "devservice: cannot write %s\n", qPrintable(options.stateFile));
            return;
        }
        f.write(QJsonDocument(store.toJson()).toJson(QJsonDocument::Indented));
        if (!f.commit())
            std::fprintf(stderr, "devservice: cannot write %s\n", qPrintable(options.stateFile));
    }

    // ---- helpers -----------------------------------------------------------------------

    static void send(httplib::Response& res, const Reply& r) {
        const QJsonObject envelope{{QStringLiteral("code"), r.code},
                                   {QStringLiteral("message"), r.message},
                                   {QStringLiteral("data"), r.data},
                                   {QStringLiteral("trace_id"), randomHex(8)},
                                   {QStringLiteral("timestamp"), nowSecs()}};
        res.status = httpStatusFor(r.code);
        res.set_content(QJsonDocument(envelope).toJson(QJsonDocument::Compact).toStdString(),
                        "application/json; charset=utf-8");
    }

    static QString bearer(const httplib::Request& req) {
        const std::string h = req.get_header_value("Authorization");
        if (h.rfind("Bearer ", 0) != 0) return {};
        return QString::fromStdString(h.substr(7)).trimmed();
    }

    // The signed-in user of the request, or the failure to answer with.
    std::optional<Reply> authenticate(const httplib::Request& req, QString* userId) {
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

    static std::optional<QJsonObject> jsonBody(const httplib::Request& req) {
        if (req.body.empty()) return QJsonObject{};
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &pe);
        if (pe.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
        return doc.object();
    }

    static QString text(const QJsonObject& o, const char* key) {
        return o.value(QLatin1String(key)).toString().trimmed();
    }

    static QJsonObject loginUser(const Account& a) {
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

    static bool isDigest(const QString& s) {
        static const QRegularExpression re(QStringLiteral("^[0-9a-fA-F]{32}$"));
        return re.match(s).hasMatch();
    }
    static bool isPhone(const QString& s) {
        static const QRegularExpression re(QStringLiteral("^1[3-9][0-9]{9}$"));
        return re.match(s).hasMatch();
    }
    static bool isEmail(const QString& s) {
        static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        return re.match(s).hasMatch();
    }

    // Checks and uses up a captcha.
    bool takeCaptcha(const QString& id, const QString& answer) {
        auto it = captchas.find(id);
        if (it == captchas.end()) return false;
        const bool good = it->second > nowSecs() && it->first == answer.trimmed();
        captchas.erase(it);
        return good;
    }

    // Applies the sending limits and "sends" a code. Nothing: sent.
    std::optional<Reply> sendCode(const QString& target, bool isPhone, const QString& purpose) {
        const qint64 now = nowSecs();
        while (!sendRequests.empty() && sendRequests.front() <= now - 60) sendRequests.pop_front();
        if (int(sendRequests.size()) >= kRequestsPerMinuteLimit)
            return fail(4302, QStringLiteral("请求过于频繁，请稍后再试"));
        if (lastSent.contains(target) && now - lastSent.value(target) < kResendInterval)
            return fail(4201, QStringLiteral("发送频率过高，请稍后再试"));
        if (isPhone) {
            QList<qint64>& times = phoneSends[target];
            times.erase(std::remove_if(times.begin(), times.end(),
                                       [now](qint64 t) { return t <= now - 86400; }),
                        times.end());
            if (times.size() >= kPhoneDailyLimit)
                return fail(4304, QStringLiteral("该手机号今日发送次数已达上限"));
            const auto lastHour = std::count_if(times.begin(), times.end(),
                                                [now](qint64 t) { return t > now - 3600; });
            if (lastHour >= kPhoneHourlyLimit)
                return fail(4303, QStringLiteral("该手机号发送过于频繁，请稍后再试"));
            times.push_back(now);
        }
        sendRequests.push_back(now);
        lastSent[target] = now;
        const QString code = randomDigits(6);
        codes[target] = {code, now + kCodeLifetime, purpose};
        std::printf("[%s] %s %s\n", isPhone ? "sms" : "mail", qPrintable(target), qPrintable(code));
        std::fflush(stdout);
        return std::nullopt;
    }

    bool takeCode(const QString& target, const QString& code, const QString& purpose) {
        auto it = codes.find(target);
        if (it == codes.end() || it->purpose != purpose || it->expiresAt <= nowSecs() ||
            it->code != code.trimmed())
            return false;
        codes.erase(it);
        return true;
    }

    static int intParam(const httplib::Request& req, const char* name, int fallback) {
        if (!req.has_param(name)) return fallback;
        bool okNum = false;
        const int v = QString::fromStdString(req.get_param_value(name)).toInt(&okNum);
        return okNum ? v : -1;
    }

    // ---- routes ------------------------------------------------------------------------

    Reply route(const httplib::Request& req, httplib::Response& res, bool* handledRaw) {
        const QString path = QString::fromStdString(req.path);
        const QString method = QString::fromStdString(req.method);
        const bool get = method == QLatin1String("GET") || method == QLatin1String("HEAD");
        const bool post = method == QLatin1String("POST");
        static const QRegularExpression assistantRe(QStringLiteral("^/api/v1/assistants/([^/]+)$"));
        static const QRegularExpression downloadRe(
            QStringLiteral("^/api/v1/assistants/([^/]+)/download$"));
        static const QRegularExpression libraryItemRe(
            QStringLiteral("^/api/v1/users/me/assistants/([^/]+)$"));
        static const QRegularExpression fileRe(
            QStringLiteral("^/files/assistants/([^/]+)/([^/]+)$"));
        static const QRegularExpression installerRe(QStringLiteral("^/files/client/([^/]+)$"));

        if (get) {
            if (auto m = fileRe.match(path); m.hasMatch()) {
                *handledRaw = true;
                serveAssistantFile(m.captured(1), m.captured(2), res);
                return {};
            }
            if (auto m = installerRe.match(path); m.hasMatch()) {
                *handledRaw = true;
                serveInstaller(m.captured(1), res);
                return {};
            }
        }

        if (post && path == QLatin1String("/api/v1/auth/register")) return doRegister(req);
        if (post && path == QLatin1String("/api/v1/auth/login")) return doLogin(req);
        if (post && path == QLatin1String("/api/v1/auth/refresh")) return doRefresh(req);
        if (post && path == QLatin1String("/api/v1/auth/send-reset-code"))
            return doSendResetCode(req);
        if (post && path == QLatin1String("/api/v1/auth/reset-password"))
            return doResetPassword(req);
        if (get && path == QLatin1String("/api/v1/captcha")) return doCaptcha();
        if (get && path == QLatin1String("/api/v1/client/check-update")) return doCheckUpdate(req);
        if (get && path == QLatin1String("/api/v1/client/system-config")) return doSystemConfig();
        if (post && path == QLatin1String("/api/v1/auth/validate")) {
            QString userId;
            if (auto f = authenticate(req, &userId)) return *f;
            return ok(QJsonObject{{QStringLiteral("valid"), true}});
        }

        // Everything below needs a signed-in user.
        const bool known = path.startsWith(QLatin1String("/api/v1/auth/")) ||
                           path.startsWith(QLatin1String("/api/v1/users/")) ||
                           path.startsWith(QLatin1String("/api/v1/assistants"));
        if (!known) {
            res.status = 404;
            *handledRaw = true;
            res.set_content("{\"code\":1001,\"message\":\"接口不存在\",\"data\":null}",
                            "application/json; charset=utf-8");
            return {};
        }
        QString userId;
        if (auto f = authenticate(req, &userId)) return *f;
        Account* account = store.findById(userId);
        if (!account) return fail(3001, QStringLiteral("用户不存在"));

        if (post && path == QLatin1String("/api/v1/auth/logout")) {
            store.closeSessionOf(bearer(req));
            saveState();
            return ok(QJsonValue(QJsonValue::Null), QStringLiteral("已退出登录"));
        }
        if (get && path == QLatin1String("/api/v1/auth/me")) return ok(loginUser(*account));
        if (post && path == QLatin1String("/api/v1/users/me/send-phone-code"))
            return sendBindingCode(req, *account, true);
        if (post && path == QLatin1String("/api/v1/users/me/send-email-code"))
            return sendBindingCode(req, *account, false);
        if (post && path == QLatin1String("/api/v1/users/me/bind-phone"))
            return bindContact(req, *account, true);
        if (post && path == QLatin1String("/api/v1/users/me/bind-email"))
            return bindContact(req, *account, false);
        if (post && path == QLatin1String("/api/v1/users/me/unbind-email"))
            return doUnbindEmail(req, *account);
        if (path == QLatin1String("/api/v1/users/me/assistants")) {
            if (get) return doLibraryList(req, *account);
            if (post) return doLibraryAdd(req, *account);
        }
        if (method == QLatin1String("DELETE")) {
            if (auto m = libraryItemRe.match(path); m.hasMatch())
                return doLibraryRemove(m.captured(1), *account);
        }
        if (get && path == QLatin1String("/api/v1/assistants")) return doCatalog(req);
        if (get && path == QLatin1String("/api/v1/assistants/tags")) return doTags();
        if (get) {
            if (auto m = downloadRe.match(path); m.hasMatch()) {
                const Assistant* a = catalog.find(m.captured(1));
                if (!a) return fail(4001, QStringLiteral("辅助不存在"));
                return ok(catalog.downloadJson(*a, baseUrl()));
            }
            if (auto m = assistantRe.match(path); m.hasMatch()) {
                const Assistant* a = catalog.find(m.captured(1));
                if (!a) return fail(4001, QStringLiteral("辅助不存在"));
                return ok(catalog.detailJson(*a, baseUrl()));
            }
        }
        res.status = 405;
        *handledRaw = true;
        res.set_content("{\"code\":1001,\"message\":\"不支持的请求方法\",\"data\":null}",
                        "application/json; charset=utf-8");
        return {};
    }

    Reply doRegister(const httplib::Request& req) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QString username = text(*body, "username");
        const QString password = text(*body, "password");
        if (username.isEmpty() || password.isEmpty())
            return fail(1003, QStringLiteral("缺少必填参数"));
        static const QRegularExpression nameRe(QStringLiteral("^[A-Za-z0-9]{6,16}$"));
        if (!nameRe.match(username).hasMatch())
            return fail(1002, QStringLiteral("用户名须为6-16位字母或数字"));
        if (!isDigest(password)) return fail(1002, QStringLiteral("密码格式错误"));
        if (store.findByName(username)) return fail(3002, QStringLiteral("用户已存在"));
        const Account& a = store.create(username, password, nowSecs());
        saveState();
        return ok(
            QJsonObject{{QStringLiteral("user"),
                         QJsonObject{{QStringLiteral("id"), a.id},
                                     {QStringLiteral("username"), a.username},
                                     {QStringLiteral("email"), a.email},
                                     {QStringLiteral("status"), QStringLiteral("active")},
                                     {QStringLiteral("created_at"), isoWithZone(a.createdAt)}}},
                        {QStringLiteral("message"), QStringLiteral("注册成功")}},
            QStringLiteral("注册成功"));
    }

    Reply doLogin(const httplib::Request& req) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QString username = text(*body, "username");
        const QString password = text(*body, "password");
        if (username.isEmpty() || password.isEmpty())
            return fail(1003, QStringLiteral("缺少必填参数"));
        if (!isDigest(password)) return fail(1002, QStringLiteral("密码格式错误"));
        Account* a = store.findByName(username);
        if (!a) return fail(3001, QStringLiteral("用户不存在"));
        if (!AccountStore::checkPassword(*a, password))
            return fail(3003, QStringLiteral("密码错误"));
        const QString deviceId = text(*body, "device_id");
        const qint64 expires = nowSecs() + options.tokenLifetime;
        const auto [access, refresh] = store.openSession(a->id, deviceId, expires);
        saveState();
        return ok(
            QJsonObject{
                {QStringLiteral("access_token"), access},
                {QStringLiteral("refresh_token"), refresh},
                {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                {QStringLiteral("expires_at"), isoWithZone(expires)},
                {QStringLiteral("user"), loginUser(*a)},
                {QStringLiteral("device"),
                 QJsonObject{{QStringLiteral("id"), randomHex(8)},
                             {QStringLiteral("device_name"), text(*body, "device_name")},
                             {QStringLiteral("device_id"), deviceId},
                             {QStringLiteral("device_type"), text(*body, "device_type")},
                             {QStringLiteral("is_new_device"), false}}},
            },
            QStringLiteral("登录成功"));
    }

    Reply doRefresh(const httplib::Request& req) {
        const qint64 expires = nowSecs() + options.tokenLifetime;
        const auto pair = store.refresh(bearer(req), expires);
        if (!pair) return fail(2003, QStringLiteral("刷新令牌无效"));
        saveState();
        return ok(QJsonObject{{QStringLiteral("access_token"), pair->first},
                              {QStringLiteral("refresh_token"), pair->second},
                              {QStringLiteral("expires_at"), isoWithZone(expires)}});
    }

    Reply doSendResetCode(const httplib::Request& req) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QString phone = text(*body, "phone"), email = text(*body, "email");
        if (phone.isEmpty() && email.isEmpty())
            return fail(1003, QStringLiteral("请提供邮箱或手机号"));
        const QString captchaId = text(*body, "captcha_id"),
                      captchaCode = text(*body, "captcha_code");
        if (!phone.isEmpty()) {
            if (!isPhone(phone)) return fail(1002, QStringLiteral("手机号格式错误"));
            if (!takeCaptcha(captchaId, captchaCode))
                return fail(4301, QStringLiteral("图形验证码错误或已失效"));
            if (!store.findByPhone(phone)) return fail(3001, QStringLiteral("该手机号未绑定账号"));
            if (auto f = sendCode(phone, true, QStringLiteral("reset"))) return *f;
        }
        if (!email.isEmpty()) {
            if (!isEmail(email)) return fail(1002, QStringLiteral("邮箱格式错误"));
            if (phone.isEmpty() && !captchaId.isEmpty() && !takeCaptcha(captchaId, captchaCode))
                return fail(4301, QStringLiteral("图形验证码错误或已失效"));
            if (!store.findByEmail(email)) return fail(3001, QStringLiteral("该邮箱未绑定账号"));
            if (auto f = sendCode(email.toLower(), false, QStringLiteral("reset"))) return *f;
        }
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("验证码已发送"));
    }

    Reply doResetPassword(const httplib::Request& req) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QString phone = text(*body, "phone"), email = text(*body, "email").toLower();
        const QString code = text(*body, "code"), password = text(*body, "new_password");
        if ((phone.isEmpty() && email.isEmpty()) || code.isEmpty() || password.isEmpty())
            return fail(1003, QStringLiteral("缺少必填参数"));
        if (!isDigest(password)) return fail(1002, QStringLiteral("密码格式错误"));
        Account* a = !phone.isEmpty() ? store.findByPhone(phone) : store.findByEmail(email);
        if (!a) return fail(3001, QStringLiteral("用户不存在"));
        const QString target = !phone.isEmpty() ? phone : email;
        if (!takeCode(target, code, QStringLiteral("reset")))
            return fail(4101, QStringLiteral("验证码错误或已过期"));
        AccountStore::setPassword(*a, password);
        saveState();
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("密码已重置"));
    }

    Reply doCaptcha() {
        const QString id = randomHex(12);
        const QString answer = randomDigits(4);
        const qint64 expires = nowSecs() + kCaptchaLifetime;
        captchas.insert(id, {answer, expires});
        QString image = QString::fromLatin1(drawCaptchaPng(answer).toBase64());
        if (options.captchaDataPrefix) image.prepend(QStringLiteral("data:image/png;base64,"));
        return ok(QJsonObject{{QStringLiteral("captcha_id"), id},
                              {QStringLiteral("image"), image},
                              {QStringLiteral("expire_seconds"), kCaptchaLifetime},
                              {QStringLiteral("expire_at"), isoWithZone(expires)}});
    }

    Reply doCheckUpdate(const httplib::Request& req) {
        bool okCode = false;
        const qint64 versionCode =
            QString::fromStdString(req.get_param_value("version_code")).toLongLong(&okCode);
        if (!req.has_param("version_code") || !okCode)
            return fail(1002, QStringLiteral("version_code 格式错误"));
        const bool hasUpdate = versionCode < options.latestCode;
        const QString fileName = QStringLiteral("Tarnwick_Setup_%1.exe").arg(options.latestVersion);
        return ok(QJsonObject{
            {QStringLiteral("has_update"), hasUpdate},
            {QStringLiteral("is_force_update"), hasUpdate && options.forceUpdate},
            {QStringLiteral("latest_version"), options.latestVersion},
            {QStringLiteral("latest_version_code"), options.latestCode},
            {QStringLiteral("download_url"),
             baseUrl() + QStringLiteral("/files/client/") + fileName},
            {QStringLiteral("download_url_mirror"), QJsonValue(QJsonValue::Null)},
            {QStringLiteral("file_size"), installer.size()},
            {QStringLiteral("md5"),
             QString::fromLatin1(
                 QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex())},
            {QStringLiteral("sha256"),
             QString::fromLatin1(
                 QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex())},
            {QStringLiteral("release_notes"),
             QStringLiteral("1. 优化启动速度\n2. 修复托盘图标偶尔不显示的问题")},
            {QStringLiteral("min_required_version"), QStringLiteral("1.0.0")},
            {QStringLiteral("publish_date"), QStringLiteral("2026-12-01")},
        });
    }

    Reply doSystemConfig() {
        QMap<QString, QString> config = defaultConfig();
        for (auto it = options.config.begin(); it != options.config.end(); ++it) {
            if (it.value())
                config[it.key()] = *it.value();
            else
                config.remove(it.key());
        }
        QJsonArray items;
        for (auto it = config.begin(); it != config.end(); ++it)
            items.append(QJsonObject{{QStringLiteral("config_key"), it.key()},
                                     {QStringLiteral("config_value"), it.value()}});
        return ok(QJsonObject{{QStringLiteral("configs"), items}});
    }

    // Sends a binding code to a phone number or an e-mail address not bound to another account.
    Reply sendBindingCode(const httplib::Request& req, Account& account, bool phone) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QString target = phone ? text(*body, "phone") : text(*body, "email").toLower();
        if (target.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
        if (phone ? !isPhone(target) : !isEmail(target))
            return fail(1002,
                        phone ? QStringLiteral("手机号格式错误") : QStringLiteral("邮箱格式错误"));
        if (!takeCaptcha(text(*body, "captcha_id"), text(*body, "captcha_code")))
            return fail(4301, QStringLiteral("图形验证码错误或已失效"));
        const Account* other = phone ? store.findByPhone(target) : store.findByEmail(target);
        if (other && other->id != account.id)
            return phone ? fail(4102, QStringLiteral("该手机号已被其他账号绑定"))
                         : fail(4103, QStringLiteral("该邮箱已被其他账号绑定"));
        if (auto f = sendCode(target, phone, QStringLiteral("bind"))) return *f;
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("验证码已发送"));
    }

    // Binds a phone number or an e-mail address after checking the code sent to it.
    Reply bindContact(const httplib::Request& req, Account& account, bool phone) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        QString target = text(*body, phone ? "phone" : "email");
        if (!phone) target = target.toLower();
        const QString code = text(*body, "verify_code");
        if (target.isEmpty() || code.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
        const Account* other = phone ? store.findByPhone(target) : store.findByEmail(target);
        if (other && other->id != account.id)
            return phone ? fail(4102, QStringLiteral("该手机号已被其他账号绑定"))
                         : fail(4103, QStringLiteral("该邮箱已被其他账号绑定"));
        if (!takeCode(target, code, QStringLiteral("bind")))
            return fail(4101, QStringLiteral("验证码错误或已过期"));
        (phone ? account.phone : account.email) = target;
        (phone ? account.phoneVerified : account.emailVerified) = true;
        saveState();
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("绑定成功"));
    }

    Reply doUnbindEmail(const httplib::Request& req, Account& account) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QString password = text(*body, "password");
        if (password.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
        if (!AccountStore::checkPassword(account, password))
            return fail(3003, QStringLiteral("密码错误"));
        account.email.clear();
        account.emailVerified = false;
        saveState();
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("解绑成功"));
    }

    // Paging shared by the catalog and the library: page from 1, page_size 1..100.
    static std::optional<Reply> pageArgs(const httplib::Request& req, int* page, int* pageSize) {
        *page = intParam(req, "page", 1);
        *pageSize = intParam(req, "page_size", 20);
        if (*page < 1 || *pageSize < 1 || *pageSize > 100)
            return fail(1001, QStringLiteral("分页参数错误"));
        return std::nullopt;
    }

    static QJsonObject pageJson(const char* itemsKey, const QJsonArray& items, qsizetype total,
                                int page, int pageSize) {
        return QJsonObject{
            {QLatin1String(itemsKey), items},
            {QStringLiteral("total"), total},
            {QStringLiteral("page"), page},
            {QStringLiteral("page_size"), pageSize},
            {QStringLiteral("total_pages"), qint64((total + pageSize - 1) / pageSize)}};
    }

    Reply doCatalog(const httplib::Request& req) {
        int page = 0, pageSize = 0;
        if (auto f = pageArgs(req, &page, &pageSize)) return *f;
        const auto& all = catalog.assistants();
        // Sorted by sort order, descending; "sort_order" = "asc" reverses it.
        const bool ascending = req.get_param_value("sort_order") == "asc";
        QJsonArray items;
        const qsizetype start = qsizetype(page - 1) * pageSize;
        for (qsizetype i = start; i < all.size() && i < start + pageSize; ++i)
            items.append(catalog.listItemJson(all[ascending ? all.size() - 1 - i : i]));
        return ok(pageJson("assistants", items, all.size(), page, pageSize));
    }

    Reply doTags() {
        QJsonArray tags;
        for (const Tag& t : catalog.tags())
            tags.append(
                QJsonObject{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
        return ok(QJsonObject{{QStringLiteral("tags"), tags}});
    }

    Reply doLibraryList(const httplib::Request& req, const Account& account) {
        int page = 0, pageSize = 0;
        if (auto f = pageArgs(req, &page, &pageSize)) return *f;
        const QVector<LibraryEntry>& entries = store.library(account.id);
        QJsonArray items;
        const qsizetype start = qsizetype(page - 1) * pageSize;
        for (qsizetype i = start; i < entries.size() && i < start + pageSize; ++i) {
            const LibraryEntry& e = entries[i];
            const Assistant* a = catalog.find(e.assistantId);
            items.append(QJsonObject{
                {QStringLiteral("id"), e.id},
                {QStringLiteral("assistant"),
                 QJsonObject{
                     {QStringLiteral("id"), e.assistantId},
                     {QStringLiteral("name"), a ? a->name : QStringLiteral("已下架的辅助")},
                     {QStringLiteral("icon"), QJsonValue(QJsonValue::Null)},
                     {QStringLiteral("version"), a ? a->version : QStringLiteral("0.0.0")}}},
                {QStringLiteral("created_at"), e.createdAt},
            });
        }
        return ok(pageJson("items", items, entries.size(), page, pageSize));
    }

    Reply doLibraryAdd(const httplib::Request& req, const Account& account) {
        const auto body = jsonBody(req);
        if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
        const QJsonValue userId = body->value(QStringLiteral("user_id"));
        const QJsonValue assistantId = body->value(QStringLiteral("assistant_id"));
        if (!userId.isString() || !assistantId.isString())
            return fail(1003, QStringLiteral("缺少必填参数"));
        if (userId.toString() != account.id) return fail(2004, QStringLiteral("禁止访问"));
        if (!catalog.find(assistantId.toString())) return fail(4001, QStringLiteral("辅助不存在"));
        if (store.addToLibrary(account.id, assistantId.toString(), nowSecs())) saveState();
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("已添加"));
    }

    Reply doLibraryRemove(const QString& assistantId, const Account& account) {
        QVector<LibraryEntry>& entries = store.library(account.id);
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const LibraryEntry& e) {
            return e.assistantId == assistantId;
        });
        if (it == entries.end()) return fail(4001, QStringLiteral("辅助不存在"));
        entries.erase(it);
        saveState();
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("已移除"));
    }

    // ---- files -------------------------------------------------------------------------

    void serveAssistantFile(const QString& id, const QString& fileName, httplib::Response& res) {
        const Assistant* a = catalog.find(id);
        if (!a || a->fileName != fileName) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (!a->contentDisposition.isEmpty())
            res.set_header("Content-Disposition", a->contentDisposition.toStdString());
        if (a->generatedSize >= 0) {
            // Streamed in chunks, never held whole.
            res.set_content_provider(static_cast<size_t>(a->generatedSize),
                                     a->contentType.toStdString().c_str(),
                                     [](size_t offset, size_t length, httplib::DataSink& sink) {
                                         char chunk[64 * 1024];
                                         const size_t n = std::min(length, sizeof chunk);
                                         generatedBytes(static_cast<qint64>(offset), chunk, n);
                                         return sink.write(chunk, n);
                                     });
            return;
        }
        res.set_content(a->content.toStdString(), a->contentType.toStdString().c_str());
    }

    void serveInstaller(const QString& fileName, httplib::Response& res) {
        if (fileName != QStringLiteral("Tarnwick_Setup_%1.exe").arg(options.latestVersion)) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.set_content(installer.toStdString(), "application/octet-stream");
    }

    // ---- scripting and recording -------------------------------------------------------

    static RecordedRequest record(const httplib::Request& req) {
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        for (const auto& [k, v] : req.params)
            r.query.insert(QString::fromStdString(k), QString::fromStdString(v));
        for (const auto& [k, v] : req.headers)
            r.headers.insert(QByteArray::fromStdString(k).toLower(), QByteArray::fromStdString(v));
        r.body = QByteArray::fromStdString(req.body);
        return r;
    }

    static void answerScripted(const ScriptedAnswer& a, httplib::Response& res) {
        if (a.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
        res.status = a.status;
        for (const auto& [k, v] : a.headers) res.set_header(k.toStdString(), v.toStdString());
        if (!a.hasBody) return;
        if (a.chunked) {
            const auto body = std::make_shared<std::string>(a.body.toStdString());
            res.set_chunked_content_provider(
                a.contentType.constData(), [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    const size_t n = std::min<size_t>(4096, body->size() - offset);
                    return sink.write(body->data() + offset, n);
                });
            return;
        }
        if (a.dropAfterBytes >= 0) {
            const auto body = std::make_shared<std::string>(a.body.toStdString());
            const size_t cut =
                static_cast<size_t>(std::min<qint64>(a.dropAfterBytes, a.body.size()));
            res.set_content_provider(body->size(), a.contentType.constData(),
                                     [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= cut) return false;  // cut the connection
                                         return sink.write(body->data() + offset, cut - offset);
                                     });
            return;
        }
        res.set_content(a.body.toStdString(), a.contentType.constData());
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        std::optional<ScriptedAnswer> scriptedAnswer;
        {
            std::lock_guard lock(mutex);
            recorded.append(record(req));
            auto it = scripted.find(QString::fromStdString(req.method + ' ' + req.path));
            if (it != scripted.end() && !it->empty()) {
                scriptedAnswer = it->front();
                it->pop_front();
            }
        }
        if (scriptedAnswer) {
            answerScripted(*scriptedAnswer, res);
            return;
        }
        std::lock_guard lock(mutex);
        bool raw = false;
        Reply reply;
        try {
            reply = route(req, res, &raw);
        } catch (const std::exception& e) {
            reply = fail(9001, QStringLiteral("服务端内部错误"));
            std::fprintf(stderr, "devservice: %s %s failed: %s\n", req.method.c_str(),
                         req.path.c_str(), e.what());
        }
        if (!raw) send(res, reply);
    }
};

DevService::DevService(Options options) : _d(std::make_unique<Impl>(std::move(options))) {}

DevService::~DevService() {
    stop();
}

bool DevService::start(QString* error) {
    if (!_d->loadState(error)) return false;
    auto& server = _d->server;
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        _d->handle(req, res);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Delete(".*", handler);
    server.Put(".*", handler);
    server.set_payload_max_length(1024 * 1024);
    // Idle keep-alive connections are dropped soon, so stopping never waits long for them.
    server.set_keep_alive_timeout(1);
    server.set_tcp_nodelay(true);
    thread_local Clock::time_point started;
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        started = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (_d->options.logRequests) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                    .count();
            // Method, path and status only: queries, headers and bodies may carry secrets.
            std::printf("%s %s %d %lldms\n", req.method.c_str(), req.path.c_str(), res.status,
                        static_cast<long long>(ms));
            std::fflush(stdout);
        });
    }
    const int port =
        _d->options.port == 0
            ? server.bind_to_any_port("127.0.0.1")
            : (server.bind_to_port("127.0.0.1", _d->options.port) ? _d->options.port : -1);
    if (port <= 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(_d->options.port);
        return false;
    }
    _d->boundPort = port;
    _d->thread = std::thread([this] { _d->server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevService::stop() {
    if (_d->thread.joinable()) {
        _d->server.stop();
        _d->thread.join();
    }
}

int DevService::port() const {
    return _d->boundPort;
}
QString DevService::baseUrl() const {
    return _d->baseUrl();
}

void DevService::script(const QString& method, const QString& path, ScriptedAnswer answer) {
    std::lock_guard lock(_d->mutex);
    _d->scripted[method + QLatin1Char(' ') + path].push_back(std::move(answer));
}

QList<RecordedRequest> DevService::requests() const {
    std::lock_guard lock(_d->mutex);
    return _d->recorded;
}

QList<RecordedRequest> DevService::requestsTo(const QString& method, const QString& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : requests())
        if (r.method == method && r.path == path) out.append(r);
    return out;
}

void DevService::clearRequests() {
    std::lock_guard lock(_d->mutex);
    _d->recorded.clear();
}

QString DevService::lastCodeSentTo(const QString& target) const {
    std::lock_guard lock(_d->mutex);
    return _d->codes.value(target).code;
}

QString DevService::captchaAnswer(const QString& captchaId) const {
    std::lock_guard lock(_d->mutex);
    return _d->captchas.value(captchaId).first;
}

}  // namespace devservice
