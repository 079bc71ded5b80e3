/*
 * Implements the non-template helpers that call() relies on. These build a request, pull the data
 * object out of an envelope, and turn a caught exception or an unreadable code into a Failure.
 */
#include "services/base_api_service.h"

#include "services/api_client.h"

namespace tarnwick {

HttpClient& BaseApiService::http() {
    return _client->http();
}

HttpRequest BaseApiService::request(QByteArray method, QString path, std::optional<QJsonValue> json,
                                    QList<QPair<QString, QString>> query) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.json = std::move(json);
    r.query = std::move(query);
    return r;
}

QJsonObject BaseApiService::requireData(const ApiResponse& response) {
    if (response.data.isUndefined() || response.data.isNull())
        record::missingKey(QStringLiteral("data"));
    if (!response.data.isObject())
        record::wrongKind(QStringLiteral("data"), "object", response.data);
    return response.data.toObject();
}

namespace {
// Example: status 502 yields the text naming HTTP 502, while a missing status or a status of 0
// yields the plain text.
QString malformedAnswer(std::optional<int> status) {
    return status && *status > 0
               ? QStringLiteral("服务器响应异常（HTTP %1），请稍后重试").arg(*status)
               : QStringLiteral("服务器响应异常，请稍后重试");
}
}  // namespace

Failure BaseApiService::unreadableCode(const ApiResponse& envelope, int status) {
    // A code that is no whole number is no success: the server's own words, else ours.
    if (!envelope.message.trimmed().isEmpty()) return ServerFailure(envelope.message);
    // A message made only of whitespace counts as none and lands here.
    return ServerFailure(malformedAnswer(status));
}

Failure BaseApiService::failureOf(std::exception_ptr error, const QString& prefix,
                                  std::optional<int> status) {
    try {
        // Rethrown so the catch clauses can sort the error by type. A CallFailure comes back
        // unchanged and without the prefix. A parse error's own words go only to the log, and the
        // user sees the malformed-answer text.
        std::rethrow_exception(error);
    } catch (const TransportError& e) {
        return ApiErrorHandler::handleTransportError(e);
    } catch (const CallFailure& e) {
        return e.failure();
    } catch (const JsonFormatError& e) {
        AppLogger::error(prefix + QStringLiteral("响应格式错误"), e.message());
        return ServerFailure(prefix + malformedAnswer(status));
    } catch (...) {
        return NetworkFailure(prefix + describeException(std::current_exception()));
    }
}

}  // namespace tarnwick
