#include "downloads/download_journal.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include "sha256.h"

#ifdef Q_OS_WIN
#include "windows/file_probe_windows.h"
#endif

namespace tarnwick {

namespace {
// A journal is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxJournalBytes = 64 * 1024;
// The parts of a partial file a digest state's sample covers: where an executable's headers are,
// and the bytes written last (those a crash or a torn write would have lost).
constexpr qint64 kSampleHead = 64 << 10;
constexpr qint64 kSampleTail = 1 << 20;

std::optional<QJsonObject> readJsonObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJournalBytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

qint64 msOf(const QDateTime& time) {
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

// The last change of the file's data or metadata, which a write sets even when the modification
// time is put back afterwards (0: the system keeps none). The toolkit gives the last write time
// for it on Windows.
qint64 changedMsOf(const QFileInfo& info) {
#ifdef Q_OS_WIN
    return windows::changeTimeMs(info.filePath()).value_or(0);
#else
    return msOf(info.metadataChangeTime());
#endif
}

// A digest over every field of a digest state, written beside them: a state damaged in any
// field (also one a check of the finished file would not see, such as a SHA-256 that is only
// recorded) reads as none.
QString checkOf(const DigestSnapshot& s) {
    const QString text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                             .arg(s.bytes)
                             .arg(s.modifiedMs)
                             .arg(s.changedMs)
                             .arg(s.sample, s.md5, s.sha256, s.boot);
    Sha256 digest;
    digest.addData(text.toUtf8());
    return QString::fromLatin1(digest.result().toHex());
}

bool sameDigest(const std::optional<QString>& wanted, const QString& kept) {
    const QString w = wanted.value_or(QString()).trimmed();
    return w.compare(kept.trimmed(), Qt::CaseInsensitive) == 0;
}
}  // namespace

QString DownloadJournal::partialPath(const QString& target) {
    return target + QStringLiteral(".part");
}

QString DownloadJournal::journalPath(const QString& target) {
    return target + QStringLiteral(".part.json");
}

std::optional<DownloadJournal> DownloadJournal::read(const QString& target) {
    const std::optional<QJsonObject> object = readJsonObject(journalPath(target));
    if (!object) return std::nullopt;
    try {
        DownloadJournal journal = record::fromJson<DownloadJournal>(*object);
        if (journal.bytesWritten < 0 || journal.expectedSize < 0) return std::nullopt;
        return journal;
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray DownloadJournal::toBytes() const {
    return QJsonDocument(record::toJson(*this)).toJson(QJsonDocument::Compact);
}

bool DownloadJournal::describes(const DownloadChecks& checks, const QString& wantedVersion) const {
    return !validator.isEmpty() && expectedSize == checks.expectedSize &&
           sameDigest(checks.md5, md5) && sameDigest(checks.sha256, sha256) &&
           version == wantedVersion;
}

QString DigestSnapshot::path(const QString& target) {
    return target + QStringLiteral(".part.digests");
}

std::optional<DigestSnapshot> DigestSnapshot::read(const QString& target) {
    const std::optional<QJsonObject> object = readJsonObject(path(target));
    if (!object) return std::nullopt;
    try {
        DigestSnapshot snapshot = record::fromJson<DigestSnapshot>(*object);
        if (snapshot.bytes <= 0 || snapshot.sample.isEmpty() ||
            object->value(QLatin1String("check")).toString() != checkOf(snapshot))
            return std::nullopt;
        return snapshot;
    } catch (...) {
        return std::nullopt;
    }
}

QByteArray DigestSnapshot::toBytes() const {
    QJsonObject object = record::toJson(*this);
    object.insert(QLatin1String("check"), checkOf(*this));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<DigestSnapshot> DigestSnapshot::describe(const QString& partial, QString md5,
                                                       QString sha256) {
    const QFileInfo info(partial);
    if (!info.exists()) return std::nullopt;
    const std::optional<QString> sample = sampleOf(partial, info.size());
    if (!sample) return std::nullopt;
    DigestSnapshot s;
    s.bytes = info.size();
    s.modifiedMs = msOf(info.lastModified());
    s.changedMs = changedMsOf(info);
    s.sample = *sample;
    s.md5 = std::move(md5);
    s.sha256 = std::move(sha256);
    s.boot = QString::fromLatin1(QSysInfo::bootUniqueId());
    return s;
}

bool DigestSnapshot::matches(const QString& partial) const {
    if (!boot.isEmpty() && boot != QString::fromLatin1(QSysInfo::bootUniqueId())) return false;
    const QFileInfo info(partial);
    if (!info.exists() || info.size() != bytes || msOf(info.lastModified()) != modifiedMs ||
        changedMsOf(info) != changedMs)
        return false;
    const std::optional<QString> now = sampleOf(partial, bytes);
    return now && *now == sample;
}

std::optional<QString> DigestSnapshot::sampleOf(const QString& file, qint64 bytes) {
    QFile f(file);
    if (bytes < 0 || !f.open(QIODevice::ReadOnly) || f.size() < bytes) return std::nullopt;
    Sha256 digest;
    const auto take = [&](qint64 from, qint64 length) {
        if (length <= 0) return true;
        if (!f.seek(from)) return false;
        const QByteArray part = f.read(length);
        digest.addData(part);
        return part.size() == length;
    };
    const qint64 head = std::min(bytes, kSampleHead);
    const qint64 tailFrom = std::max(head, bytes - kSampleTail);
    if (!take(0, head) || !take(tailFrom, bytes - tailFrom)) return std::nullopt;
    return QString::fromLatin1(digest.result().toHex());
}

}  // namespace tarnwick
