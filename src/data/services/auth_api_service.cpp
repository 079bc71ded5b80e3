#include "services/auth_api_service.h"

#include "constants/api_constants.h"
#include "crypto_utils.h"
#include "services/api_error_message.h"

namespace tarnwick {

Failure AuthApiService::convertToFailure(qint64 code, const QString& message) {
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

QCoro::Task<Result<LoginResponseData>> AuthApiService::login(QString deviceId, QString deviceName,
                                                             QString deviceType, QString password,
                                                             QString username) {
    const auto orNull = [](const QString& s) {
        return s.isNull() ? std::nullopt : std::optional<QString>(s);
    };
    const LoginRequest body{username, crypto_utils::md5Hash(password), orNull(deviceName),
                            orNull(deviceId), orNull(deviceType)};
    co_return co_await call<LoginResponseData>(
        request("POST", ApiConstants::login, record::toJson(body)), QStringLiteral("登录失败: "),
        &AuthApiService::convertToFailure,
        [](const ApiResponse& r) { return record::fromJson<LoginResponseData>(requireData(r)); });
}

QCoro::Task<Result<RegisterResponseData>> AuthApiService::registerUser(QString password,
                                                                       QString username) {
    const RegisterRequest body{username, crypto_utils::md5Hash(password)};
    co_return co_await call<RegisterResponseData>(
        request("POST", ApiConstants::registerPath, record::toJson(body)),
        QStringLiteral("注册失败: "), &AuthApiService::convertToFailure,
        [](const ApiResponse& r) -> RegisterResponseData {
            if (r.data.isUndefined() || r.data.isNull())
                throw CallFailure(ServerFailure(QStringLiteral("注册响应数据为空")));
            return record::fromJson<RegisterResponseData>(requireData(r));
        });
}

QCoro::Task<Result<void>> AuthApiService::logout() {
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

QCoro::Task<Result<void>> AuthApiService::sendResetCode(QString captchaCode, QString captchaId,
                                                        QString email, QString phone) {
    if (email.isEmpty() && phone.isEmpty())
        co_return Result<void>::failure(ValidationFailure(QStringLiteral("请提供邮箱或手机号")));
    QJsonObject body{{QStringLiteral("captcha_id"), captchaId},
                     {QStringLiteral("captcha_code"), captchaCode}};
    if (!email.isEmpty()) body.insert(QStringLiteral("email"), email);
    if (!phone.isEmpty()) body.insert(QStringLiteral("phone"), phone);
    co_return co_await call<void>(request("POST", ApiConstants::sendResetCode, body),
                                  QStringLiteral("发送重置验证码失败: "),
                                  &AuthApiService::convertToFailure, {});
}

QCoro::Task<Result<void>> AuthApiService::resetPassword(QString code, QString email,
                                                        QString newPassword, QString phone) {
    if (email.isEmpty() && phone.isEmpty())
        co_return Result<void>::failure(ValidationFailure(QStringLiteral("请提供邮箱或手机号")));
    QJsonObject body{{QStringLiteral("code"), code},
                     {QStringLiteral("new_password"), crypto_utils::md5Hash(newPassword)}};
    if (!email.isEmpty()) body.insert(QStringLiteral("email"), email);
    if (!phone.isEmpty()) body.insert(QStringLiteral("phone"), phone);
    co_return co_await call<void>(request("POST", ApiConstants::resetPassword, body),
                                  QStringLiteral("重置密码失败: "),
                                  &AuthApiService::convertToFailure, {});
}

}  // namespace tarnwick
