#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace tarnwick {

using AnalyticsProperties = QList<QPair<QString, QVariant>>;

// Tracking hook. Events are composed and dropped: nothing is stored, written or sent.
class Analytics {
public:
    static void track(const QString& event, const AnalyticsProperties& properties = {});

    // "[Analytics] " + event, then " " + the properties when there are any.
    static QString compose(const QString& event, const AnalyticsProperties& properties);

    // Hands every composed line to `sink` (tests only; production has none).
    static void setSinkForTests(std::function<void(const QString&)> sink);
};

}  // namespace tarnwick
