#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace tarnwick {

// The client's log on disk: "<folder>/tarnwick.log", kept small by rotation. When the current
// file would pass `maxBytes`, it becomes "tarnwick.log.1" (the older ones move up one, the
// oldest goes), so at most `keptFiles` files of about `maxBytes` each exist. Lines are
// buffered and go to disk on flush() (error lines, exit). A file that cannot be opened or
// written (a read-only folder, a full disk) drops the lines meant for it, says so once on
// standard error and is tried again a little later; it never throws. Safe to call from any
// thread.
class LogFile {
public:
    static constexpr qint64 kDefaultMaxBytes = 1 << 20;  // 1 MiB
    static constexpr int kDefaultKeptFiles = 5;
    // How long a file that failed is left alone before the next try.
    static constexpr qint64 kRetryAfterMs = 10000;

    explicit LogFile(QString folder, qint64 maxBytes = kDefaultMaxBytes,
                     int keptFiles = kDefaultKeptFiles);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Appends `text` (one or more lines, without the final line feed) and a line feed.
    void append(const QByteArray& text);
    void flush();

    const QString& folder() const { return _folder; }
    QString currentPath() const;
    // Every log file that exists, the oldest first (the current one last).
    QStringList files() const;
    // Whether the last write reached the file.
    bool isWritable() const;

    static QString fileName() { return QStringLiteral("tarnwick.log"); }

private:
    bool ensureOpen();
    void rotate();
    void fail(const QString& why);

    QString _folder;
    qint64 _maxBytes;
    int _keptFiles;
    mutable QMutex _mutex;
    QFile _file;
    qint64 _size = 0;
    bool _failed = false;
    QElapsedTimer _failedAt;
};

}  // namespace tarnwick
