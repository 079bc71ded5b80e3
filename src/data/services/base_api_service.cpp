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

Failure BaseApiService::failureOf(std::exception_ptr error, const QString& prefix) {
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& e) {
        return ApiErrorHandler::handleTransportError(e);
    } catch (const CallFailure& e) {
        return e.failure();
    } catch (...) {
        return NetworkFailure(prefix + describeException(std::current_exception()));
    }
}

}  // namespace tarnwick
