/*
 * Turns a transport error or a service code into the Failure the user sees. Timeouts, cancellation
 * and connection trouble become network failures, 401 and 403 answers become sign-in failures, and
 * other bad answers become server failures.
 */
#include "services/api_error_handler.h"

namespace tarnwick {

Failure ApiErrorHandler::handleTransportError(const TransportError& error) {
    switch (error.kind()) {
        case TransportErrorKind::ConnectionTimeout:
        case TransportErrorKind::SendTimeout:
        case TransportErrorKind::ReceiveTimeout:
            return NetworkFailure(QStringLiteral("网络连接超时"));
        case TransportErrorKind::BadResponse: {
            // A bad answer without a status counts as 0. With an empty message, a 500 then reads
            // "请求失败 (500)" and a missing status reads "请求失败 (0)".
            const int status = error.status().value_or(0);
            if (status == 401 || status == 403)
                return AuthFailure(QStringLiteral("未授权，请重新登录"));
            if (!error.message().isEmpty()) return ServerFailure(error.message());
            return ServerFailure(QStringLiteral("请求失败 (%1)").arg(status));
        }
        case TransportErrorKind::Cancelled:
            return NetworkFailure(QStringLiteral("请求已取消"));
        case TransportErrorKind::ConnectionError:
            return NetworkFailure(QStringLiteral("网络连接失败"));
        case TransportErrorKind::BadCertificate:
        case TransportErrorKind::Unknown:
            return NetworkFailure(QStringLiteral("网络错误: ") + error.message());
    }
    // Reached only for a kind value outside the listed cases, which gets the same text as Unknown.
    return NetworkFailure(QStringLiteral("网络错误: ") + error.message());
}

Failure convertCommonErrorCode(qint64 code, const QString& message) {
    // Codes 2001 to 2003 keep the message as given. Any other code is appended to the text: code
    // 9001 with message m becomes "m (9001)".
    if (code >= 2001 && code <= 2003) return AuthFailure(message);
    return ServerFailure(message + QStringLiteral(" (") + QString::number(code) + QLatin1Char(')'));
}

}  // namespace tarnwick
