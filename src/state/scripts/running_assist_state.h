#pragma once

#include <QJsonObject>
#include <QPointF>
#include <chrono>
#include <optional>

#include "record.h"

namespace tarnwick {

// The overlay position's JSON form: {"dx": real, "dy": real}.
struct OffsetConverter {
    static QJsonValue toJson(const std::optional<QPointF>& offset);
    static std::optional<QPointF> fromJson(const QJsonValue& json);
};

namespace record {
template <>
struct Traits<std::chrono::seconds> {
    static QString text(std::chrono::seconds d) {
        return QString::number(d.count()) + QStringLiteral("s");
    }
};
template <>
struct Traits<std::optional<QPointF>> {
    static QString text(const std::optional<QPointF>& p) {
        return p ? QStringLiteral("Offset(%1, %2)").arg(p->x()).arg(p->y())
                 : QStringLiteral("null");
    }
};
}  // namespace record

// The assistant the client counts as running.
struct RunningAssistState {
    QString scriptId;
    QString scriptName;
    std::optional<QString> iconPath;
    bool isRunning = true;
    bool isPaused = false;
    std::chrono::seconds duration{0};
    qint64 execCount = 0;
    qint64 errorCount = 0;
    std::optional<QPointF> overlayPosition;

    QJsonObject toJson() const;
    static RunningAssistState fromJson(const QJsonObject& json);

    static QString typeName() { return QStringLiteral("RunningAssistState"); }
    static constexpr auto fields() {
        using namespace record;
        using R = RunningAssistState;
        return std::tuple{local("scriptId", &R::scriptId),
                          local("scriptName", &R::scriptName),
                          local("iconPath", &R::iconPath),
                          local("isRunning", &R::isRunning),
                          local("isPaused", &R::isPaused),
                          local("duration", &R::duration),
                          local("execCount", &R::execCount),
                          local("errorCount", &R::errorCount),
                          local("overlayPosition", &R::overlayPosition)};
    }
    TARNWICK_RECORD(RunningAssistState)
};

// "HH:MM:SS"; hours are not wrapped at 24 and may have more digits.
QString _formatDuration(std::chrono::seconds duration);

}  // namespace tarnwick
