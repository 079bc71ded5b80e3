#include "updater/app_updater.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

#include "app_logger.h"
#include "downloads/download_failure_text.h"
#include "downloads/verified_download.h"
#include "http/http_client.h"
#include "platform/app_paths.h"
#include "platform/process_runner.h"

namespace tarnwick {

AppUpdater::AppUpdater(std::shared_ptr<AppPaths> paths, std::shared_ptr<ProcessRunner> processes,
                       Options options)
    : _paths(std::move(paths)), _processes(std::move(processes)), _options(options) {
    HttpClientOptions http;
    http.connectTimeout = http.sendTimeout = _options.connectTimeout;
    http.receiveTimeout = _options.receiveTimeout;
    _http = std::make_unique<HttpClient>(http);
}

AppUpdater::~AppUpdater() = default;

QString AppUpdater::downloadFolder() const {
    return QDir(_paths->tempDir()).filePath(QStringLiteral("tarnwick_update"));
}

QString AppUpdater::installerFileName(const QString& url) {
    const QString path = QUrl(url).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // The decoded path may hold what a file system reads as a folder, a drive or a stream
    // ("..%5C..%5Cx.exe"): only a plain name is used, else the fixed one.
    static const QRegularExpression unsafe(QStringLiteral("[\\\\:\\x00-\\x1f\\x7f<>\"|?*]"));
    const bool plain = !last.startsWith(QLatin1Char('.')) && !last.contains(unsafe);
    return plain && last.endsWith(QLatin1String(".exe")) ? last
                                                         : QStringLiteral("Tarnwick_Update.exe");
}

QStringList AppUpdater::installerArguments() {
    return {QStringLiteral("/VERYSILENT"), QStringLiteral("/NORESTART"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")};
}

void AppUpdater::cancelDownload() {
    if (_cancel) _cancel->cancel();
    _cancel.reset();
}

QCoro::Task<Result<QString>> AppUpdater::download(DownloadRequest installer,
                                                  std::function<void(double)> onProgress) {
    using R = Result<QString>;
    const auto cancel = std::make_shared<CancelToken>();
    _cancel = cancel;
    // The current token is dropped on every way out, unless a newer download replaced it.
    struct DropToken {
        AppUpdater* self;
        std::shared_ptr<CancelToken> token;
        ~DropToken() {
            if (self->_cancel == token) self->_cancel.reset();
        }
    } drop{this, cancel};

    // Without a digest nothing tells the installer from an error page or a substituted program,
    // and what is downloaded here is run: an offer without MD5 and SHA-256 is refused.
    const DownloadChecks& checks = installer.checks;
    if (checks.md5.value_or(QString()).trimmed().isEmpty() &&
        checks.sha256.value_or(QString()).trimmed().isEmpty()) {
        AppLogger::error(QStringLiteral("更新包没有校验值，已拒绝"), installer.url);
        co_return R::failure(ValidationFailure(QStringLiteral(
            "更新信息缺少安装包的校验值（MD5 或 SHA-256），无法确认安装包完整可信，已停止更新")));
    }

    const QString folder = downloadFolder();
    if (!QDir().mkpath(folder))
        co_return R::failure(NetworkFailure(QStringLiteral("下载失败: 无法创建文件夹 ") + folder));
    const QString path = QDir(folder).filePath(installerFileName(installer.url));
    if (QFileInfo::exists(path)) QFile::remove(path);

    // Without a length in the answer, the size the service announced stands in for the total;
    // the fraction never passes 1, whatever the server sends.
    const qint64 announced = checks.expectedSize;
    const ProgressCallback progress = [&onProgress, announced](qint64 got, qint64 total) {
        const qint64 whole = total > 0 ? total : announced;
        if (whole > 0 && onProgress) onProgress(std::min(1.0, double(got) / double(whole)));
    };
    // Checked on a worker thread while the bytes arrive; the installer name appears only after
    // the size and both digests pass.
    DownloadOptions options;
    options.retry = _options.retry;
    const DownloadResult result =
        co_await downloadVerified(*_http, installer, path, progress, cancel, options);
    if (result.path) co_return R::success(*result.path);

    const DownloadFailure& f = *result.failure;
    if (f.kind == DownloadFailure::Kind::Unwritable)
        AppLogger::error(QStringLiteral("下载更新异常"), f.message);
    // The installer arrived but is not the one announced (or is not there): a fault of the file,
    // not of the way it came.
    const VerificationOutcome& c = f.check;
    const bool wrongFile =
        f.kind == DownloadFailure::Kind::Check && c.kind != VerificationOutcome::Kind::WriteFailed;
    if (f.kind == DownloadFailure::Kind::Check) {
        switch (c.kind) {
            case VerificationOutcome::Kind::SizeMismatch:
                AppLogger::error(QStringLiteral("文件大小校验失败: 期望=%1, 实际=%2")
                                     .arg(c.expectedSize)
                                     .arg(c.actualSize));
                break;
            case VerificationOutcome::Kind::Sha256Mismatch:
                AppLogger::error(QStringLiteral("SHA256 校验失败: 期望=") + c.expected +
                                 QStringLiteral(", 实际=") + c.actual);
                break;
            case VerificationOutcome::Kind::Md5Mismatch:
                AppLogger::error(QStringLiteral("MD5 校验失败: 期望=") + c.expected +
                                 QStringLiteral(", 实际=") + c.actual);
                break;
            case VerificationOutcome::Kind::WriteFailed:
            case VerificationOutcome::Kind::Saved:
            case VerificationOutcome::Kind::Kept:
                break;
        }
    }
    const QString text =
        downloadFailureText(f, DownloadedFile::Installer, path).value_or(f.message);
    co_return R::failure(wrongFile ? ValidationFailure(text) : NetworkFailure(text));
}

QCoro::Task<Result<void>> AppUpdater::install(QString path) {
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
    if (!failure.isEmpty()) {
        AppLogger::error(QStringLiteral("启动安装程序失败"), failure);
        co_return Result<void>::failure(
            UnknownFailure(QStringLiteral("启动安装程序失败: ") + failure));
    }
    if (_options.exitDelay.count() > 0) co_await QCoro::sleepFor(_options.exitDelay);
    co_return Result<void>::success();
}

}  // namespace tarnwick
