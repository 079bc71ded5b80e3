#include "analytics.h"

#include <QLoggingCategory>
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

namespace {
Q_LOGGING_CATEGORY(lcAnalytics, "tarnwick.analytics", QtInfoMsg)
}  // namespace

void Analytics::track(const QString& event, const AnalyticsProperties& properties) {
    // There is no analytics backend: the line is composed only when its category is on.
    qCDebug(lcAnalytics).noquote() << compose(event, properties);
}

}  // namespace tarnwick
