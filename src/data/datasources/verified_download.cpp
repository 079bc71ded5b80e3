/*
 * Downloads one file into a VerifyingFileWriter, which checks the bytes against the request's
 * checks as they are written. The result is either the saved path or a DownloadFailure naming the
 * stage that failed. The steps run in a fixed order: scheme check, writer start, HTTP download,
 * settling the writer, logging the verification, then reading its outcome.
 */
#include "datasources/verified_download.h"
#include "datasources/verification_log.h"

#include <QCoroSignal>
#include <QUrl>

#include "app_logger.h"

namespace tarnwick {

namespace {
// finish keeps the file and discard drops it. isSettled is checked first so that a writer that
// settled at once is not left waiting for a signal it already sent.
QCoro::Task<> settle(VerifyingFileWriter& writer, bool keep) {
    if (keep)
        writer.finish();
    else
        writer.discard();
    if (!writer.isSettled()) co_await qCoro(&writer, &VerifyingFileWriter::settled);
}
}  // namespace

QCoro::Task<DownloadResult> downloadVerified(HttpClient& http, DownloadRequest file, QString path,
                                             ProgressCallback onProgress,
                                             std::shared_ptr<CancelToken> cancel) {
    using Kind = DownloadFailure::Kind;
    // Only web addresses: a "file:" or other address would read something of this machine.
    const QString scheme = QUrl(file.url).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        DownloadFailure refused;
        refused.kind = Kind::Transport;
        refused.message = QStringLiteral("下载地址无效（只支持 http 和 https 地址）");
        refused.transport = TransportErrorKind::BadResponse;
        co_return DownloadResult{std::nullopt, refused};
    }
    // The checks go with the writer, so verification happens as the bytes arrive and not in a
    // later pass.
    VerifyingFileWriter writer(path, file.checks);
    if (!writer.start())
        co_return DownloadResult{std::nullopt,
                                 DownloadFailure{Kind::Unwritable, writer.errorString(), 0, {}}};

    std::optional<DownloadFailure> failure;
    try {
        HttpRequest request;
        request.path = file.url;
        const HttpResponse answer =
            co_await http.download(std::move(request), &writer, onProgress, cancel);
        // A status outside 2xx fails with no message and carries the status.
        if (answer.status < 200 || answer.status >= 300)
            failure = DownloadFailure{Kind::Status, QString(), answer.status, {}};
    } catch (const TransportError& e) {
        // A cancellation is reported as Cancelled, not Transport; both keep the transport's own
        // error kind.
        failure = DownloadFailure{
            e.kind() == TransportErrorKind::Cancelled ? Kind::Cancelled : Kind::Transport,
            e.message(),
            0,
            {},
            e.kind()};
    } catch (...) {
        failure =
            DownloadFailure{Kind::Transport, describeException(std::current_exception()), 0, {}};
    }
    // Every path past a started writer settles it; the file is kept only when nothing failed.
    co_await settle(writer, !failure);
    if (failure) co_return DownloadResult{std::nullopt, failure};
    // The outcome is read only after settling. A failed check is still logged before it is
    // returned as a Check failure that carries the outcome.
    const VerificationOutcome checked = writer.outcome();
    AppLogger::event(verificationLine(QUrl::fromLocalFile(path).fileName(), file.checks, checked));
    if (checked.kind != VerificationOutcome::Kind::Saved)
        co_return DownloadResult{std::nullopt,
                                 DownloadFailure{Kind::Check, checked.error, 0, checked}};
    co_return DownloadResult{path, std::nullopt};
}

}  // namespace tarnwick
