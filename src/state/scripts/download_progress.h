#pragma once

#include <QString>
#include <optional>

#include "record.h"

namespace tarnwick {

// The progress of one download, as the library page shows it.
struct DownloadProgress {
    QString scriptId;
    qint64 currentBytes = 0;
    qint64 totalBytes = 0;
    bool isDownloading = false;
    bool isSuccess = false;
    std::optional<QString> errorMessage;
    // A short word while it waits ("网络中断，正在重试 (2/4)…", "正在等待安全软件检查…").
    std::optional<QString> notice;

    static QString typeName() { return QStringLiteral("DownloadProgress"); }
    static constexpr auto fields() {
        using namespace record;
        using R = DownloadProgress;
        return std::tuple{
            local("scriptId", &R::scriptId),     local("currentBytes", &R::currentBytes),
            local("totalBytes", &R::totalBytes), local("isDownloading", &R::isDownloading),
            local("isSuccess", &R::isSuccess),   local("errorMessage", &R::errorMessage),
            local("notice", &R::notice)};
    }
    TARNWICK_RECORD(DownloadProgress)
};

}  // namespace tarnwick
