/*
 * Gives the out-of-line helpers the record templates call while reading JSON: kind names, the two
 * exceptions for wrong or missing values, multi-key lookup, the first-key split, the exact
 * whole-number check and the text form of a raw JSON value.
 */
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
    // Reached only for a type value outside the listed enumerators, since every case returns.
    return QStringLiteral("unknown");
}

void wrongKind(const QString& key, const char* expected, const QJsonValue& v) {
    throw JsonFormatError(QStringLiteral("字段 \"%1\" 应为 %2，实为 %3")
                              .arg(key, QString::fromLatin1(expected), kindName(v)));
}

void missingKey(const QString& key) {
    throw JsonFormatError(QStringLiteral("缺少必需字段 \"%1\"").arg(key));
}

// Keys are tried left to right. For "items|assistants", with "items" null and "assistants" holding
// [], the result is ([], "assistants").
std::pair<QJsonValue, QString> lookup(const QJsonObject& object, const char* keys) {
    const QStringList names = QString::fromLatin1(keys).split(QLatin1Char('|'));
    for (const QString& name : names) {
        const QJsonValue v = object.value(name);
        if (!v.isUndefined() && !v.isNull()) return {v, name};
    }
    return {QJsonValue(QJsonValue::Undefined), names.first()};
}

QString firstKey(const char* keys) {
    // For "items|assistants", end lies five characters in, giving "items"; a string without '|'
    // comes back whole.
    const char* end = std::strchr(keys, '|');
    return end ? QString::fromLatin1(keys, end - keys) : QString::fromLatin1(keys);
}

std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    // toInteger hands back the sentinel when the double has a fraction or does not fit in qint64,
    // so 2.5 and 1e300 both give nullopt.
    const qint64 exact = v.toInteger(sentinel);
    if (exact == sentinel) return std::nullopt;
    return exact;
}

QString Traits<QJsonValue>::text(const QJsonValue& v) {
    if (v.isUndefined()) return QStringLiteral("null");
    if (v.isString()) return v.toString();
    // Wrapping in an array lets QJsonDocument print scalars too.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Compact output for 3 is "[3]", and dropping the first and last byte leaves "3". Strings
    // return earlier, without quotes.
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

}  // namespace tarnwick::record
