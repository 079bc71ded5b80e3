/*
 * Turns dates, elapsed days and byte counts into display strings; every function is stateless.
 */
#include "date_formatter.h"

namespace tarnwick {

QString DateFormatter::formatDate(const std::optional<QDateTime>& date) {
    if (!date) return QStringLiteral("-");
    const QDate d = date->date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString DateFormatter::formatRelativeTime(const QDateTime& date, const QDateTime& now) {
    // Truncation means a time 23 hours earlier still counts as 今天, even when it falls on the
    // previous calendar day.
    const qint64 days = date.secsTo(now) / 86400;  // whole 24-hour periods, truncated
    const QDate d = date.date();
    if (days == 0) return QStringLiteral("今天");
    if (days == 1) return QStringLiteral("昨天");
    if (days < 7) return QString::number(days) + QStringLiteral("天前");
    // Days 7 to 29 give 1 to 4 weeks: 20 days is 20 / 7 = 2, so the result is "2周前".
    if (days < 30) return QString::number(days / 7) + QStringLiteral("周前");
    if (days < 365) return QStringLiteral("%1月%2日").arg(d.month()).arg(d.day());
    return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

QString DateFormatter::formatFileSize(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    // Kilobytes are rounded to whole numbers: 1600 bytes is 1.5625, which is shown as "2 KB".
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
    // 1048576 bytes is "1.0 MB"; from 1073741824 bytes up, the size is given in GB with one
    // decimal.
    if (bytes < 1073741824)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1073741824.0, 'f', 1) + QStringLiteral(" GB");
}

}  // namespace tarnwick
