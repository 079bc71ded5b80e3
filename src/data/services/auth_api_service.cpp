/*
 * Issues the account requests (sign-in, registration, sign-out, current user and password reset)
 * through BaseApiService::call. Each password is hashed with MD5 before it leaves the client.
 * Every request maps non-zero service codes with convertToFailure, so input errors, sign-in errors
 * and other server errors arrive as different Failure kinds.
 */
#include "services/auth_api_service.h"

#include "constants/api_constants.h"
#include "crypto_utils.h"
#include "services/api_error_message.h"

namespace tarnwick {

Failure AuthApiService::convertToFailure(qint64 code, const QString& message) {
    // An empty envelope message falls back to the fixed table text. Example: code 3003 with no
    // message becomes an AuthFailure carrying the table's text for 3003, while code 2004 falls to
    // the default and becomes a ServerFailure.
    const QString text = message.isEmpty() ? ApiErrorMessage::getMessage(code) : message;
    switch (code) {
        case 1001:
        case 1002:
        case 1003:
        case 3002:
            return ValidationFailure(text);
        case 2001:
        case 2002:
        case 2003:
        case 3001:
        case 3003:
            return AuthFailure(text);
        default:
            return ServerFailure(text);
    }
}

QCoro::Task<Result<LoginResponseData>> AuthApiService::login(SignInRequest signIn) {
    // Only a null QString becomes nullopt; an empty but non-null device field is still sent as a
    // value.
    const auto orNull = [](const QString& s) {
        return s.isNull() ? std::nullopt : std::optional<QString>(s);
    };
    const LoginRequest body{signIn.username, crypto_utils::md5Hash(signIn.password),
                            orNull(signIn.device.deviceName), orNull(signIn.device.deviceId),
                            orNull(signIn.device.deviceType)};
    co_return co_await call<LoginResponseData>(
        request("POST", ApiConstants::login, record::toJson(body)), QStringLiteral("登录失败: "),
        &AuthApiService::convertToFailure,
        [](const ApiResponse& r) { return record::fromJson<LoginResponseData>(requireData(r)); });
}

QCoro::Task<Result<RegisterResponseData>> AuthApiService::registerUser(NewAccount account) {
    const RegisterRequest body{account.username, crypto_utils::md5Hash(account.password)};
    co_return co_await call<RegisterResponseData>(
        request("POST", ApiConstants::registerPath, record::toJson(body)),
        QStringLiteral("注册失败: "), &AuthApiService::convertToFailure,
        [](const ApiResponse& r) -> RegisterResponseData {
            // Checked here so that an empty registration answer reports its own server failure.
            // CallFailure reaches the caller as it is, without the prefix, in place of the
            // missing-key error from requireData.
            if (r.data.isUndefined() || r.data.isNull())
                throw CallFailure(ServerFailure(QStringLiteral("注册响应数据为空")));
            return record::fromJson<RegisterResponseData>(requireData(r));
        });
}

QCoro::Task<Result<void>> AuthApiService::logout() {
    // The empty converter is never called, because for a void result call() returns success as
    // soon as the code is 0.
    co_return co_await call<void>(request("POST", ApiConstants::logout),
                                  QStringLiteral("登出失败: "), &AuthApiService::convertToFailure,
                                  {});
}

QCoro::Task<Result<LoginUser>> AuthApiService::getCurrentUser() {
    co_return co_await call<LoginUser>(
        request("GET", ApiConstants::me), QStringLiteral("获取用户信息失败: "),
        &AuthApiService::convertToFailure,
        [](const ApiResponse& r) { return record::fromJson<LoginUser>(requireData(r)); });
}

QCoro::Task<Result<void>> AuthApiService::sendResetCode(ResetCodeRequest reset) {
    // Checked before any request is built, so a call with neither email nor phone never reaches
    // the network.
    if (reset.email.isEmpty() && reset.phone.isEmpty())
        co_return Result<void>::failure(ValidationFailure(QStringLiteral("请提供邮箱或手机号")));
    // The captcha fields are always sent. Email and phone are each added only when non-empty, so
    // both go out when both are given.
    QJsonObject body{{QStringLiteral("captcha_id"), reset.captcha.captchaId},
                     {QStringLiteral("captcha_code"), reset.captcha.captchaCode}};
    if (!reset.email.isEmpty()) body.insert(QStringLiteral("email"), reset.email);
    if (!reset.phone.isEmpty()) body.insert(QStringLiteral("phone"), reset.phone);
    co_return co_await call<void>(request("POST", ApiConstants::sendResetCode, body),
                                  QStringLiteral("发送重置验证码失败: "),
                                  &AuthApiService::convertToFailure, {});
}

QCoro::Task<Result<void>> AuthApiService::resetPassword(PasswordReset reset) {
    if (reset.email.isEmpty() && reset.phone.isEmpty())
        co_return Result<void>::failure(ValidationFailure(QStringLiteral("请提供邮箱或手机号")));
    QJsonObject body{{QStringLiteral("code"), reset.code},
                     {QStringLiteral("new_password"), crypto_utils::md5Hash(reset.newPassword)}};
    if (!reset.email.isEmpty()) body.insert(QStringLiteral("email"), reset.email);
    if (!reset.phone.isEmpty()) body.insert(QStringLiteral("phone"), reset.phone);
    co_return co_await call<void>(request("POST", ApiConstants::resetPassword, body),
                                  QStringLiteral("重置密码失败: "),
                                  &AuthApiService::convertToFailure, {});
}

}  // namespace tarnwick
