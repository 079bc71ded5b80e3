#include "scripts/running_assist_state.h"

namespace tarnwick {

QJsonValue OffsetConverter::toJson(const std::optional<QPointF>& offset) {
    if (!offset) return QJsonValue(QJsonValue::Null);
    return QJsonObject{{QStringLiteral("dx"), offset->x()}, {QStringLiteral("dy"), offset->y()}};
}

std::optional<QPointF> OffsetConverter::fromJson(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    return QPointF(
        record::Traits<double>::read(o.value(QStringLiteral("dx")), QStringLiteral("dx")),
        record::Traits<double>::read(o.value(QStringLiteral("dy")), QStringLiteral("dy")));
}

QJsonObject RunningAssistState::toJson() const {
    return QJsonObject{
        {QStringLiteral("scriptId"), scriptId},
        {QStringLiteral("scriptName"), scriptName},
        {QStringLiteral("iconPath"),
         iconPath ? QJsonValue(*iconPath) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("isRunning"), isRunning},
        {QStringLiteral("isPaused"), isPaused},
        {QStringLiteral("duration"),
         qint64(std::chrono::duration_cast<std::chrono::microseconds>(duration).count())},
        {QStringLiteral("execCount"), execCount},
        {QStringLiteral("errorCount"), errorCount},
        {QStringLiteral("overlayPosition"), OffsetConverter::toJson(overlayPosition)},
    };
}

RunningAssistState RunningAssistState::fromJson(const QJsonObject& json) {
    using namespace record;
    RunningAssistState s;
    const auto value = [&json](const char* key) { return json.value(QLatin1StringView(key)); };
    s.scriptId = Traits<QString>::read(value("scriptId"), QStringLiteral("scriptId"));
    s.scriptName = Traits<QString>::read(value("scriptName"), QStringLiteral("scriptName"));
    s.iconPath =
        Traits<std::optional<QString>>::read(value("iconPath"), QStringLiteral("iconPath"));
    s.isRunning = Traits<bool>::read(value("isRunning"), QStringLiteral("isRunning"));
    s.isPaused = Traits<bool>::read(value("isPaused"), QStringLiteral("isPaused"));
    s.duration = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::microseconds(
        Traits<qint64>::read(value("duration"), QStringLiteral("duration"))));
    s.execCount = Traits<qint64>::read(value("execCount"), QStringLiteral("execCount"));
    s.errorCount = Traits<qint64>::read(value("errorCount"), QStringLiteral("errorCount"));
    s.overlayPosition = OffsetConverter::fromJson(value("overlayPosition"));
    return s;
}

QString _formatDuration(std::chrono::seconds duration) {
    const qint64 total = duration.count();
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(total / 3600) + QLatin1Char(':') + two(total % 3600 / 60) + QLatin1Char(':') +
           two(total % 60);
}

}  // namespace tarnwick
