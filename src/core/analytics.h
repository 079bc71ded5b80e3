#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tarnwick {

using AnalyticsProperties = QList<QPair<QString, QVariant>>;

// Tracking hook. Events are composed and dropped: nothing is stored, written or sent.
class Analytics {
public:
    static void track(const QString& event, const AnalyticsProperties& properties = {});

    // "[Analytics] " + event, then " " + the properties when there are any.
    static QString compose(const QString& event, const AnalyticsProperties& properties);
};

}  // namespace tarnwick
