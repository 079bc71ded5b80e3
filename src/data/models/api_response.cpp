/*
 * Reads the envelope's code and timestamp leniently: both take a whole JSON number or a string, a
 * base-10 integer for code and an ISO date with milliseconds for timestamp, while fromJson leaves
 * every other entry to the record reader.
 */
#include "models/api_response.h"

#include <QDateTime>
#include <cmath>

namespace tarnwick {

using record::wholeNumber;

qint64 ApiResponse::readCode(const QJsonValue& v, const QString&) {
    if (auto n = wholeNumber(v)) return *n;
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok, 10);
        if (ok) return n;
    }
    // So "12a", true or an object reads as -1, which isSuccess treats as a failure.
    return kUnreadableCode;
}

qint64 ApiResponse::readTimestamp(const QJsonValue& v, const QString&) {
    if (auto n = wholeNumber(v)) return *n;
    if (v.isString()) {
        const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        return t.isValid() ? t.toSecsSinceEpoch() : 0;
    }
    return 0;
}

ApiResponse ApiResponse::fromJson(const QJsonObject& object) {
    return record::fromJson<ApiResponse>(object);
}

}  // namespace tarnwick
