// Accounts: registration, sign-in, renewal, password reset, captcha, sign-out and "me".

#include "captcha_image.h"
#include "router.h"

namespace devservice {

namespace {

// Turns a refusal returned by VerificationCodes::send into a failure envelope that keeps the
// refusal's own code and message.
Reply refusal(const VerificationCodes::Refusal& r) {
    return fail(r.code, r.message);
}

// The checks run in a fixed order, and the first one that fails decides the reply: a malformed
// body gives 1002, a missing field 1003, a bad name or password format 1002, and a taken name
// 3002. Only when every check passes is the account created and the state saved.
Reply doRegister(ServiceState& s, const httplib::Request& req) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    const QString username = text(*body, "username");
    const QString password = text(*body, "password");
    if (username.isEmpty() || password.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
    if (!isUserName(username)) return fail(1002, QStringLiteral("用户名须为6-16位字母或数字"));
    if (!isDigest(password)) return fail(1002, QStringLiteral("密码格式错误"));
    // A duplicate user name is refused here, before anything is written to the store.
    if (s.store.findByName(username)) return fail(3002, QStringLiteral("用户已存在"));
    const Account& a = s.store.create(username, password, nowSecs());
    // The state is saved only on this path, because every earlier return leaves the store as it
    // was.
    s.saveState();
    return ok(QJsonObject{{QStringLiteral("user"),
                           QJsonObject{{QStringLiteral("id"), a.id},
                                       {QStringLiteral("username"), a.username},
                                       {QStringLiteral("email"), a.email},
                                       {QStringLiteral("status"), QStringLiteral("active")},
                                       {QStringLiteral("created_at"), isoWithZone(a.createdAt)}}},
                          {QStringLiteral("message"), QStringLiteral("注册成功")}},
              QStringLiteral("注册成功"));
}

// An unknown name gives 3001 and a wrong password gives 3003, so a caller can tell the two apart.
// The password has to pass isDigest before the lookup is made.
Reply doLogin(ServiceState& s, const httplib::Request& req) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    const QString username = text(*body, "username");
    const QString password = text(*body, "password");
    if (username.isEmpty() || password.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
    if (!isDigest(password)) return fail(1002, QStringLiteral("密码格式错误"));
    Account* a = s.store.findByName(username);
    if (!a) return fail(3001, QStringLiteral("用户不存在"));
    if (!AccountStore::checkPassword(*a, password)) return fail(3003, QStringLiteral("密码错误"));
    const QString deviceId = text(*body, "device_id");
    // One expiry value serves both the session and the reply's expires_at. For example, with now
    // at 1000 and a tokenLifetime of 3600, both get 4600.
    const qint64 expires = nowSecs() + s.options.tokenLifetime;
    const auto [access, refresh] = s.store.openSession(a->id, deviceId, expires);
    s.saveState();
    // The device block repeats the body's device fields. Its id is a new randomHex(8) on each
    // login and is not given to openSession. is_new_device is always false.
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

// The refresh token is read from the bearer header, not from the body. The route is registered as
// open, so it needs no valid access token. If store.refresh gives back nothing, the reply is 2003.
Reply doRefresh(ServiceState& s, const httplib::Request& req) {
    const qint64 expires = nowSecs() + s.options.tokenLifetime;
    const auto pair = s.store.refresh(bearer(req), expires);
    if (!pair) return fail(2003, QStringLiteral("刷新令牌无效"));
    s.saveState();
    return ok(QJsonObject{{QStringLiteral("access_token"), pair->first},
                          {QStringLiteral("refresh_token"), pair->second},
                          {QStringLiteral("expires_at"), isoWithZone(expires)}});
}

// A phone and an e-mail address may both be given. The phone branch runs first, then the e-mail
// branch. When both are present the captcha is checked only in the phone branch, and a failure in
// the e-mail branch still returns an error even though the phone code was already sent.
Reply doSendResetCode(ServiceState& s, const httplib::Request& req) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    const QString phone = text(*body, "phone"), email = text(*body, "email");
    if (phone.isEmpty() && email.isEmpty()) return fail(1003, QStringLiteral("请提供邮箱或手机号"));
    const QString captchaId = text(*body, "captcha_id"), captchaCode = text(*body, "captcha_code");
    const qint64 now = nowSecs();
    if (!phone.isEmpty()) {
        if (!isPhone(phone)) return fail(1002, QStringLiteral("手机号格式错误"));
        // For the phone way the captcha is checked before the number is looked up. Without a valid
        // captcha the reply is 4301, whether or not the number is bound.
        if (!s.codes.takeCaptcha(captchaId, captchaCode, now))
            return fail(4301, QStringLiteral("图形验证码错误或已失效"));
        if (!s.store.findByPhone(phone)) return fail(3001, QStringLiteral("该手机号未绑定账号"));
        // send returns nothing when the code goes out. The true flag marks the target as a phone
        // number.
        if (auto r = s.codes.send(phone, true, QStringLiteral("reset"), now)) return refusal(*r);
    }
    if (!email.isEmpty()) {
        if (!isEmail(email)) return fail(1002, QStringLiteral("邮箱格式错误"));
        // The e-mail way asks for no captcha; one is checked only when an answer came with it
        // (the client sends the identifier of the captcha it loaded either way).
        if (phone.isEmpty() && !captchaCode.isEmpty() &&
            !s.codes.takeCaptcha(captchaId, captchaCode, now))
            return fail(4301, QStringLiteral("图形验证码错误或已失效"));
        if (!s.store.findByEmail(email)) return fail(3001, QStringLiteral("该邮箱未绑定账号"));
        // The address is lowercased before sending. doResetPassword lowercases it the same way
        // before take, so the two targets match.
        if (auto r = s.codes.send(email.toLower(), false, QStringLiteral("reset"), now))
            return refusal(*r);
    }
    // Success carries a null data field.
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("验证码已发送"));
}

// When both contacts are given, the phone number wins, both for the account lookup and for the
// code target. The account lookup comes before the code check, so an unknown user gets 3001 before
// take is ever called.
Reply doResetPassword(ServiceState& s, const httplib::Request& req) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    const QString phone = text(*body, "phone"), email = text(*body, "email").toLower();
    const QString code = text(*body, "code"), password = text(*body, "new_password");
    if ((phone.isEmpty() && email.isEmpty()) || code.isEmpty() || password.isEmpty())
        return fail(1003, QStringLiteral("缺少必填参数"));
    if (!isDigest(password)) return fail(1002, QStringLiteral("密码格式错误"));
    Account* a = !phone.isEmpty() ? s.store.findByPhone(phone) : s.store.findByEmail(email);
    if (!a) return fail(3001, QStringLiteral("用户不存在"));
    const QString target = !phone.isEmpty() ? phone : email;
    // Codes are checked under the "reset" purpose, while the binding routes send theirs under
    // "bind".
    if (!s.codes.take(target, code, QStringLiteral("reset"), nowSecs()))
        return fail(4101, QStringLiteral("验证码错误或已过期"));
    // The password is replaced only after the code has been accepted.
    AccountStore::setPassword(*a, password);
    s.saveState();
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("密码已重置"));
}

// The answer comes back through the out-parameter and is drawn into a PNG, which is sent as
// base64. The data: prefix is added only when options.captchaDataPrefix is set. expire_seconds and
// expire_at both come from the same kCaptchaLifetime.
Reply doCaptcha(ServiceState& s) {
    const qint64 expires = nowSecs() + VerificationCodes::kCaptchaLifetime;
    QString answer;
    const QString id = s.codes.newCaptcha(expires, &answer);
    QString image = QString::fromLatin1(drawCaptchaPng(answer).toBase64());
    if (s.options.captchaDataPrefix) image.prepend(QStringLiteral("data:image/png;base64,"));
    return ok(QJsonObject{{QStringLiteral("captcha_id"), id},
                          {QStringLiteral("image"), image},
                          {QStringLiteral("expire_seconds"), VerificationCodes::kCaptchaLifetime},
                          {QStringLiteral("expire_at"), isoWithZone(expires)}});
}

}  // namespace

// Each handler captures the shared ServiceState by reference. The Router runs handlers under the
// state lock, so they use the store and the codes directly.
void addAccountRoutes(Router& router) {
    ServiceState& s = router.state();
    router.open("POST", "/api/v1/auth/register",
                [&s](const auto& req) { return doRegister(s, req); });
    router.open("POST", "/api/v1/auth/login", [&s](const auto& req) { return doLogin(s, req); });
    router.open("POST", "/api/v1/auth/refresh",
                [&s](const auto& req) { return doRefresh(s, req); });
    router.open("POST", "/api/v1/auth/send-reset-code",
                [&s](const auto& req) { return doSendResetCode(s, req); });
    router.open("POST", "/api/v1/auth/reset-password",
                [&s](const auto& req) { return doResetPassword(s, req); });
    router.open("GET", "/api/v1/captcha", [&s](const auto&) { return doCaptcha(s); });
    // This route is open, not signedIn, so it returns authenticate's own failure reply unchanged.
    // A good token yields only valid: true.
    router.open("POST", "/api/v1/auth/validate", [&s](const httplib::Request& req) {
        QString userId;
        if (auto failure = s.authenticate(req, &userId)) return *failure;
        return ok(QJsonObject{{QStringLiteral("valid"), true}});
    });
    // Only the session found by this request's bearer token is closed.
    router.signedIn("POST", "/api/v1/auth/logout", [&s](const httplib::Request& req, Account&) {
        s.store.closeSessionOf(bearer(req));
        s.saveState();
        return ok(QJsonValue(QJsonValue::Null), QStringLiteral("已退出登录"));
    });
    router.signedIn("GET", "/api/v1/auth/me",
                    [](const auto&, Account& account) { return ok(loginUser(account)); });
}

}  // namespace devservice
