#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tarnwick {

using AnalyticsProperties = QList<QPair<QString, QVariant>>;

// Tracking hook. Events are dropped: nothing is stored, written or sent. A developer who wants
// to see them turns on the debug messages of the logging category "tarnwick.analytics"
// (QT_LOGGING_RULES="tarnwick.analytics.debug=true"); off by default.
class Analytics {
public:
    static void track(const QString& event, const AnalyticsProperties& properties = {});

    // "[Analytics] " + event, then " " + the properties when there are any.
    static QString compose(const QString& event, const AnalyticsProperties& properties);
};

}  // namespace tarnwick
