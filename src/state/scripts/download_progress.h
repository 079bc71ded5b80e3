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

    static QString typeName() { return QStringLiteral("DownloadProgress"); }
    static constexpr auto fields() {
        using namespace record;
        using R = DownloadProgress;
        return std::tuple{
            local("scriptId", &R::scriptId),     local("currentBytes", &R::currentBytes),
            local("totalBytes", &R::totalBytes), local("isDownloading", &R::isDownloading),
            local("isSuccess", &R::isSuccess),   local("errorMessage", &R::errorMessage)};
    }
    TARNWICK_RECORD(DownloadProgress)
};

}  // namespace tarnwick
