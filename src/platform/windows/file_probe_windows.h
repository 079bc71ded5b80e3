#pragma once

#include <QString>

#ifdef Q_OS_WIN
namespace tarnwick::windows {

// Opens the file for reading, sharing read, write and delete, and closes it again: 0, or the
// system's error code (32 when another process holds it without sharing).
unsigned long openForReadError(const QString& path);

}  // namespace tarnwick::windows
#endif
