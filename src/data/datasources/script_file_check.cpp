/*
 * Checks an assistant's file on disk. probeOpen tells a missing file from one another process
 * holds. statFile and compareStat set its size and modification time against a VerifiedFile
 * record. md5OfFile reads the file only when compareStat's Rehash leaves the question open. The
 * functions share no state.
 */
#include "datasources/script_file_check.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "windows/file_probe_windows.h"
#endif

namespace tarnwick::script_file {

OpenProbe classifyOpenError(unsigned long code) {
    switch (code) {
        case 0:
            return OpenProbe::Opened;
        case 2:  // ERROR_FILE_NOT_FOUND
        case 3:  // ERROR_PATH_NOT_FOUND
            return OpenProbe::Missing;
        case 32:  // ERROR_SHARING_VIOLATION
        case 33:  // ERROR_LOCK_VIOLATION
            return OpenProbe::Locked;
        default:
            return OpenProbe::Failed;
    }
}

OpenProbe probeOpen(const QString& path) {
#ifdef Q_OS_WIN
    // Codes not listed in classifyOpenError all come out as Failed.
    return classifyOpenError(windows::openForReadError(path));
#else
    // Off Windows there is no sharing check, so Locked never comes back; an existing file that
    // will not open is Failed.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) return OpenProbe::Opened;
    return QFileInfo::exists(path) ? OpenProbe::Failed : OpenProbe::Missing;
#endif
}

std::optional<FileStat> statFile(const QString& path) {
    const QFileInfo info(path);
    // A directory or other non-file at the path counts as no file, which compareStat reports as
    // Gone.
    if (!info.isFile()) return std::nullopt;
    return FileStat{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

StatVerdict compareStat(const VerifiedFile& verified, const std::optional<FileStat>& now) {
    if (!now) return StatVerdict::Gone;
    // Size is compared first, so a different size is Changed even when the time matches.
    if (now->size != verified.size) return StatVerdict::Changed;
    if (now->modifiedMs != verified.modifiedMs) return StatVerdict::Rehash;
    return StatVerdict::Unchanged;
}

QCoro::Task<std::optional<QString>> md5OfFile(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Md5);
    // 4 << 20 is 4 194 304 bytes, so a 10 MiB file takes three reads and three turns of the event
    // loop.
    constexpr qint64 kPiece = 4 << 20;
    while (!file.atEnd()) {
        const QByteArray piece = file.read(kPiece);
        // read returns empty both on an error and at the end; error() tells the two apart.
        if (piece.isEmpty() && file.error() != QFileDevice::NoError) co_return std::nullopt;
        if (piece.isEmpty()) break;
        hash.addData(piece);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    // toHex writes lower-case digits, the same form fromText gives stored records.
    co_return QString::fromLatin1(hash.result().toHex());
}

}  // namespace tarnwick::script_file
