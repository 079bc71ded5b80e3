#pragma once

#include <QString>
#include <optional>

#include "downloads/download_request.h"
#include "record.h"

namespace tarnwick {

// What an interrupted transfer knows about the bytes it left in its partial file: where they
// came from, the validator the server gave them (its ETag, else its Last-Modified), what the
// whole file must match and how many bytes the partial file holds. It lies beside the partial
// file as JSON; a later attempt resumes only when it still describes the file asked for.
struct DownloadJournal {
    QString url;
    QString validator;  // empty: the server sent none, the bytes cannot be resumed
    qint64 expectedSize = 0;
    QString md5;
    QString sha256;
    QString version;  // of the assistant or client the file belongs to; may be empty
    QString owner;    // whose file (an assistant's id); may be empty
    qint64 bytesWritten = 0;

    static QString typeName() { return QStringLiteral("DownloadJournal"); }
    static constexpr auto fields() {
        using namespace record;
        using R = DownloadJournal;
        return std::tuple{required("url", &R::url),
                          field("validator", &R::validator),
                          whole("expectedSize", &R::expectedSize, "expected_size"),
                          field("md5", &R::md5),
                          field("sha256", &R::sha256),
                          field("version", &R::version),
                          field("owner", &R::owner),
                          whole("bytesWritten", &R::bytesWritten, "bytes_written")};
    }
    TARNWICK_RECORD(DownloadJournal)

    // The partial file and the journal beside a download's target.
    static QString partialPath(const QString& target);
    static QString journalPath(const QString& target);

    // The journal beside `target`; nothing when it is missing or damaged.
    static std::optional<DownloadJournal> read(const QString& target);
    QByteArray toBytes() const;

    // True when the bytes it describes belong to the file that `checks` and `version` describe:
    // same size, same digests, same version, and a validator to resume with.
    bool describes(const DownloadChecks& checks, const QString& version) const;
};

// The digests' running state over the bytes a stopped transfer kept, so that the next run goes
// on hashing from there instead of reading the partial file again. It lies beside the partial
// file and names the system's boot it was written in (a state of an earlier boot, which a crash
// of the system may have left with bytes that never reached the disk, is not taken up); where
// the system has no boot id, it is written only after the partial file's bytes reached the
// disk. It also holds what the partial file looked like then (size, times, a digest of its
// first and last bytes). A run
// takes it up only when the partial file still looks so: anything that touched the file since
// (a virus scanner, another program) makes the kept part be read again as a whole, as does a
// missing or damaged state. The finished file is checked against the expected digests either
// way, so a state that lies about the digests ends in a failed check, never in an accepted file.
// A change that keeps the file's size, both times and the sampled bytes as they were is beyond
// it, as it is beyond the look at a verified file before its start.
struct DigestSnapshot {
    qint64 bytes = 0;       // the partial file's size the state covers
    qint64 modifiedMs = 0;  // its last modification, ms since the epoch
    qint64 changedMs = 0;   // its last metadata change, where the system keeps one
    QString sample;         // sampleOf() the partial file
    QString md5;            // Md5::saveState(), base64; empty: not computed
    QString sha256;         // Sha256::saveState(), base64; empty: not computed
    QString boot;           // QSysInfo::bootUniqueId() when written; empty: the system has none

    static QString typeName() { return QStringLiteral("DigestSnapshot"); }
    static constexpr auto fields() {
        using namespace record;
        using R = DigestSnapshot;
        return std::tuple{whole("bytes", &R::bytes),
                          whole("modifiedMs", &R::modifiedMs, "modified_ms"),
                          whole("changedMs", &R::changedMs, "changed_ms"),
                          required("sample", &R::sample),
                          field("md5", &R::md5),
                          field("sha256", &R::sha256),
                          field("boot", &R::boot)};
    }
    TARNWICK_RECORD(DigestSnapshot)

    // "<target>.part.digests", beside the journal.
    static QString path(const QString& target);
    // The state beside `target`; nothing when it is missing or damaged (its "check", a digest
    // over the fields that toBytes() adds, does not match them).
    static std::optional<DigestSnapshot> read(const QString& target);
    QByteArray toBytes() const;

    // What the partial file at `partial` looks like now (size, times, sample, this boot) with the
    // given digest states; nothing when it cannot be read.
    static std::optional<DigestSnapshot> describe(const QString& partial, QString md5,
                                                  QString sha256);
    // True when the partial file at `partial` still looks as this state found it, in the same
    // boot of the system.
    bool matches(const QString& partial) const;
    // A digest of the first 64 KiB and the last 1 MiB of the file's first `bytes` bytes (hex).
    static std::optional<QString> sampleOf(const QString& file, qint64 bytes);
};

}  // namespace tarnwick
