/*
 * Appends lines to a size-capped log file under a mutex, rotating it into numbered older files and
 * backing off after failures. append() opens the file lazily through ensureOpen(), rotates when
 * the next line would pass the cap, and counts the size itself. Any open, write or flush error
 * goes through fail(), which closes the file and starts the timer that ensureOpen() checks before
 * trying again.
 */
#include "log_file.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace tarnwick {

// The floors keep the cap at 1024 bytes or more and always keep at least the current file.
LogFile::LogFile(QString folder, qint64 maxBytes, int keptFiles)
    : _folder(std::move(folder)),
      _maxBytes(qMax<qint64>(maxBytes, 1024)),
      _keptFiles(qMax(keptFiles, 1)) {}

LogFile::~LogFile() {
    flush();
}

QString LogFile::currentPath() const {
    return QDir(_folder).filePath(fileName());
}

QStringList LogFile::files() const {
    QStringList out;
    // Counts down from the highest number, so the oldest file comes first and the current one
    // last.
    for (int i = _keptFiles - 1; i >= 0; --i) {
        const QString path =
            i == 0 ? currentPath() : currentPath() + QLatin1Char('.') + QString::number(i);
        if (QFileInfo::exists(path)) out << path;
    }
    return out;
}

bool LogFile::isWritable() const {
    const QMutexLocker lock(&_mutex);
    return !_failed;
}

void LogFile::fail(const QString& why) {
    // _failed stays set until ensureOpen() opens the file again, so a run of failures prints only
    // the first.
    if (!_failed) {
        // Said once per episode, straight to standard error: the log cannot hold it.
        const QByteArray line = QByteArrayLiteral("[ERROR] 日志文件无法写入: ") +
                                QDir::toNativeSeparators(currentPath()).toUtf8() +
                                QByteArrayLiteral(": ") + why.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
        std::fflush(stderr);
    }
    _failed = true;
    _failedAt.start();
    _file.close();
}

bool LogFile::ensureOpen() {
    if (_file.isOpen()) return true;
    // Within kRetryAfterMs of the last failure, the line is dropped without touching the disk.
    if (_failed && _failedAt.isValid() && _failedAt.elapsed() < kRetryAfterMs) return false;
    if (!QDir().mkpath(_folder)) {
        fail(QStringLiteral("无法创建文件夹"));
        return false;
    }
    _file.setFileName(currentPath());
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail(_file.errorString());
        return false;
    }
    // QFile::size() would write out the buffer: the size is counted here instead.
    _size = _file.size();
    _failed = false;
    return true;
}

void LogFile::rotate() {
    _file.close();
    const QString base = currentPath();
    const auto numbered = [&base](int i) -> QString {
        return base + QLatin1Char('.') + QString::number(i);
    };
    QFile::remove(numbered(_keptFiles - 1));
    // With five kept files, .4 is removed, then .3 becomes .4, .2 becomes .3 and .1 becomes .2;
    // the current file becomes .1 below.
    for (int i = _keptFiles - 2; i >= 1; --i) QFile::rename(numbered(i), numbered(i + 1));
    if (_keptFiles > 1)
        QFile::rename(base, numbered(1));
    else
        QFile::remove(base);
}

void LogFile::append(const QByteArray& text) {
    const QMutexLocker lock(&_mutex);
    if (!ensureOpen()) return;
    // The _size check lets a line longer than the cap still go into an empty file, instead of
    // rotating again. Example: with a cap of 1024, a size of 1000 and a 30-byte text, 1000 + 30 +
    // 1 = 1031 > 1024, so the file rotates first.
    if (_size > 0 && _size + text.size() + 1 > _maxBytes) {
        rotate();
        if (!ensureOpen()) return;
    }
    if (_file.write(text) != text.size() || !_file.putChar('\n')) {
        fail(_file.errorString());
        return;
    }
    _size += text.size() + 1;
}

void LogFile::flush() {
    const QMutexLocker lock(&_mutex);
    if (_file.isOpen() && !_file.flush()) fail(_file.errorString());
}

}  // namespace tarnwick
