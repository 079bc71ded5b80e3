#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "datasources/verifying_file_writer.h"
#include "http/http_client.h"

namespace tarnwick {

// Why a verified download did not produce its file.
struct DownloadFailure {
    enum class Kind {
        Unwritable,  // the target folder took no file
        Cancelled,
        Transport,  // no complete answer (refused, cut, timed out)
        Status,     // an answer other than 2xx
        Check,      // size or a digest did not match, or the file could not be saved
    };
    Kind kind = Kind::Transport;
    QString message;  // the transport's or the file system's words
    int status = 0;
    VerificationOutcome check;
    TransportErrorKind transport = TransportErrorKind::Unknown;  // for Transport and Cancelled
};

struct DownloadResult {
    std::optional<QString> path;  // the verified file, under its final name
    std::optional<DownloadFailure> failure;
};

// Streams `file.url` into `path` through a VerifyingFileWriter: the digests and the writes run
// on a worker thread while the UI thread hands buffers over; the file takes its name only once
// the status and `file.checks` pass. On any failure the earlier file at `path` stays as it was
// and no temporary file is left. The folder must exist.
QCoro::Task<DownloadResult> downloadVerified(HttpClient& http, DownloadRequest file, QString path,
                                             ProgressCallback onProgress,
                                             std::shared_ptr<CancelToken> cancel = {});

}  // namespace tarnwick
