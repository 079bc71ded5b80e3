// The signed-in user's contacts: binding codes, binding a phone or an e-mail, unbinding e-mail.

#include "router.h"

namespace devservice {

namespace {

// A phone number owned by someone else gives 4102; an e-mail address gives 4103.
Reply taken(bool phone) {
    return phone ? fail(4102, QStringLiteral("该手机号已被其他账号绑定"))
                 : fail(4103, QStringLiteral("该邮箱已被其他账号绑定"));
}

// Sends a binding code to a phone number or an e-mail address not bound to another account.
Reply sendBindingCode(ServiceState& s, const httplib::Request& req, Account& account, bool phone) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    // E-mail targets are lowercased and phone numbers are kept as given. bindContact does the
    // same, so the code is sent and taken under the same target.
    const QString target = phone ? text(*body, "phone") : text(*body, "email").toLower();
    if (target.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
    if (phone ? !isPhone(target) : !isEmail(target))
        return fail(1002,
                    phone ? QStringLiteral("手机号格式错误") : QStringLiteral("邮箱格式错误"));
    const qint64 now = nowSecs();
    // Both the phone way and the e-mail way need a valid captcha here, unlike the e-mail way of
    // the reset code.
    if (!s.codes.takeCaptcha(text(*body, "captcha_id"), text(*body, "captcha_code"), now))
        return fail(4301, QStringLiteral("图形验证码错误或已失效"));
    const Account* other = phone ? s.store.findByPhone(target) : s.store.findByEmail(target);
    // A contact already bound to this same account passes this check. Only another account's
    // ownership refuses it.
    if (other && other->id != account.id) return taken(phone);
    // Codes go out under the "bind" purpose, which keeps them apart from reset codes.
    if (auto r = s.codes.send(target, phone, QStringLiteral("bind"), now))
        return fail(r->code, r->message);
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("验证码已发送"));
}

// Binds a phone number or an e-mail address after checking the code sent to it.
Reply bindContact(ServiceState& s, const httplib::Request& req, Account& account, bool phone) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    QString target = text(*body, phone ? "phone" : "email");
    if (!phone) target = target.toLower();
    const QString code = text(*body, "verify_code");
    if (target.isEmpty() || code.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
    // Ownership is checked again at bind time, because another account may have bound the contact
    // after the code was sent.
    const Account* other = phone ? s.store.findByPhone(target) : s.store.findByEmail(target);
    if (other && other->id != account.id) return taken(phone);
    // The code is taken only after the ownership check passes. The account fields are set only
    // after the code is accepted.
    if (!s.codes.take(target, code, QStringLiteral("bind"), nowSecs()))
        return fail(4101, QStringLiteral("验证码错误或已过期"));
    (phone ? account.phone : account.email) = target;
    (phone ? account.phoneVerified : account.emailVerified) = true;
    s.saveState();
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("绑定成功"));
}

// The password must match before the e-mail address and its verified flag are cleared. There is no
// check that an address was bound, so the call succeeds either way.
Reply doUnbindEmail(ServiceState& s, const httplib::Request& req, Account& account) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    const QString password = text(*body, "password");
    if (password.isEmpty()) return fail(1003, QStringLiteral("缺少必填参数"));
    if (!AccountStore::checkPassword(account, password))
        return fail(3003, QStringLiteral("密码错误"));
    account.email.clear();
    account.emailVerified = false;
    s.saveState();
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("解绑成功"));
}

}  // namespace

void addBindingRoutes(Router& router) {
    ServiceState& s = router.state();
    // One pass registers the phone pair of routes and the other the e-mail pair. Each lambda
    // captures its phone flag by value.
    for (const bool phone : {true, false}) {
        router.signedIn(
            "POST", phone ? "/api/v1/users/me/send-phone-code" : "/api/v1/users/me/send-email-code",
            [&s, phone](const httplib::Request& req, Account& account) {
                return sendBindingCode(s, req, account, phone);
            });
        router.signedIn("POST",
                        phone ? "/api/v1/users/me/bind-phone" : "/api/v1/users/me/bind-email",
                        [&s, phone](const httplib::Request& req, Account& account) {
                            return bindContact(s, req, account, phone);
                        });
    }
    router.signedIn("POST", "/api/v1/users/me/unbind-email",
                    [&s](const httplib::Request& req, Account& account) {
                        return doUnbindEmail(s, req, account);
                    });
}

}  // namespace devservice
