#include "downloads/script_downloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include "crypto_utils.h"
#include "datasources/script_error.h"
#include "date_formatter.h"
#include "downloads/download_failure_text.h"
#include "downloads/verified_download.h"
#include "http/http_client.h"
#include "platform/app_paths.h"
#include "platform/clock.h"

namespace tarnwick {

ScriptDownloader::ScriptDownloader(Options options, std::shared_ptr<AppPaths> paths,
                                   const Clock* clock)
    : _options(std::move(options)),
      _paths(std::move(paths)),
      _clock(clock ? clock : &Clock::system()) {
    HttpClientOptions transfer;
    transfer.connectTimeout = _options.connectTimeout;
    transfer.sendTimeout = _options.connectTimeout;
    transfer.receiveTimeout = _options.receiveTimeout;
    // A byte now and then does not keep a download alive: each receive time-out (600 s) must
    // bring at least this much, or the download fails as too slow.
    transfer.minReceiveBytes = kMinBytesPerReceiveTimeout;
    _http = std::make_unique<HttpClient>(transfer);
    HttpClientOptions probe;
    probe.connectTimeout = probe.sendTimeout = probe.receiveTimeout = _options.probeTimeout;
    _probe = std::make_unique<HttpClient>(probe);
}

ScriptDownloader::~ScriptDownloader() = default;

QString ScriptDownloader::cleanName(const QString& name) {
    // Windows' nine, C0 and C1 controls, and the bidirectional marks, embeddings, overrides and
    // isolates.
    static const QRegularExpression forbidden(QStringLiteral(
        "[<>:\"/\\\\|?*\\x{0000}-\\x{001F}\\x{007F}-\\x{009F}\\x{061C}\\x{200E}\\x{200F}"
        "\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    QString out = name;
    return out.replace(forbidden, QStringLiteral("_"));
}

namespace {
bool isDeviceName(const QString& stem) {
    static const QRegularExpression device(
        QRegularExpression::anchoredPattern(QStringLiteral(
            "(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|(COM|LPT)[0-9\\x{00B9}\\x{00B2}\\x{00B3}])")),
        QRegularExpression::CaseInsensitiveOption);
    // Windows ignores trailing spaces when it compares ("NUL .txt" is NUL too).
    QString bare = stem;
    while (bare.endsWith(QLatin1Char(' '))) bare.chop(1);
    return device.match(bare).hasMatch();
}

QString withoutTrailingDotsAndSpaces(QString text) {
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

bool fits(const QString& fileName) {
    return fileName.size() <= ScriptDownloader::kMaxFileNameBytes &&
           fileName.toUtf8().size() <= ScriptDownloader::kMaxFileNameBytes;
}
}  // namespace

QString ScriptDownloader::scriptFileName(const QString& name, const QString& id,
                                         const QString& ext) {
    // An id is short; one that is not must still leave room for a name.
    const QString cleanId = cleanName(id).left(64);
    const QString tail = QLatin1Char('-') + cleanId + cleanName(ext);
    QString stem = withoutTrailingDotsAndSpaces(cleanName(name));
    // Shortened a character at a time, never through a surrogate pair.
    while (!stem.isEmpty() && !fits(stem + tail)) {
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
        stem = withoutTrailingDotsAndSpaces(stem);
    }
    QString fileName = stem + tail;
    if (isDeviceName(fileName.section(QLatin1Char('.'), 0, 0))) fileName.prepend(QLatin1Char('_'));
    return fileName;
}

QString ScriptDownloader::userFolderName(const std::optional<QString>& username) {
    return username && !username->isEmpty() ? crypto_utils::md5Hash(*username)
                                            : QStringLiteral("default");
}

QString ScriptDownloader::extensionOf(const QString& path) {
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : segment.mid(dot);
}

bool ScriptDownloader::isPlainExtension(const QString& ext) {
    // Letters and digits after one dot: nothing that could name a folder, a drive or a stream.
    // (Anchored as a whole: "$" alone would let a final line feed through.)
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("\\.[A-Za-z0-9]{1,10}")));
    return plain.match(ext).hasMatch();
}

QString ScriptDownloader::_getFileExtension(const QString& url) {
    const QString ext = extensionOf(QUrl(url).path());
    if (ext.size() >= 1 && ext.size() <= 5 && ext != QLatin1String(".zip") && isPlainExtension(ext))
        return ext;
    return QStringLiteral(".exe");
}

std::optional<QString> ScriptDownloader::extensionFromHeaders(const QByteArray& contentDisposition,
                                                              const QByteArray& contentType) {
    const QString disposition = QString::fromUtf8(contentDisposition);
    if (!disposition.isEmpty()) {
        static const QRegularExpression star(QStringLiteral("filename\\*?=(?:UTF-\\d'')?([^;]+)"));
        static const QRegularExpression plain(QStringLiteral("filename=([^;]+)"));
        for (const QRegularExpression* re : {&star, &plain}) {
            const auto m = re->match(disposition);
            if (!m.hasMatch()) continue;
            QString name = m.captured(1);
            name.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
            const QString ext = extensionOf(name.trimmed());
            if (isPlainExtension(ext)) return ext;
        }
    }
    const QString type = QString::fromUtf8(contentType);
    if (type.contains(QLatin1String("application/x-msdownload")) ||
        type.contains(QLatin1String("application/x-msdos-program")) ||
        type.contains(QLatin1String("application/exe")))
        return QStringLiteral(".exe");
    if (type.contains(QLatin1String("application/zip"))) return QStringLiteral(".zip");
    if (type.contains(QLatin1String("application/x-rar-compressed"))) return QStringLiteral(".rar");
    if (type.contains(QLatin1String("application/x-7z-compressed"))) return QStringLiteral(".7z");
    return std::nullopt;
}

QCoro::Task<QString> ScriptDownloader::_getFileExtensionFromUrl(QString url) {
    std::optional<QString> found;
    try {
        HttpRequest head;
        head.method = "HEAD";
        head.path = url;
        const HttpResponse answer = co_await _probe->fetch(std::move(head));
        if (answer.status >= 200 && answer.status < 300)
            found = extensionFromHeaders(answer.header("Content-Disposition"),
                                         answer.header("Content-Type"));
    } catch (...) {
        // The probe never fails the download; the URL decides then.
    }
    co_return found ? *found : _getFileExtension(url);
}

QString ScriptDownloader::resolveUrl(const QString& url) const {
    if (url.startsWith(QLatin1String("http"))) return url;
    // An address of another kind ("file:", "ftp:") is no path on the service: kept as it is,
    // the download refuses it by name.
    const QString scheme = QUrl(url).scheme();
    if (!scheme.isEmpty() && scheme.size() > 1) return url;
    return _options.gatewayBaseUrl.toString() + url;
}

QString ScriptDownloader::userFolder(const std::optional<QString>& username) const {
    return QDir(_paths->executableDir())
        .filePath(QStringLiteral("scripts/") + userFolderName(username));
}

bool ScriptDownloader::isInUserFolder(const QString& path,
                                      const std::optional<QString>& username) const {
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute()) return false;
    const QString folder = QFileInfo(userFolder(username)).canonicalFilePath();
    // The folder the file lies in, with links and ".." resolved; a file that is itself a link
    // would lead elsewhere.
    const QString parent = file.absoluteDir().canonicalPath();
    if (folder.isEmpty() || parent.isEmpty() || file.isSymLink()) return false;
#ifdef Q_OS_WIN
    return parent.compare(folder, Qt::CaseInsensitive) == 0;
#else
    return parent == folder;
#endif
}

namespace {
// The refreshed request with its address resolved like the first one.
QCoro::Task<std::optional<DownloadRequest>> refreshResolved(
    std::function<QCoro::Task<std::optional<DownloadRequest>>()> refresh,
    const ScriptDownloader* downloader) {
    std::optional<DownloadRequest> fresh = co_await refresh();
    if (fresh) fresh->url = downloader->resolveUrl(fresh->url);
    co_return fresh;
}
}  // namespace

QCoro::Task<QString> ScriptDownloader::download(ScriptDownload wanted,
                                                DownloadProgressCallback onProgress,
                                                std::shared_ptr<CancelToken> cancel,
                                                ScriptDownloadHooks hooks) {
    // Only the address changes; the checks are the ones asked for.
    DownloadRequest file = wanted.request;
    file.url = resolveUrl(wanted.request.url);
    const DownloadChecks& checks = file.checks;

    const QString folder =
        QDir(_paths->executableDir())
            .filePath(QStringLiteral("scripts/") + userFolderName(wanted.username));
    if (!QDir().mkpath(folder)) throw ScriptError(QStringLiteral("无法创建文件夹: ") + folder);
    // Refused before the first byte rather than half-way: a full disk says so plainly. What a
    // partial file of this version already holds needs no more room.
    if (checks.expectedSize > 0) {
        const qint64 needed = checks.expectedSize - resumableBytes(wanted.scriptId, wanted.username,
                                                                   checks, wanted.version);
        const qint64 free =
            _options.freeSpace ? _options.freeSpace(folder) : QStorageInfo(folder).bytesAvailable();
        if (free >= 0 && free < needed)
            throw ScriptError(QStringLiteral("磁盘空间不足，需要 ") +
                              DateFormatter::formatFileSize(needed) + QStringLiteral("，可用 ") +
                              DateFormatter::formatFileSize(free));
    }
    const QString extension = co_await _getFileExtensionFromUrl(file.url);
    const QString path =
        QDir(folder).filePath(scriptFileName(wanted.scriptName, wanted.scriptId, extension));

    DownloadOptions options;
    options.retry = _options.retry;
    options.version = wanted.version;
    options.owner = wanted.scriptId;
    options.onNotice = hooks.onNotice;
    // Kept with the verified record and shown in the assistant's details.
    options.reportSha256 = true;
    if (hooks.refresh)
        options.refresh = [refresh = hooks.refresh, this] {
            return refreshResolved(refresh, this);
        };
    // Checked on a worker thread while the bytes arrive; the target is replaced only when the
    // size and the MD5 are right.
    const DownloadResult result =
        co_await downloadVerified(*_http, file, path, onProgress, cancel, options);
    if (result.failure) {
        const DownloadFailure& f = *result.failure;
        if (const auto text = downloadFailureText(f, DownloadedFile::Assistant, path))
            throw ScriptError(*text);
        throw TransportError(f.transport, f.message);
    }
    if (hooks.onVerified) hooks.onVerified(result);
#ifndef Q_OS_WIN
    // Assistants are programs: they must be executable where the file system says so.
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#endif
    co_return path;
}

qint64 ScriptDownloader::resumableBytes(const QString& scriptId,
                                        const std::optional<QString>& username,
                                        const DownloadChecks& checks,
                                        const QString& version) const {
    const QDir folder(userFolder(username));
    const QString journalSuffix = DownloadJournal::journalPath(QString());
    qint64 best = 0;
    for (const QString& name :
         folder.entryList({QLatin1Char('*') + journalSuffix}, QDir::Files | QDir::Hidden)) {
        const QString target = folder.filePath(name.left(name.size() - journalSuffix.size()));
        const std::optional<DownloadJournal> journal = DownloadJournal::read(target);
        if (!journal || journal->owner != scriptId || !journal->describes(checks, version))
            continue;
        const qint64 onDisk = QFileInfo(DownloadJournal::partialPath(target)).size();
        best = std::max(best, std::min(onDisk, journal->bytesWritten));
    }
    return best;
}

void ScriptDownloader::removePartialFiles(const QString& scriptId,
                                          const std::optional<QString>& username) const {
    const QDir folder(userFolder(username));
    const QString journalSuffix = DownloadJournal::journalPath(QString());
    const QString partialSuffix = DownloadJournal::partialPath(QString());
    // The file names of this assistant end with "-<id><ext>"; its journals name it as owner.
    const QString tail = QLatin1Char('-') + cleanName(scriptId).left(64);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(journalSuffix) && !name.endsWith(partialSuffix)) continue;
        const QString target = folder.filePath(
            name.left(name.size() - (name.endsWith(journalSuffix) ? journalSuffix.size()
                                                                  : partialSuffix.size())));
        const std::optional<DownloadJournal> journal = DownloadJournal::read(target);
        const QString stem = QFileInfo(target).fileName();
        const QString bare = stem.left(stem.size() - extensionOf(stem).size());
        if (journal ? journal->owner != scriptId : !bare.endsWith(tail)) continue;
        QFile::remove(DownloadJournal::partialPath(target));
        QFile::remove(DownloadJournal::journalPath(target));
        QFile::remove(DigestSnapshot::path(target));
    }
}

QCoro::Task<> ScriptDownloader::deleteFile(QString path) {
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw ScriptError(QStringLiteral("无法删除文件: ") + path);
    co_return;
}

QCoro::Task<QString> ScriptDownloader::renameToDelete(QString path) {
    const QFileInfo info(path);
    if (!info.exists()) throw ScriptError(QStringLiteral("文件不存在: ") + path);
    const QString ext = extensionOf(info.fileName());
    const QString base = info.fileName().left(info.fileName().size() - ext.size());
    const QString stamp = _clock->now().toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString target =
        info.dir().filePath(base + QLatin1Char('_') + stamp + ext + QStringLiteral(".del"));
    if (!QFile::rename(path, target)) throw ScriptError(QStringLiteral("无法重命名文件: ") + path);
    co_return target;
}

}  // namespace tarnwick
