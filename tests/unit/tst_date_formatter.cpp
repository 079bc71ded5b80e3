// Dates, relative times and file sizes.

#include <QTest>

#include "date_formatter.h"

using namespace tarnwick;

// The formatters take "now" as an argument, so every expectation is fixed and does not depend on
// the clock.
class TestDateFormatter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dates() {
        // A missing date becomes the placeholder "-" rather than empty text.
        QCOMPARE(DateFormatter::formatDate(std::nullopt), QStringLiteral("-"));
        // Only the date part is printed; 23:59 stays on its own day.
        QCOMPARE(DateFormatter::formatDate(QDateTime(QDate(2024, 3, 5), QTime(23, 59))),
                 QStringLiteral("2024-03-05"));
        // The year is not padded to four digits: year 987 prints as "987", not "0987".
        QCOMPARE(DateFormatter::formatDate(QDateTime(QDate(987, 11, 20), QTime(0, 0), Qt::UTC)),
                 QStringLiteral("987-11-20"));
    }

    // The bucket is chosen by elapsed seconds, not calendar days: 20 hours before noon is the
    // previous afternoon, yet it is still "today". Weeks are whole days divided by 7 and rounded
    // down, so 29 days gives 4. From 30 days on, the month and day of the past date are shown: 364
    // days before 2026-06-15 is 2025-06-16, still without a year. At 365 days the year appears.
    void relativeTimes_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << QStringLiteral("今天");
        QTest::newRow("20 hours") << qint64(20 * 3600) << QStringLiteral("今天");
        QTest::newRow("1 day") << qint64(86400) << QStringLiteral("昨天");
        QTest::newRow("6 days") << qint64(6 * 86400) << QStringLiteral("6天前");
        QTest::newRow("7 days") << qint64(7 * 86400) << QStringLiteral("1周前");
        QTest::newRow("29 days") << qint64(29 * 86400) << QStringLiteral("4周前");
        QTest::newRow("30 days") << qint64(30 * 86400) << QStringLiteral("5月16日");
        QTest::newRow("364 days") << qint64(364 * 86400) << QStringLiteral("6月16日");
        QTest::newRow("365 days") << qint64(365 * 86400) << QStringLiteral("2025年6月15日");
    }
    void relativeTimes() {
        QFETCH(qint64, secondsAgo);
        const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
        QTEST(DateFormatter::formatRelativeTime(now.addSecs(-secondsAgo), now), "text");
    }

    // Units are powers of 1024. Below 1024 the size is shown as whole bytes. KB is rounded to an
    // integer, so 1536 (1.5 KB) becomes 2. MB and GB keep one decimal: 1310720 / 1048576 = 1.25,
    // shown as 1.3.
    void fileSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 B");
        QTest::newRow("1024") << qint64(1024) << QStringLiteral("1 KB");
        QTest::newRow("1536") << qint64(1536) << QStringLiteral("2 KB");
        QTest::newRow("1 MiB") << qint64(1048576) << QStringLiteral("1.0 MB");
        QTest::newRow("1.25 MiB") << qint64(1310720) << QStringLiteral("1.3 MB");
        QTest::newRow("1 GiB") << qint64(1073741824) << QStringLiteral("1.0 GB");
    }
    void fileSizes() {
        QFETCH(qint64, bytes);
        QTEST(DateFormatter::formatFileSize(bytes), "text");
    }
};

QTEST_GUILESS_MAIN(TestDateFormatter)
#include "tst_date_formatter.moc"
