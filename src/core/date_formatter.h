#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace tarnwick {

// Dates, relative times and file sizes as the pages show them.
class DateFormatter {
public:
    // "2024-03-05"; "-" for nothing. The fields are taken as the date holds them.
    static QString formatDate(const std::optional<QDateTime>& date);
    // "今天", "昨天", "3天前", "2周前", "3月5日", "2023年3月5日", by whole 24-hour periods.
    static QString formatRelativeTime(const QDateTime& date,
                                      const QDateTime& now = QDateTime::currentDateTime());
    // "1023 B", "1 KB", "1.0 MB", "1.0 GB".
    static QString formatFileSize(qint64 bytes);
};

}  // namespace tarnwick
