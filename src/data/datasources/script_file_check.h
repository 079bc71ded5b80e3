#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "datasources/script_local_datasource.h"

namespace tarnwick::script_file {

// What opening a file for reading (sharing read, write and delete) found.
enum class OpenProbe {
    Opened,
    Missing,
    Locked,  // another process holds it without sharing (a scanner checking it)
    Failed,
};

// A Windows error code of that open, classified (0: opened).
OpenProbe classifyOpenError(unsigned long code);
// Opens the file and closes it again at once.
OpenProbe probeOpen(const QString& path);

struct FileStat {
    qint64 size = 0;
    qint64 modifiedMs = 0;
};
// The file's size and modification time; nothing when there is no file.
std::optional<FileStat> statFile(const QString& path);

enum class StatVerdict {
    Unchanged,  // size and time as verified: no need to read it
    Rehash,     // same size, another time: the digest decides
    Changed,    // another size
    Gone,
};
StatVerdict compareStat(const VerifiedFile& verified, const std::optional<FileStat>& now);

// The lower-case hexadecimal MD5 of the file, read in pieces with a turn of the event loop
// between them; nothing when it cannot be read.
QCoro::Task<std::optional<QString>> md5OfFile(QString path);

}  // namespace tarnwick::script_file
