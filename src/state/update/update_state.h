#pragma once

#include <optional>

#include "models/client_version.h"
#include "record.h"

namespace tarnwick {

// What the update dialog shows.
struct UpdateState {
    bool isChecking = false;
    bool isDownloading = false;
    bool isDownloaded = false;
    double downloadProgress = 0.0;
    bool isInstalling = false;
    std::optional<ClientVersionCheckResponse> updateInfo;
    std::optional<QString> errorMessage;
    std::optional<QString> downloadedFilePath;

    static QString typeName() { return QStringLiteral("UpdateState"); }
    static constexpr auto fields() {
        using namespace record;
        using R = UpdateState;
        return std::tuple{local("isChecking", &R::isChecking),
                          local("isDownloading", &R::isDownloading),
                          local("isDownloaded", &R::isDownloaded),
                          local("downloadProgress", &R::downloadProgress),
                          local("isInstalling", &R::isInstalling),
                          local("updateInfo", &R::updateInfo),
                          local("errorMessage", &R::errorMessage),
                          local("downloadedFilePath", &R::downloadedFilePath)};
    }
    TARNWICK_RECORD(UpdateState)
};

}  // namespace tarnwick
