#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

#include "app_logger.h"
#include "http/http_client.h"
#include "models/api_response.h"
#include "result.h"
#include "services/api_error_handler.h"

namespace tarnwick {

class ApiClient;

// Thrown by a call's converter to end the call with this very failure.
class CallFailure : public std::exception {
public:
    explicit CallFailure(Failure failure) : _failure(std::move(failure)) {}
    const Failure& failure() const { return _failure; }
    const char* what() const noexcept override { return "call failure"; }

private:
    Failure _failure;
};

// Base of every service class: the shared ApiClient and the one call pattern.
class BaseApiService {
public:
    explicit BaseApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}
    virtual ~BaseApiService() = default;
    const std::shared_ptr<ApiClient>& client() const { return _client; }

protected:
    using CodeMapper = Failure (*)(qint64 code, const QString& message);
    template <class T>
    using Converter = std::function<T(const ApiResponse&)>;
    // Looks at the decoded body before the envelope is read; a failure ends the call.
    using BodyCheck =
        std::function<std::optional<Failure>(const QJsonValue& body, const HttpResponse& response)>;

    HttpClient& http();

    // One request; every outcome becomes a Result and nothing is thrown. Transport errors go
    // through the transport mapping, non-zero codes through `mapCode`, and anything else that
    // goes wrong becomes a NetworkFailure of `prefix` + the error's text.
    template <class T>
    QCoro::Task<Result<T>> call(HttpRequest request, QString prefix, CodeMapper mapCode,
                                Converter<T> convert, BodyCheck check = {}) {
        std::optional<HttpResponse> response;
        std::exception_ptr error;
        try {
            response = co_await http().fetch(std::move(request));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) co_return Result<T>::failure(failureOf(error, prefix));
        try {
            const QJsonValue body = response->data();
            if (check)
                if (auto failure = check(body, *response)) co_return Result<T>::failure(*failure);
            if (!body.isObject())
                throw JsonFormatError(QStringLiteral("响应不是 JSON 对象: ") +
                                      record::kindName(body));
            const ApiResponse envelope = ApiResponse::fromJson(body.toObject());
            if (envelope.code == ApiResponse::kUnreadableCode)
                co_return Result<T>::failure(unreadableCode(envelope, response->status));
            if (envelope.code != 0)
                co_return Result<T>::failure(mapCode(envelope.code, envelope.message));
            if constexpr (std::is_void_v<T>) {
                co_return Result<void>::success();
            } else {
                co_return Result<T>::success(convert(envelope));
            }
        } catch (...) {
            error = std::current_exception();
        }
        co_return Result<T>::failure(failureOf(error, prefix, response->status));
    }

    // A request with a JSON body or query, built in one line.
    static HttpRequest request(QByteArray method, QString path,
                               std::optional<QJsonValue> json = std::nullopt,
                               QList<QPair<QString, QString>> query = {});
    // `data` as an object; absent or null fails with the key named.
    static QJsonObject requireData(const ApiResponse& response);

private:
    // A parser's words are for the log; the user reads that the server answered wrongly.
    static Failure failureOf(std::exception_ptr error, const QString& prefix,
                             std::optional<int> status = std::nullopt);
    static Failure unreadableCode(const ApiResponse& envelope, int status);

    std::shared_ptr<ApiClient> _client;
};

}  // namespace tarnwick
