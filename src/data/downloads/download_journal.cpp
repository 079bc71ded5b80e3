#include "downloads/download_journal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tarnwick {

namespace {
// A journal is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxJournalBytes = 64 * 1024;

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
    QFile file(journalPath(target));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJournalBytes) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    try {
        DownloadJournal journal = record::fromJson<DownloadJournal>(document.object());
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

}  // namespace tarnwick
