#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "record.h"

namespace tarnwick {

// The service's envelope {"code", "message", "data", "trace_id", "timestamp"}; code 0 is
// success. `data` stays raw JSON (undefined when absent); each call converts it itself.
struct ApiResponse {
    qint64 code = 0;
    QString message;
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    std::optional<QString> traceId;
    qint64 timestamp = 0;

    // What a "code" that is no whole number reads as: never success.
    static constexpr qint64 kUnreadableCode = -1;

    bool isSuccess() const { return code == 0; }

    // Throws JsonFormatError when "message" or "trace_id" is of another kind.
    static ApiResponse fromJson(const QJsonObject& object);

    static qint64 readCode(const QJsonValue& v, const QString& key);
    static qint64 readTimestamp(const QJsonValue& v, const QString& key);

    static QString typeName() { return QStringLiteral("ApiResponse<QJsonValue>"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            field("code", &ApiResponse::code, "code", Presence::Optional, &ApiResponse::readCode),
            field("message", &ApiResponse::message),
            field("data", &ApiResponse::data),
            field("traceId", &ApiResponse::traceId, "trace_id"),
            field("timestamp", &ApiResponse::timestamp, "timestamp", Presence::Optional,
                  &ApiResponse::readTimestamp),
        };
    }
    TARNWICK_RECORD(ApiResponse)
};

}  // namespace tarnwick
