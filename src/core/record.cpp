#include "record.h"

namespace tarnwick::record {

QString kindName(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::Null:
            return QStringLiteral("null");
        case QJsonValue::Bool:
            return QStringLiteral("bool");
        case QJsonValue::Double:
            return QStringLiteral("number");
        case QJsonValue::String:
            return QStringLiteral("text");
        case QJsonValue::Array:
            return QStringLiteral("array");
        case QJsonValue::Object:
            return QStringLiteral("object");
        case QJsonValue::Undefined:
            return QStringLiteral("absent");
    }
    return QStringLiteral("unknown");
}

void wrongKind(const QString& key, const char* expected, const QJsonValue& v) {
    throw JsonFormatError(QStringLiteral("字段 \"%1\" 应为 %2，实为 %3")
                              .arg(key, QString::fromLatin1(expected), kindName(v)));
}

QString Traits<QJsonValue>::text(const QJsonValue& v) {
    if (v.isUndefined()) return QStringLiteral("null");
    if (v.isString()) return v.toString();
    // Wrapping in an array lets QJsonDocument print scalars too.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

}  // namespace tarnwick::record
