#pragma once

// What the client does while it should be idle: CPU time, how often the event loop wakes up,
// which timers fire and how often, and resident memory at the start and the end of a stretch of
// real event-loop time (QEventLoop::exec, never a polling loop, so the benchmark itself costs
// nothing meanwhile).

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_support.h"

namespace tarnwick::bench {

struct Activity {
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 wakeUps = 0;
    qint64 timerEvents = 0;
    int timers = 0;          // distinct timers that fired
    int busiestFirings = 0;  // firings of the timer that fired most often
    QString busiestTimer;    // its receiver's class (and the parent's, for a QTimer)
    qint64 paints = 0;       // paint events delivered to widgets
    QString mostPainted;     // the classes painted most, with their counts
    qint64 residentStartKiB = 0;
    qint64 residentEndKiB = 0;
    qint64 residentPeakKiB = 0;  // the highest sample, taken every 5 s

    double wakeUpsPerMinute() const { return seconds > 0 ? wakeUps * 60.0 / seconds : 0; }
    // More often than once a second: more firings than whole seconds passed, plus the first.
    bool timerFasterThanOncePerSecond() const { return busiestFirings > int(seconds) + 1; }
    qint64 growthKiB() const { return residentEndKiB - residentStartKiB; }

    void print(const char* what) const {
        std::printf(
            "%s, %.0f s: CPU %.3f s, wake-ups %lld (%.0f a minute), timer events %lld from %d "
            "timers, busiest %d firings (%s), paint events %lld (%s), resident %.1f -> %.1f MiB "
            "(peak %.1f)\n",
            what, seconds, cpuSeconds, static_cast<long long>(wakeUps), wakeUpsPerMinute(),
            static_cast<long long>(timerEvents), timers, busiestFirings,
            busiestFirings ? qPrintable(busiestTimer) : "none", static_cast<long long>(paints),
            paints ? qPrintable(mostPainted) : "none", residentStartKiB / 1024.0,
            residentEndKiB / 1024.0, residentPeakKiB / 1024.0);
    }
};

namespace detail {
class TimerCounter : public QObject {
public:
    QHash<QPair<QObject*, int>, int> firings;
    QHash<QPair<QObject*, int>, QString> names;
    QHash<QString, qint64> paintsByClass;
    qint64 events = 0;
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paintsByClass[QString::fromLatin1(receiver->metaObject()->className())];
        if (event->type() != QEvent::Timer) return false;
        const auto key = qMakePair(receiver, static_cast<QTimerEvent*>(event)->timerId());
        ++events;
        if (++firings[key] == 1) {
            QString name = QString::fromLatin1(receiver->metaObject()->className());
            if (receiver->parent())
                name += QStringLiteral(" in ") +
                        QString::fromLatin1(receiver->parent()->metaObject()->className());
            if (!receiver->objectName().isEmpty())
                name += QStringLiteral(" \"%1\"").arg(receiver->objectName());
            names[key] = name;
        }
        return false;
    }
};
}  // namespace detail

// Runs the event loop for `seconds` and reports what happened meanwhile. The benchmark's own
// timers (the end and the memory samples) are left out of the timer figures.
inline Activity measureActivity(int seconds) {
    detail::TimerCounter counter;
    qint64 wakeUps = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection awake = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [&wakeUps] { ++wakeUps; });
    QEventLoop loop;
    QTimer end;
    end.setSingleShot(true);
    end.setTimerType(Qt::PreciseTimer);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    Activity a;
    a.seconds = seconds;
    QTimer sample;
    sample.setInterval(5000);
    QObject::connect(&sample, &QTimer::timeout, &sample,
                     [&a] { a.residentPeakKiB = std::max(a.residentPeakKiB, residentKiB()); });

    a.residentStartKiB = a.residentPeakKiB = residentKiB();
    const double cpuStart = cpuSeconds();
    qApp->installEventFilter(&counter);
    end.start(seconds * 1000);
    sample.start();
    loop.exec();
    qApp->removeEventFilter(&counter);
    a.cpuSeconds = cpuSeconds() - cpuStart;
    a.residentEndKiB = residentKiB();
    a.residentPeakKiB = std::max(a.residentPeakKiB, a.residentEndKiB);
    QObject::disconnect(awake);
    // One wake-up each for the end and for every memory sample are the benchmark's own.
    a.wakeUps = std::max<qint64>(0, wakeUps - 1 - seconds / 5);

    for (auto it = counter.firings.begin(); it != counter.firings.end(); ++it) {
        if (it.key().first == &end || it.key().first == &sample) continue;
        ++a.timers;
        a.timerEvents += it.value();
        if (it.value() > a.busiestFirings) {
            a.busiestFirings = it.value();
            a.busiestTimer = counter.names.value(it.key());
        }
    }
    QList<QPair<qint64, QString>> painted;
    for (auto it = counter.paintsByClass.begin(); it != counter.paintsByClass.end(); ++it) {
        a.paints += it.value();
        painted.append({it.value(), it.key()});
    }
    std::sort(painted.begin(), painted.end(), std::greater<>());
    QStringList top;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, painted.size()); ++i)
        top << QStringLiteral("%1 %2").arg(painted[i].second).arg(painted[i].first);
    a.mostPainted = top.join(QStringLiteral(", "));
    return a;
}

}  // namespace tarnwick::bench
