/*
 * Downloads an update installer and starts it. download() streams the body through the owned
 * HttpClient into a QSaveFile in the temporary folder, hashing and counting the bytes as they
 * arrive. It then checks the status, size, SHA-256 and MD5, and only then commits the file and
 * returns its path; every failure after the file opens discards the partial file. cancelDownload()
 * cancels through the CancelToken that the running download registered in _cancel. install() takes
 * that path, starts it detached with the silent-install arguments and then exits the application.
 */
#include "datasources/app_updater.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "app_logger.h"
#include "http/http_client.h"
#include "platform/app_paths.h"
#include "platform/process_runner.h"

namespace tarnwick {

AppUpdater::AppUpdater(std::shared_ptr<AppPaths> paths, std::shared_ptr<ProcessRunner> processes,
                       Options options)
    : _paths(std::move(paths)), _processes(std::move(processes)), _options(options) {
    HttpClientOptions http;
    // Connecting and sending share the connect timeout from the options; receiving uses its own.
    http.connectTimeout = http.sendTimeout = _options.connectTimeout;
    http.receiveTimeout = _options.receiveTimeout;
    _http = std::make_unique<HttpClient>(http);
}

AppUpdater::~AppUpdater() = default;

QString AppUpdater::downloadFolder() const {
    // A fixed subfolder of the platform temp folder, so every download uses the same place.
    return QDir(_paths->tempDir()).filePath(QStringLiteral("tarnwick_update"));
}

QString AppUpdater::installerFileName(const QString& url) {
    const QString path = QUrl(url).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return last.endsWith(QLatin1String(".exe")) ? last : QStringLiteral("Tarnwick_Update.exe");
}

QStringList AppUpdater::installerArguments() {
    return {QStringLiteral("/VERYSILENT"), QStringLiteral("/NORESTART"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")};
}

void AppUpdater::cancelDownload() {
    // With no download running, _cancel is null and nothing is cancelled.
    if (_cancel) _cancel->cancel();
    _cancel.reset();
}

QCoro::Task<Result<QString>> AppUpdater::download(QString url, std::optional<QString> md5,
                                                  std::optional<QString> sha256,
                                                  std::optional<qint64> fileSize,
                                                  std::function<void(double)> onProgress) {
    using R = Result<QString>;
    const auto cancel = std::make_shared<CancelToken>();
    // A newer call to download() overwrites _cancel, so cancelDownload() then reaches only the
    // newest download.
    _cancel = cancel;
    // The current token is dropped on every way out, unless a newer download replaced it.
    struct DropToken {
        AppUpdater* self;
        std::shared_ptr<CancelToken> token;
        ~DropToken() {
            // Compares pointers, so a finishing older download cannot clear the token of a newer
            // one that replaced it.
            if (self->_cancel == token) self->_cancel.reset();
        }
    } drop{this, cancel};

    const QString folder = downloadFolder();
    if (!QDir().mkpath(folder))
        co_return R::failure(NetworkFailure(QStringLiteral("下载失败: 无法创建文件夹 ") + folder));
    const QString path = QDir(folder).filePath(installerFileName(url));
    // A leftover installer of the same name from an earlier run is removed first.
    if (QFileInfo::exists(path)) QFile::remove(path);

    // Written to a temporary file beside the target; the installer name appears only after the
    // checks.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        co_return R::failure(NetworkFailure(QStringLiteral("下载失败: ") + file.errorString()));
    QCryptographicHash md5Hash(QCryptographicHash::Md5), sha256Hash(QCryptographicHash::Sha256);
    // An empty SHA-256 string counts as none, and the second hash is then skipped during the
    // transfer.
    const bool wantSha256 = sha256 && !sha256->isEmpty();
    qint64 received = 0;

    std::optional<HttpResponse> answer;
    std::optional<TransportError> transportError;
    QString otherError;
    try {
        HttpRequest request;
        request.path = url;
        // Named callbacks, not temporary arguments: GCC 12 destroys such temporaries twice.
        const ProgressCallback progress = [&onProgress](qint64 got, qint64 total) {
            // Progress is reported only when the total size is known, as a fraction from 0 to 1;
            // e.g. 512 of 2048 bytes gives 0.25.
            if (total > 0 && onProgress) onProgress(double(got) / double(total));
        };
        const ChunkCallback digest = [&](const char* data, qint64 size) {
            md5Hash.addData(QByteArrayView(data, size));
            if (wantSha256) sha256Hash.addData(QByteArrayView(data, size));
            // `received` counts the body bytes actually seen; the size check compares it later.
            received += size;
        };
        answer = co_await _http->download(std::move(request), &file, progress, digest, cancel);
    } catch (const TransportError& e) {
        transportError = e;
    } catch (...) {
        otherError = describeException(std::current_exception());
    }
    // Each failure path calls cancelWriting(), so the temporary file is discarded and no installer
    // appears at `path`.
    if (transportError) {
        file.cancelWriting();
        if (transportError->kind() == TransportErrorKind::Cancelled)
            co_return R::failure(NetworkFailure(QStringLiteral("下载已取消")));
        co_return R::failure(
            NetworkFailure(QStringLiteral("下载失败: ") + transportError->message()));
    }
    // No answer and no TransportError means some other exception was caught; its text is logged as
    // well as returned.
    if (!answer) {
        file.cancelWriting();
        AppLogger::error(QStringLiteral("下载更新异常"), otherError);
        co_return R::failure(NetworkFailure(QStringLiteral("下载失败: ") + otherError));
    }
    // Any status outside 2xx fails; e.g. 404 gives "下载失败: HTTP 404".
    if (answer->status < 200 || answer->status >= 300) {
        file.cancelWriting();
        co_return R::failure(
            NetworkFailure(QStringLiteral("下载失败: HTTP %1").arg(answer->status)));
    }

    // Shared by the three integrity checks: it discards the file, logs the details and gives the
    // user one generic message.
    const auto mismatch = [&file](const QString& logLine) {
        file.cancelWriting();
        if (!logLine.isEmpty()) AppLogger::error(logLine);
        return R::failure(ValidationFailure(QStringLiteral("文件校验失败，请重试")));
    };
    // The size check runs only for a positive expected size; a missing or zero size skips it.
    if (fileSize && *fileSize > 0 && received != *fileSize)
        co_return mismatch(
            QStringLiteral("文件大小校验失败: 期望=%1, 实际=%2").arg(*fileSize).arg(received));
    if (wantSha256) {
        const QString actual = QString::fromLatin1(sha256Hash.result().toHex());
        // Hex digests are compared case-insensitively, so an upper-case expected value also
        // matches.
        if (actual.compare(*sha256, Qt::CaseInsensitive) != 0)
            co_return mismatch(QStringLiteral("SHA256 校验失败: 期望=") + *sha256 +
                               QStringLiteral(", 实际=") + actual);
    }
    if (md5 && !md5->isEmpty()) {
        const QString actual = QString::fromLatin1(md5Hash.result().toHex());
        if (actual.compare(*md5, Qt::CaseInsensitive) != 0)
            co_return mismatch(QStringLiteral("MD5 校验失败: 期望=") + *md5 +
                               QStringLiteral(", 实际=") + actual);
    }
    // commit() moves the temporary file to `path`; only then is the path returned.
    if (!file.commit()) co_return R::failure(ValidationFailure(QStringLiteral("下载文件不存在")));
    co_return R::success(path);
}

QCoro::Task<Result<void>> AppUpdater::install(QString path) {
    // A missing path or a folder is rejected before anything is started.
    if (!QFileInfo(path).isFile())
        co_return Result<void>::failure(ValidationFailure(QStringLiteral("安装包不存在: ") + path));
    QString failure;
    try {
#ifndef Q_OS_WIN
        // The stand-in installer of the local service is a script: it must be executable.
        QFile::setPermissions(
            path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif
        _processes->startDetached(path, installerArguments());
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // A non-empty description means startDetached threw; the application keeps running in that
    // case.
    if (!failure.isEmpty()) {
        AppLogger::error(QStringLiteral("启动安装程序失败"), failure);
        co_return Result<void>::failure(
            UnknownFailure(QStringLiteral("启动安装程序失败: ") + failure));
    }
    // With a positive exitDelay the exit waits that long; otherwise it happens at once.
    if (_options.exitDelay.count() > 0) co_await QCoro::sleepFor(_options.exitDelay);
    _processes->exitApplication(0);
    co_return Result<void>::success();
}

}  // namespace tarnwick
