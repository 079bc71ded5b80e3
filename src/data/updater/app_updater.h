#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "downloads/download_request.h"
#include "downloads/verified_download.h"
#include "result.h"

namespace tarnwick {

class AppPaths;
class CancelToken;
class HttpClient;
class ProcessRunner;

// Downloads the client's installer into "tarnwick_update" in the temporary folder, checks it
// against the announced size and digests (computed while the bytes arrive) and starts it. An
// interrupted or cancelled download leaves a partial file there that the next one resumes.
// The update notifier calls it directly, so every outcome is a Result and nothing is thrown.
class AppUpdater {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{30000};
        // No byte for this long: the transfer has stalled and is retried.
        std::chrono::milliseconds receiveTimeout{30000};
        // How long the installer has after its start before the caller ends the client.
        std::chrono::milliseconds exitDelay{500};
        // A dropped connection, a reset, a stall or a 5xx is retried after these pauses, each
        // try resuming from the partial file.
        RetryPolicy retry = RetryPolicy::standard();
    };

    AppUpdater(std::shared_ptr<AppPaths> paths, std::shared_ptr<ProcessRunner> processes,
               Options options);
    AppUpdater(std::shared_ptr<AppPaths> paths, std::shared_ptr<ProcessRunner> processes)
        : AppUpdater(std::move(paths), std::move(processes), Options{}) {}
    ~AppUpdater();

    // Refuses an installer with neither MD5 nor SHA-256 to check. `onProgress` gets received /
    // total (the announced `checks.expectedSize` when the answer carries no length; nothing
    // while neither is known), at most 1.
    QCoro::Task<Result<QString>> download(DownloadRequest installer,
                                          std::function<void(double)> onProgress);
    void cancelDownload();
    // Starts the installer with its four silent-install switches and waits `exitDelay`; ending
    // the client is the caller's (the application root ends it once the installer runs).
    QCoro::Task<Result<void>> install(QString path);

    QString downloadFolder() const;
    // The URL's last path segment when it ends with ".exe", else "Tarnwick_Update.exe".
    static QString installerFileName(const QString& url);
    static QStringList installerArguments();

private:
    std::shared_ptr<AppPaths> _paths;
    std::shared_ptr<ProcessRunner> _processes;
    Options _options;
    std::unique_ptr<HttpClient> _http;
    std::shared_ptr<CancelToken> _cancel;
};

}  // namespace tarnwick
