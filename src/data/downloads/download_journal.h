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

}  // namespace tarnwick
