#include "analytics.h"

#include <QStringList>

namespace tarnwick {

QString Analytics::compose(const QString& event, const AnalyticsProperties& properties) {
    QString line = QStringLiteral("[Analytics] ") + event;
    if (properties.isEmpty()) return line;
    QStringList parts;
    for (const auto& [key, value] : properties)
        parts << key + QStringLiteral(": ") + value.toString();
    return line + QStringLiteral(" {") + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void Analytics::track(const QString& event, const AnalyticsProperties& properties) {
    // Composed for parity with a future sender; deliberately not sent anywhere.
    [[maybe_unused]] const QString line = compose(event, properties);
}

}  // namespace tarnwick
