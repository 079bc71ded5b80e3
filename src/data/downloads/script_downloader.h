#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "downloads/download_request.h"
#include "downloads/verified_download.h"

namespace tarnwick {

class CancelToken;
class HttpClient;
class AppPaths;
class Clock;

using DownloadProgressCallback = std::function<void(qint64 received, qint64 total)>;

// One assistant file to fetch, and whose it is.
struct ScriptDownload {
    // The url is absolute, or a path on the gateway; the service announces size and MD5.
    DownloadRequest request;
    QString scriptId;
    QString scriptName;
    std::optional<QString> username;  // whose folder; nobody's when absent
    QString version;  // the assistant's version: a partial file of another is dropped

    friend bool operator==(const ScriptDownload&, const ScriptDownload&) = default;
};

// What a download may ask of its caller on the way.
struct ScriptDownloadHooks {
    // The file's address and checks asked for again (an address that expired); nothing when the
    // service cannot say. The url may be a path on the gateway.
    std::function<QCoro::Task<std::optional<DownloadRequest>>()> refresh;
    // A retry or a wait for a virus scanner begins or ends.
    std::function<void(const DownloadNotice&)> onNotice;
    // The file passed its checks: its digests (the SHA-256 always computed) and what the
    // download cost (resumed, retried).
    std::function<void(const DownloadResult&)> onVerified;
};

// Fetches assistant files into "scripts/<user folder>" beside the executable. The bytes go to
// a partial file beside the target and take the final name only once size and MD5 (computed
// while they arrive, over the whole file) are right, so a failed download never leaves a file
// under the final name and never destroys an earlier good copy. A transfer that stops early
// (a fault, a cancel, the client quitting) leaves its partial file and journal there; a fault
// is retried after the pauses of `retry`, and every try and every later download of the same
// assistant version resumes from what arrived.
class ScriptDownloader {
public:
    struct Options {
        QUrl gatewayBaseUrl;
        std::chrono::milliseconds connectTimeout{30000};
        // A transfer that brings less than kMinBytesPerReceiveTimeout in this long has stalled
        // and is retried.
        std::chrono::milliseconds receiveTimeout{30000};
        RetryPolicy retry = RetryPolicy::standard();
        std::chrono::milliseconds probeTimeout{10000};
        // Free bytes where the file goes; the file system's own figure when not set.
        std::function<qint64(const QString& folder)> freeSpace;
    };

    ScriptDownloader(Options options, std::shared_ptr<AppPaths> paths,
                     const Clock* clock = nullptr);
    ~ScriptDownloader();

    // Raises ScriptError (or a transport error) on any failure.
    // A cancelled `cancel` ends the transfer; its partial file stays for a later resume.
    QCoro::Task<QString> download(ScriptDownload file, DownloadProgressCallback onProgress,
                                  std::shared_ptr<CancelToken> cancel = {},
                                  ScriptDownloadHooks hooks = {});
    // Removes the partial files (and journals) that downloads of this assistant left in the
    // user's folder.
    void removePartialFiles(const QString& scriptId, const std::optional<QString>& username) const;
    // Bytes a partial file of this assistant version in the user's folder already holds.
    qint64 resumableBytes(const QString& scriptId, const std::optional<QString>& username,
                          const DownloadChecks& checks, const QString& version) const;
    // Deletes the file if there is one.
    QCoro::Task<> deleteFile(QString path);
    // Gives the file its deletion name in the same folder; raises ScriptError "文件不存在" when
    // there is no file.
    QCoro::Task<QString> renameToDelete(QString path);

    // The nine characters that Windows refuses in file names become "_", and so do control
    // characters (a line feed, a NUL) and the bidirectional controls that would make a name
    // read differently from what it is.
    static QString cleanName(const QString& name);
    // The file name of a downloaded assistant: the cleaned name, "-", the cleaned id and the
    // extension. Trailing dots and spaces of the name go, a Windows device name (CON, NUL,
    // COM1 ...) before the first dot gets a "_" in front, and the name part is shortened so that
    // the whole file name fits `kMaxFileNameBytes` in UTF-8 and in UTF-16 code units, keeping
    // the "-id.ext" tail whole.
    static QString scriptFileName(const QString& name, const QString& id, const QString& ext);
    // Both Windows (255 UTF-16 code units) and Linux (255 bytes) limit a file name to 255; a
    // downloaded file's name later grows by its deletion name ("_yyyyMMddHHmmss.del", 19) and
    // the temporary file beside it by a few characters, so 32 are kept free.
    static constexpr qsizetype kMaxFileNameBytes = 255 - 32;
    // What a download must receive within each receive time-out.
    static constexpr qint64 kMinBytesPerReceiveTimeout = 1024;
    static QString userFolderName(const std::optional<QString>& username);
    // The extension of a path's last segment, dot included; empty when there is none.
    static QString extensionOf(const QString& path);
    // True for a dot and 1 to 10 letters or digits, the only extensions the client writes.
    static bool isPlainExtension(const QString& ext);
    // The fallback from the URL alone.
    static QString _getFileExtension(const QString& url);
    // From the answer to a HEAD request: Content-Disposition, then Content-Type, else nothing.
    static std::optional<QString> extensionFromHeaders(const QByteArray& contentDisposition,
                                                       const QByteArray& contentType);
    QCoro::Task<QString> _getFileExtensionFromUrl(QString url);

    QString resolveUrl(const QString& url) const;
    // The folder a user's assistants go to: "scripts/<user folder>" beside the executable.
    QString userFolder(const std::optional<QString>& username) const;
    // True when `path` names a file directly inside that folder (after resolving "..", links
    // and letter case where the file system ignores it).
    bool isInUserFolder(const QString& path, const std::optional<QString>& username) const;

private:
    Options _options;
    std::shared_ptr<AppPaths> _paths;
    const Clock* _clock;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<HttpClient> _probe;
};

}  // namespace tarnwick
