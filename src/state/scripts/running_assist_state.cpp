/*
 * Converts an optional offset to JSON, as an object with dx and dy or as null, and back again. It
 * also formats a duration as zero-padded hours, minutes and seconds.
 */
#include "scripts/running_assist_state.h"

namespace tarnwick {

QJsonValue OffsetConverter::toJson(const std::optional<QPointF>& offset) {
    // Having no offset writes JSON null, which fromJson maps back to no offset.
    if (!offset) return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("dx"), offset->x()}, {QStringLiteral("dy"), offset->y()}};
}

std::optional<QPointF> OffsetConverter::fromJson(const QJsonValue& json) {
    // Any value that is not an object, null included, reads as no offset.
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    return QPointF(
        record::Traits<double>::read(o.value(QStringLiteral("dx")), QStringLiteral("dx")),
        record::Traits<double>::read(o.value(QStringLiteral("dy")), QStringLiteral("dy")));
}

QString _formatDuration(std::chrono::seconds duration) {
    const qint64 total = duration.count();
    // Each part is padded to at least two digits, and hours are not wrapped: 3725 seconds gives 1,
    // 125/60 = 2 and 5, shown as 01:02:05.
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(total / 3600) + QLatin1Char(':') + two(total % 3600 / 60) + QLatin1Char(':') +
           two(total % 60);
}

}  // namespace tarnwick
