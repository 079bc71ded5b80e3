/*
 * Sends the account calls (verification codes, binding and unbinding a phone or email) and the
 * personal library calls through the base service's request and call, and turns the service's
 * refusal codes into Failure values. Each call passes a prefix text and a code mapper. Most calls
 * use convertToFailure. The two code-sending calls use convertSendCodeFailure, which falls back on
 * convertToFailure. post covers the calls whose answer carries no data, so they have no parser.
 */
#include "services/user_api_service.h"

#include "constants/api_constants.h"
#include "crypto_utils.h"
#include "services/api_error_message.h"

namespace tarnwick {

// Auth, not-found and validation codes take the fixed table text from ApiErrorMessage. The 41xx
// and 43xx codes have texts written here. For 9001–9003 and 429xx the envelope's message is used,
// or a fallback when it is empty. Any other code becomes a ServerFailure with the code appended.
Failure UserApiService::convertToFailure(qint64 code, const QString& message) {
    const QString fixed = ApiErrorMessage::getMessage(code);
    // Only an empty message counts as missing; a message of spaces is kept as it is.
    const auto orDefault = [&message](const char16_t* fallback) {
        return message.isEmpty() ? QString::fromUtf16(fallback) : message;
    };
    switch (code) {
        case 2001:
        case 2002:
        case 2003:
            return AuthFailure(fixed);
        case 3001:
            return NotFoundFailure(fixed);
        case 3003:
            return ValidationFailure(fixed);
        case 4101:
            return ValidationFailure(QStringLiteral("验证码错误或已过期"));
        case 4102:
            return ValidationFailure(QStringLiteral("该手机号已被其他账号绑定"));
        case 4103:
            return ValidationFailure(QStringLiteral("该邮箱已被其他账号绑定"));
        case 4201:
            return ValidationFailure(QStringLiteral("发送频率过高，请稍后再试"));
        case 4301:
            return ValidationFailure(QStringLiteral("图形验证码错误或已失效"));
        case 4302:
            return ValidationFailure(QStringLiteral("请求过于频繁，请稍后再试"));
        case 4303:
            return ValidationFailure(QStringLiteral("该手机号发送过于频繁，请稍后再试"));
        case 4304:
            return ValidationFailure(QStringLiteral("该手机号今日发送次数已达上限"));
        case 9001:
            return ServerFailure(orDefault(u"服务端内部错误，请稍后再试"));
        case 9002:
            return ServerFailure(orDefault(u"数据库错误，请联系管理员"));
        case 9003:
            return ServerFailure(orDefault(u"服务暂时不可用，请稍后再试"));
        default:
            break;
    }
    // This is checked after the switch, so a code in this range that is not listed above reaches
    // it. For example, 42950 with an empty message gives the fixed fallback text.
    if (code >= 42900 && code <= 42999)
        return ValidationFailure(orDefault(u"请求过于频繁，请稍后再试"));
    // For example, code 1001 gives getMessage(1001) + " (1001)". convertSendCodeFailure spots this
    // case by rebuilding the same text.
    return ServerFailure(fixed + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')'));
}

Failure UserApiService::convertSendCodeFailure(qint64 code, const QString& message) {
    const Failure mapped = convertToFailure(code, message);
    const bool requestFormat = code >= 1001 && code <= 1003;
    // This is true exactly when convertToFailure reached its last line, because only that line
    // appends " (code)". Codes 1001–1003 also land there, so both flags can be true; requestFormat
    // then picks the failure type.
    const bool inNoTable = mapped.message() == ApiErrorMessage::getMessage(code) +
                                                   QStringLiteral(" (") + QString::number(code) +
                                                   QLatin1Char(')');
    // For example, code 1002 with the message "phone invalid" gives ValidationFailure("phone
    // invalid"), and code 7000 with "busy" gives ServerFailure("busy"). A blank or all-space
    // message keeps the mapped table failure.
    if ((requestFormat || inNoTable) && !message.trimmed().isEmpty())
        return requestFormat ? ValidationFailure(message) : ServerFailure(message);
    return mapped;
}

// The empty last argument means no parser, because a void result needs nothing from the answer's
// data.
QCoro::Task<Result<void>> UserApiService::post(QString path, QJsonObject body, QString prefix,
                                               CodeMapper mapCode) {
    co_return co_await call<void>(request("POST", std::move(path), std::move(body)),
                                  std::move(prefix), mapCode, {});
}

QCoro::Task<Result<void>> UserApiService::sendPhoneCode(CaptchaAnswer captcha, QString phone) {
    const QJsonObject body{{QStringLiteral("phone"), phone},
                           {QStringLiteral("captcha_id"), captcha.captchaId},
                           {QStringLiteral("captcha_code"), captcha.captchaCode},
                           {QStringLiteral("scene"), QStringLiteral("bind")}};
    // The scene is fixed to "bind", so this code only serves phone binding.
    co_return co_await post(ApiConstants::sendPhoneCode, body,
                            QStringLiteral("发送手机验证码失败: "),
                            &UserApiService::convertSendCodeFailure);
}

QCoro::Task<Result<void>> UserApiService::sendEmailCode(CaptchaAnswer captcha, QString email) {
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("captcha_id"), captcha.captchaId},
                           {QStringLiteral("captcha_code"), captcha.captchaCode}};
    co_return co_await post(ApiConstants::sendEmailCode, body,
                            QStringLiteral("发送邮箱验证码失败: "),
                            &UserApiService::convertSendCodeFailure);
}

QCoro::Task<Result<void>> UserApiService::bindPhone(QString phone, QString code) {
    const QJsonObject body{{QStringLiteral("phone"), phone}, {QStringLiteral("verify_code"), code}};
    const QString prefix = QStringLiteral("绑定手机号失败: ");
    co_return co_await post(ApiConstants::bindPhone, body, prefix);
}

QCoro::Task<Result<void>> UserApiService::bindEmail(QString email, QString code) {
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("verify_code"), code}};
    const QString prefix = QStringLiteral("绑定邮箱失败: ");
    co_return co_await post(ApiConstants::bindEmail, body, prefix);
}

QCoro::Task<Result<void>> UserApiService::unbindEmail(QString password) {
    // The password is sent as its MD5 hash, not as the typed text.
    const QJsonObject body{{QStringLiteral("password"), crypto_utils::md5Hash(password)}};
    const QString prefix = QStringLiteral("解绑邮箱失败: ");
    co_return co_await post(ApiConstants::unbindEmail, body, prefix);
}

QCoro::Task<Result<void>> UserApiService::addToMyAssistants(QString assistantId, QString userId) {
    const QJsonObject body{{QStringLiteral("user_id"), userId},
                           {QStringLiteral("assistant_id"), assistantId}};
    co_return co_await post(ApiConstants::userAssistants, body,
                            QStringLiteral("添加到我的辅助失败: "));
}

// The page size is fixed at 20 and the page number is sent unchecked. The list is parsed from the
// envelope's data through requireData.
QCoro::Task<Result<UserAssistantListResponse>> UserApiService::getMyAssistants(int page) {
    HttpRequest r = request("GET", ApiConstants::userAssistants, std::nullopt,
                            {qMakePair(QStringLiteral("page"), QString::number(page)),
                             qMakePair(QStringLiteral("page_size"), QStringLiteral("20"))});
    const QString prefix = QStringLiteral("获取我的辅助失败: ");
    co_return co_await call<UserAssistantListResponse>(
        std::move(r), prefix, &UserApiService::convertToFailure,
        [](const ApiResponse& a) { return UserAssistantListResponse::fromJson(requireData(a)); });
}

QCoro::Task<Result<void>> UserApiService::removeFromMyAssistants(QString assistantId) {
    const QString prefix = QStringLiteral("从我的辅助移除失败: ");
    // The assistant id goes into the path, and the DELETE carries no body.
    co_return co_await call<void>(request("DELETE", ApiConstants::userAssistantDelete(assistantId)),
                                  prefix, &UserApiService::convertToFailure, {});
}

}  // namespace tarnwick
