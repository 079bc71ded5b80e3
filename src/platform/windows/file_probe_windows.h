#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tarnwick::windows {

// A FILETIME (100 ns steps since 1601-01-01 UTC) as milliseconds since 1970-01-01 UTC.
constexpr qint64 fileTimeToMs(qint64 fileTime) {
    return (fileTime - 116444736000000000LL) / 10000;
}

}  // namespace tarnwick::windows

#ifdef Q_OS_WIN
namespace tarnwick::windows {

// Opens the file for reading, sharing read, write and delete, and closes it again: 0, or the
// system's error code (32 when another process holds it without sharing).
unsigned long openForReadError(const QString& path);

// When the file's data or metadata last changed (its ChangeTime, which a write sets even when
// the last-write time is put back afterwards), in ms since the epoch; nothing when it cannot be
// read.
std::optional<qint64> changeTimeMs(const QString& path);

}  // namespace tarnwick::windows
#endif
