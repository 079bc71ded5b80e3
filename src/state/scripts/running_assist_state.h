/*
 * Gives the running-assistant record its JSON form through the record helpers. Traits
 * specialisations teach them how to read, write and print a duration and an optional overlay
 * offset, and RunningAssistState pairs each member with its key in fields() for record::toJson and
 * record::fromJson.
 */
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
// A duration travels as whole microseconds.
template <>
struct Traits<std::chrono::seconds> {
    static std::chrono::seconds read(const QJsonValue& v, const QString& key) {
        // duration_cast truncates, so a stored 2,999,999 microseconds reads back as 2 s; values
        // written here are whole seconds and come back unchanged.
        return std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::microseconds(readWhole<qint64>(v, key)));
    }
    static QJsonValue write(std::chrono::seconds d) {
        // 90 s is written as 90000000.
        return qint64(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
    }
    static QString text(std::chrono::seconds d) {
        // Prints the bare count with a suffix, so 90 s prints as "90s".
        return QString::number(d.count()) + QStringLiteral("s");
    }
};
template <>
struct Traits<std::optional<QPointF>> {
    // Anything but a {"dx", "dy"} object reads as no position.
    static std::optional<QPointF> read(const QJsonValue& v, const QString&) {
        return OffsetConverter::fromJson(v);
    }
    static QJsonValue write(const std::optional<QPointF>& p) { return OffsetConverter::toJson(p); }
    // An empty offset prints as "null", and a present one prints with its x and y.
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
    // A record starts out running and not paused; markAsRunning relies on these defaults and fills
    // only the id, name and icon.
    bool isRunning = true;
    bool isPaused = false;
    std::chrono::seconds duration{0};
    qint64 execCount = 0;
    qint64 errorCount = 0;
    std::optional<QPointF> overlayPosition;

    QJsonObject toJson() const { return record::toJson(*this); }
    static RunningAssistState fromJson(const QJsonObject& json) {
        return record::fromJson<RunningAssistState>(json);
    }

    static QString typeName() { return QStringLiteral("RunningAssistState"); }
    static constexpr auto fields() {
        using namespace record;
        using R = RunningAssistState;
        // Each entry pairs a JSON key with the member it fills; the key strings, not the member
        // names, make up the stored form.
        return std::tuple{required("scriptId", &R::scriptId),
                          required("scriptName", &R::scriptName),
                          field("iconPath", &R::iconPath),
                          required("isRunning", &R::isRunning),
                          required("isPaused", &R::isPaused),
                          required("duration", &R::duration),
                          whole("execCount", &R::execCount),
                          whole("errorCount", &R::errorCount),
                          field("overlayPosition", &R::overlayPosition)};
    }
    TARNWICK_RECORD(RunningAssistState)
};

// "HH:MM:SS"; hours are not wrapped at 24 and may have more digits.
QString _formatDuration(std::chrono::seconds duration);

}  // namespace tarnwick
