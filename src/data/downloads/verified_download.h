#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "downloads/verifying_file_writer.h"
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

// What a download cost, over all its tries.
struct DownloadStats {
    int requests = 0;            // GET requests sent for the file
    qint64 bytesReceived = 0;    // body bytes taken from all of them
    qint64 resumedFrom = 0;      // bytes of an earlier run's partial file that were kept
    qint64 prefixBytesRead = 0;  // ... and read again into the digests
    int retries = 0;             // tries after a fault (not counting a fresh address or a restart)
};

struct DownloadResult {
    std::optional<QString> path;  // the verified file, under its final name
    std::optional<DownloadFailure> failure;
    DownloadStats stats;
    QString md5{};     // the verified file's digests, as far as they were computed
    QString sha256{};  // (lower-case hexadecimal)
};

// Pauses before each further try after a dropped connection, a reset, a stall or a 5xx; as many
// retries as pauses. Empty: one try only.
struct RetryPolicy {
    QList<std::chrono::milliseconds> pauses;
    // Four retries, 2 s, 6 s, 15 s and 30 s after the fault: about a minute in all.
    static RetryPolicy standard();
};

// A state of a running download worth telling the user.
struct DownloadNotice {
    enum class Kind {
        Transferring,       // bytes flow (again)
        Retrying,           // waiting before retry `retry` of `retries`
        WaitingForRelease,  // the verified file is held by another program (a virus scanner)
    };
    Kind kind = Kind::Transferring;
    int retry = 0;
    int retries = 0;
    // "网络中断，正在重试 (2/4)…", "正在等待安全软件检查…", or nothing.
    QString text() const;
};

struct DownloadOptions {
    RetryPolicy retry;
    // Asks the service again for the file's address and checks (after a 403 or 410, once; and
    // once when the server sent a changed file); nothing when it cannot say.
    std::function<QCoro::Task<std::optional<DownloadRequest>>()> refresh;
    std::function<void(const DownloadNotice&)> onNotice;
    QString version;  // kept in the journal: a partial file of another version is not resumed
    QString owner;    // kept in the journal: whose file it is
    // The file's SHA-256 is computed for the result even when `file.checks` do not ask for it.
    bool reportSha256 = false;
};

// A partial file beside `target` that a download of `checks` and `version` can resume: its
// byte count (0: none) and validator. A partial file whose journal is missing, damaged or
// describes another file is removed here.
struct ResumePoint {
    qint64 bytes = 0;
    QString validator;
};
ResumePoint prepareResume(const QString& target, const DownloadChecks& checks,
                          const QString& version);

// Streams `file.url` into `path` through a VerifyingFileWriter: the digests and the writes run
// on worker threads while the UI thread hands buffers over; the file takes its name only once
// the status and `file.checks` pass over the whole file. A transfer that stops early leaves its
// bytes in a partial file beside `path` with a journal; the next try (a retry of
// `options.retry`, or a later call) asks for the rest with "Range" and "If-Range" and appends a
// matching 206. A 200 starts over, a 416 or a range that does not fit starts over once, a 403 or
// 410 asks `options.refresh` once for a fresh address, a 5xx or a transport fault is retried;
// a 404, a full disk or a wrong digest after a whole fresh transfer fail at once (a wrong digest
// of a resumed file starts once more from nothing). On any failure the earlier file at `path`
// stays as it was. The folder must exist.
QCoro::Task<DownloadResult> downloadVerified(HttpClient& http, DownloadRequest file, QString path,
                                             ProgressCallback onProgress,
                                             std::shared_ptr<CancelToken> cancel = {},
                                             DownloadOptions options = {});

}  // namespace tarnwick
