/*
 * Fetches an image captcha and returns its id and its image with the data-URL prefix removed. A
 * missing body or missing fields end the call with server failures.
 */
#include "services/captcha_api_service.h"

#include <QRegularExpression>

#include "constants/api_constants.h"

namespace tarnwick {

QString CaptchaApiService::cleanImage(const QString& image) {
    static const QRegularExpression first(
        QStringLiteral("^data:image/[^;]+;base64,|^data:image/[a-z]+;base64,"));
    static const QRegularExpression second(QStringLiteral("^data:image/[^;]+;base64,"));
    QString out = image;
    // The pattern is anchored at the start, so this removes one prefix. A doubled png or jpeg
    // prefix loses its second copy in the next step, so
    // "data:image/png;base64,data:image/png;base64,AAA" ends as "AAA".
    out.remove(first);
    if (out.startsWith(QLatin1String("data:image/png;base64,")) ||
        out.startsWith(QLatin1String("data:image/jpeg;base64,")))
        out.remove(second);
    return out;
}

QCoro::Task<Result<CaptchaData>> CaptchaApiService::getCaptcha() {
    // Like the converter's CallFailure, these failures reach the caller without the prefix.
    const auto check = [](const QJsonValue& body, const HttpResponse&) -> std::optional<Failure> {
        if (body.isNull()) return ServerFailure(QStringLiteral("验证码接口返回数据为空"));
        if (body.isString())
            return ServerFailure(QStringLiteral("验证码接口暂未实现，请联系管理员"));
        if (!body.isObject())
            return ServerFailure(QStringLiteral("验证码接口返回格式错误: ") +
                                 record::kindName(body));
        return std::nullopt;
    };
    const auto convert = [](const ApiResponse& r) {
        const QJsonObject data = requireData(r);
        const auto given = [&data](const char* key) {
            const QJsonValue v = data.value(QLatin1StringView(key));
            return !v.isUndefined() && !v.isNull();
        };
        // A key counts only when it is present and not null. If either key fails this test, the
        // call ends with this server failure.
        if (!given("captcha_id") || !given("image"))
            throw CallFailure(
                ServerFailure(QStringLiteral("验证码数据不完整，接口可能未正确实现")));
        CaptchaData captcha = record::fromJson<CaptchaData>(data);
        captcha.image = cleanImage(captcha.image);
        return captcha;
    };
    co_return co_await call<CaptchaData>(request("GET", ApiConstants::captcha),
                                         QStringLiteral("获取验证码失败: "),
                                         &convertCommonErrorCode, convert, check);
}

}  // namespace tarnwick
