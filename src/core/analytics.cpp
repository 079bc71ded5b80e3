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

namespace {
std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}
}  // namespace

void Analytics::setSinkForTests(std::function<void(const QString&)> s) {
    sink() = std::move(s);
}

void Analytics::track(const QString& event, const AnalyticsProperties& properties) {
    // Composed and not sent anywhere: there is no analytics backend.
    const QString line = compose(event, properties);
    if (sink()) sink()(line);
}

}  // namespace tarnwick
