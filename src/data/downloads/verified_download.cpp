/*
 * Downloads one file over HTTP into a partial file and verifies its size and digests before the
 * writer settles it. prepareResume decides what an earlier run left that may be kept.
 * downloadVerified then loops over requests: it sends Range and If-Range, checks each answer's
 * headers through a callback, retries transport faults and passing statuses after the policy's
 * pauses, asks once for a fresh address after a 403 or 410, and restarts from zero when the
 * server's file changed or a range did not fit. The writer, journal and validator live for one
 * pass, while the stats and the refresh flag span the whole call. A second pass from nothing runs
 * only when a resumed file fails its checks.
 */
#include "downloads/verified_download.h"
#include "downloads/verification_log.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QUuid>

#include "app_logger.h"

namespace tarnwick {

using namespace std::chrono_literals;

namespace {
// What a download does on its way (a resume, a restart, a discarded partial file): worth a line
// in the log, no error.
Q_LOGGING_CATEGORY(lcDownload, "tarnwick.download")

QCoro::Task<> settle(VerifyingFileWriter& writer, VerificationOutcome::Kind how) {
    // Saved finishes the writer so that outcome() holds the verdict. Kept leaves the partial file
    // for a resume, and every other kind discards it.
    if (how == VerificationOutcome::Kind::Saved)
        writer.finish();
    else if (how == VerificationOutcome::Kind::Kept)
        writer.keep();
    else
        writer.discard();
    // The wait happens only when the writer has not settled yet, because a settled signal sent
    // before the await would never be seen.
    if (!writer.isSettled()) co_await qCoro(&writer, &VerifyingFileWriter::settled);
}

// A pause that a cancel cuts short.
QCoro::Task<> pause(std::chrono::milliseconds length, std::shared_ptr<CancelToken> cancel) {
    // A pause is sliced into 50 ms sleeps with the token checked before each one, so a cancel ends
    // it within about 50 ms. For example, 2 s takes 40 steps, and a null token simply sleeps the
    // full length.
    const auto step = 50ms;
    for (auto left = length; left.count() > 0 && !(cancel && cancel->isCancelled()); left -= step)
        co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(step)));
}

// Header names are matched regardless of case and the first match wins. A missing header yields an
// empty array, which callers treat as absent.
QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*", read as -1).
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1;
};
// For example, "bytes 1000-1999/5000" gives first 1000, last 1999 and total 5000.
std::optional<ContentRange> parseContentRange(const QByteArray& value) {
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes ")) return std::nullopt;
    const QByteArray bounds = v.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    const qsizetype slash = bounds.indexOf('/');
    if (dash <= 0 || slash <= dash) return std::nullopt;
    // c starts true because a "*" total never calls toLongLong.
    bool a = false, b = false, c = true;
    ContentRange r;
    r.first = bounds.left(dash).toLongLong(&a);
    r.last = bounds.mid(dash + 1, slash - dash - 1).toLongLong(&b);
    const QByteArray total = bounds.mid(slash + 1);
    r.total = total == "*" ? -1 : total.toLongLong(&c);
    // Non-numeric bounds, a negative start, or an end before the start make the range unusable.
    if (!a || !b || !c || r.first < 0 || r.last < r.first) return std::nullopt;
    return r;
}

// Time-outs, lost connections and unknown faults may pass, so they are retried. A bad certificate
// or malformed answer would fail the same way again, and a cancel was asked for.
bool worthRetrying(TransportErrorKind kind) {
    switch (kind) {
        case TransportErrorKind::ConnectionTimeout:
        case TransportErrorKind::SendTimeout:
        case TransportErrorKind::ReceiveTimeout:
        case TransportErrorKind::ConnectionError:
        case TransportErrorKind::Unknown:
            return true;
        case TransportErrorKind::BadCertificate:
        case TransportErrorKind::BadResponse:
        case TransportErrorKind::Cancelled:
            return false;
    }
    return false;
}

// Server errors (5xx), 408 and 429 are taken as passing. A 404 or 403, for example, is not.
bool statusWorthRetrying(int status) {
    return status >= 500 || status == 408 || status == 429;
}

// The journal describes what the partial file is part of: its address, validator, expected size
// and digests, version and owner. prepareResume compares it against the current request through
// describes(). Absent digests are stored as empty strings.
DownloadJournal journalFor(const DownloadRequest& file, const QString& validator,
                           const DownloadOptions& options) {
    DownloadJournal j;
    // Only where the bytes came from: a signed address's query is nobody's business on disk.
    j.url = QUrl(file.url)
                .adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
                .toString();
    j.validator = validator;
    j.expectedSize = file.checks.expectedSize;
    j.md5 = file.checks.md5.value_or(QString());
    j.sha256 = file.checks.sha256.value_or(QString());
    j.version = options.version;
    j.owner = options.owner;
    return j;
}
}  // namespace

// Four pauses allow at most four retries after the first try, waiting 2, 6, 15 and then 30
// seconds, each used once in order.
RetryPolicy RetryPolicy::standard() {
    return RetryPolicy{{2s, 6s, 15s, 30s}};
}

// A Retrying notice reads, for example, "(1/4)". Transferring only marks the end of a pause and
// has no text.
QString DownloadNotice::text() const {
    switch (kind) {
        case Kind::Retrying:
            return QStringLiteral("网络中断，正在重试 (%1/%2)…").arg(retry).arg(retries);
        case Kind::WaitingForRelease:
            return QStringLiteral("正在等待安全软件检查…");
        case Kind::Transferring:
            break;
    }
    return {};
}

// Returns the byte count and validator to resume from. Otherwise it returns an empty point,
// meaning start from zero, after deleting whatever leftovers cannot be trusted.
ResumePoint prepareResume(const QString& target, const DownloadChecks& checks,
                          const QString& version) {
    const QString partial = DownloadJournal::partialPath(target);
    const QString journalFile = DownloadJournal::journalPath(target);
    const bool hasPartial = QFileInfo::exists(partial);
    // With neither a partial file nor a journal, there is nothing to resume and nothing to clean.
    if (!hasPartial && !QFileInfo::exists(journalFile)) return {};
    const std::optional<DownloadJournal> journal = DownloadJournal::read(target);
    QString why;
    if (!hasPartial)
        why = QStringLiteral("只有记录，没有部分文件");
    else if (!journal)
        why = QStringLiteral("下载记录缺失或已损坏");
    else if (!journal->describes(checks, version))
        why = QStringLiteral("下载记录属于另一个版本的文件");
    else if (QFileInfo(partial).size() < journal->bytesWritten ||
             (checks.expectedSize > 0 && journal->bytesWritten > checks.expectedSize))
        why = QStringLiteral("部分文件比记录短");
    // journal is set here, since every case without one filled why.
    if (why.isEmpty()) return {journal->bytesWritten, journal->validator};
    qCInfo(lcDownload).noquote() << QStringLiteral("丢弃未完成的下载（") + why +
                                        QStringLiteral("）: ") + target;
    QFile::remove(partial);
    QFile::remove(journalFile);
    // The digest snapshot belongs to the discarded bytes, so it goes with them.
    QFile::remove(DigestSnapshot::path(target));
    return {};
}

QCoro::Task<DownloadResult> downloadVerified(HttpClient& http, DownloadRequest file, QString path,
                                             ProgressCallback onProgress,
                                             std::shared_ptr<CancelToken> cancel,
                                             DownloadOptions options) {
    using Kind = DownloadFailure::Kind;
    using Outcome = VerificationOutcome::Kind;
    // Only web addresses: a "file:" or other address would read something of this machine.
    const QString scheme = QUrl(file.url).scheme().toLower();
    // Refused before any request is made, and classed as BadResponse, a kind worthRetrying never
    // retries.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        DownloadFailure refused;
        refused.kind = Kind::Transport;
        refused.message = QStringLiteral("下载地址无效（只支持 http 和 https 地址）");
        refused.transport = TransportErrorKind::BadResponse;
        co_return DownloadResult{std::nullopt, refused, {}};
    }
    // The lambda captures options by reference, which holds across awaits because options lives in
    // the coroutine frame.
    const auto notify = [&options](DownloadNotice::Kind kind, int retry, int retries) {
        if (options.onNotice) options.onNotice(DownloadNotice{kind, retry, retries});
    };
    const int retries = int(options.retry.pauses.size());
    DownloadStats stats;
    // Because this flag sits outside the pass loop, the call asks for a fresh address at most once
    // after a 403 or 410, across both passes.
    bool refreshed = false;  // the fresh address after a 403 or 410 was asked for
    // Two passes at most: the second, from nothing, after a resumed file failed its check.
    for (int pass = 0;; ++pass) {
        // Each pass re-examines what is on disk before the writer starts.
        const ResumePoint resume = prepareResume(path, file.checks, options.version);
        VerifyingFileWriter writer(path, file.checks);
        if (options.reportSha256) writer.alsoComputeSha256();
        // The writer starts at the resume offset. If it cannot start, the call fails as Unwritable
        // before any request.
        if (!writer.start(resume.bytes))
            co_return DownloadResult{std::nullopt,
                                     DownloadFailure{Kind::Unwritable, writer.errorString(), 0, {}},
                                     stats};
        // Only the first pass's starting point is reported as the resumed amount.
        if (pass == 0) stats.resumedFrom = writer.accepted();
        // The connection uses the writer as its context, so it ends when the writer is destroyed
        // at the end of the pass.
        QObject::connect(&writer, &VerifyingFileWriter::waitingForRelease, &writer,
                         [&notify] { notify(DownloadNotice::Kind::WaitingForRelease, 0, 0); });
        QString validator = resume.validator;
        DownloadJournal journal = journalFor(file, validator, options);
        writer.setJournal(journal);
        // Whether the file holds bytes of an earlier transfer or run.
        bool resumed = writer.accepted() > 0;
        bool startedOver = false;  // after a 416 or a range that did not fit
        bool changed = false;      // the server sent its file anew: it may be another one
        std::optional<DownloadFailure> failure;
        Outcome ending = Outcome::Saved;

        while (true) {
            if (cancel && cancel->isCancelled()) {
                failure = DownloadFailure{Kind::Cancelled,
                                          QStringLiteral("请求已取消"),
                                          0,
                                          {},
                                          TransportErrorKind::Cancelled};
                ending = Outcome::Kept;
                break;
            }
            // Every byte is there already (its rename failed last time): only the checks remain.
            if (file.checks.expectedSize > 0 && writer.accepted() == file.checks.expectedSize)
                break;
            HttpRequest request;
            request.path = file.url;
            // The bytes as the file holds them: ranges of a compressed form would not add up.
            request.headers.insert("Accept-Encoding", "identity");
            // One name for each try, in the server's log: Qt's HTTP/1 layer sends a request
            // again by itself when its connection closes under it, and the copy carries the
            // same name, so the server can tell such a copy from a try of this loop.
            request.headers.insert("X-Request-Id",
                                   QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1());
            // Without a validator, If-Range cannot guard a range, and the kept bytes could join
            // those of a different file.
            if (writer.accepted() > 0 && validator.isEmpty()) {
                // Nothing tells whether the server still has the same file: from the start.
                writer.restart();
                resumed = false;
            }
            const qint64 asked = writer.accepted();
            if (asked > 0) {
                // "bytes=4096-" asks for the rest from offset 4096. If-Range makes the server send
                // the whole file instead when its validator no longer matches.
                request.headers.insert("Range", "bytes=" + QByteArray::number(asked) + '-');
                request.headers.insert("If-Range", validator.toLatin1());
            }
            // base is the offset that progress and byte counts add to. It drops to 0 when the
            // server sends the whole file.
            qint64 base = asked;
            bool rangeRefused = false;
            // This check runs on each answer's headers. Returning a message refuses the answer,
            // and the refusal then arrives as a transport error with rangeRefused set.
            const HeaderCheck check =
                [&](int status,
                    const QList<QPair<QByteArray, QByteArray>>& headers) -> std::optional<QString> {
                if (status == 206) {
                    const auto range = parseContentRange(headerOf(headers, "Content-Range"));
                    const qint64 size = file.checks.expectedSize;
                    // A 206 must start exactly at the asked offset and, when the size is known,
                    // report that total. For example, asking from 4096 and getting "bytes
                    // 0-999/5000" is refused.
                    if (!range || range->first != asked || (size > 0 && range->total != size)) {
                        rangeRefused = true;
                        return QStringLiteral("服务器返回的续传范围不符");
                    }
                    if (asked > 0) resumed = true;
                } else if (asked > 0) {
                    qCInfo(lcDownload).noquote()
                        << QStringLiteral("服务器上的文件已更改，从头下载: ") + path;
                    writer.restart();
                    base = 0;
                    resumed = false;
                    changed = true;
                }
                // ETag is preferred, with Last-Modified as the fallback. An answer with neither
                // leaves the validator empty, so the next try starts from zero.
                QByteArray v = headerOf(headers, "ETag");
                if (v.isEmpty()) v = headerOf(headers, "Last-Modified");
                validator = QString::fromLatin1(v);
                journal.validator = validator;
                writer.setJournal(journal);
                return std::nullopt;
            };
            // Progress reports whole-file figures: with base 4096, 500 of 904 announced becomes
            // 4596 of 5000, and an unknown total stays -1.
            const ProgressCallback progress = [&onProgress, &base](qint64 got, qint64 announced) {
                if (onProgress) onProgress(base + got, announced >= 0 ? base + announced : -1);
            };
            std::optional<HttpResponse> answer;
            std::optional<TransportError> error;
            // Every request counts, including restarts and retries.
            ++stats.requests;
            try {
                // Every exception becomes a TransportError, so the loop below decides what happens
                // next.
                answer = co_await http.download(request, &writer, progress, cancel, check);
            } catch (const TransportError& e) {
                error = e;
            } catch (...) {
                error = TransportError(TransportErrorKind::Unknown,
                                       describeException(std::current_exception()));
            }
            stats.bytesReceived += writer.accepted() - base;
            // failure stays unset, so the pass goes on through settle and outcome().
            if (writer.hasFailed()) break;  // a full disk: the writer names it when it ends
            bool retry = false;
            if (error) {
                if (error->kind() == TransportErrorKind::Cancelled) {
                    failure =
                        DownloadFailure{Kind::Cancelled, error->message(), 0, {}, error->kind()};
                    ending = Outcome::Kept;
                    break;
                }
                // A refused range gets one restart from zero without using a retry. startedOver is
                // shared with the 416 case, so each pass gets at most one such restart.
                if (rangeRefused && !startedOver) {
                    startedOver = true;
                    writer.restart();
                    resumed = false;
                    continue;
                }
                // A second refused range is final, and its bytes are discarded.
                retry = worthRetrying(error->kind()) && !rangeRefused;
                failure = DownloadFailure{Kind::Transport, error->message(), 0, {}, error->kind()};
                ending = rangeRefused ? Outcome::WriteFailed : Outcome::Kept;
            } else {
                const int status = answer->status;
                // Any 2xx ends the transfer; the checks come afterwards.
                if (status >= 200 && status < 300) break;
                if (status == 416 && asked > 0 && !startedOver) {
                    qCInfo(lcDownload).noquote()
                        << QStringLiteral("续传范围不被接受，从头下载: ") + path;
                    startedOver = true;
                    writer.restart();
                    resumed = false;
                    continue;
                }
                // This refresh does not use a retry pause. When the checks are unchanged, the kept
                // bytes and validator carry over to the new address.
                if ((status == 403 || status == 410) && options.refresh && !refreshed) {
                    refreshed = true;
                    const std::optional<DownloadRequest> fresh = co_await options.refresh();
                    if (fresh) {
                        if (fresh->checks != file.checks) {
                            // Another file now: what arrived belongs to the old one.
                            writer.restart();
                            writer.setChecks(fresh->checks);
                            resumed = false;
                        }
                        file = *fresh;
                        journal = journalFor(file, validator, options);
                        writer.setJournal(journal);
                        continue;
                    }
                }
                retry = statusWorthRetrying(status);
                failure = DownloadFailure{Kind::Status, QString(), status, {}};
                // A server error may pass: its bytes stay. Anything else says the file is gone.
                ending =
                    retry || status == 403 || status == 410 ? Outcome::Kept : Outcome::WriteFailed;
            }
            // With four pauses, the fifth failing try is final.
            if (!retry || stats.retries >= retries) break;
            // Cleared so that a later success is not reported as this failure.
            failure.reset();
            ++stats.retries;
            notify(DownloadNotice::Kind::Retrying, stats.retries, retries);
            // A cancel cuts the pause short, and the top of the loop then reports it.
            co_await pause(options.retry.pauses[stats.retries - 1], cancel);
            notify(DownloadNotice::Kind::Transferring, 0, 0);
        }

        // settle keeps or discards the partial file according to ending.
        if (failure) {
            co_await settle(writer, ending);
            stats.prefixBytesRead += writer.prefixBytesRead();
            co_return DownloadResult{std::nullopt, failure, stats};
        }
        // The checks given earlier may describe the old file. If the hook returns nothing, the old
        // checks are kept. This asks regardless of the refreshed flag.
        if (changed && options.refresh) {
            // The server's file changed since its checks were given: ask for the current ones.
            const std::optional<DownloadRequest> fresh = co_await options.refresh();
            if (fresh) {
                writer.setChecks(fresh->checks);
                file = *fresh;
            }
        }
        // Settling as Saved is what produces the verdict read next.
        co_await settle(writer, Outcome::Saved);
        stats.prefixBytesRead += writer.prefixBytesRead();
        const VerificationOutcome checked = writer.outcome();
        AppLogger::event(
            verificationLine(QUrl::fromLocalFile(path).fileName(), file.checks, checked));
        if (checked.kind == Outcome::Saved)
            co_return DownloadResult{path, std::nullopt, stats, checked.md5, checked.sha256};
        const bool damaged = checked.kind == Outcome::SizeMismatch ||
                             checked.kind == Outcome::Md5Mismatch ||
                             checked.kind == Outcome::Sha256Mismatch;
        // Only a resumed file that fails on the first pass goes round again, since its bytes came
        // from more than one transfer. A file fetched whole that fails is a Check failure at once.
        if (damaged && resumed && pass == 0) {
            qCInfo(lcDownload).noquote()
                << QStringLiteral("续传后的文件校验不符，重新完整下载: ") + path;
            continue;
        }
        // The failure carries the whole outcome, so callers can see what was expected and what was
        // found.
        co_return DownloadResult{std::nullopt,
                                 DownloadFailure{Kind::Check, checked.error, 0, checked}, stats};
    }
}

}  // namespace tarnwick
