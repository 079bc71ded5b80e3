#pragma once

#include <optional>

#include "models/client_version.h"
#include "record.h"

namespace tarnwick {

// Where the offered installer is. A check is no step of this: it may run in any phase (the
// dialog can be closed while the installer downloads, and the version dialog checks again).
enum class UpdatePhase {
    idle,         // nothing fetched; after a failed or cancelled download `errorMessage` says why
    downloading,  // the installer is being downloaded
    downloaded,   // downloaded and verified, at `downloadedFilePath`; after a failed start of
                  // the installer `errorMessage` says why
    installing,   // the installer is being started
};

namespace record {
template <>
struct Traits<UpdatePhase> {
    static QString text(UpdatePhase p) {
        switch (p) {
            case UpdatePhase::idle:
                return QStringLiteral("UpdatePhase.idle");
            case UpdatePhase::downloading:
                return QStringLiteral("UpdatePhase.downloading");
            case UpdatePhase::downloaded:
                return QStringLiteral("UpdatePhase.downloaded");
            case UpdatePhase::installing:
                return QStringLiteral("UpdatePhase.installing");
        }
        return {};
    }
};
}  // namespace record

// The phase's allowed steps; staying where it is is always allowed. An installer is started
// only from a verified file (`downloaded`, or `installing` again), and one that is being started
// is never replaced by a new download: only its failure leads back (to the file, or to nothing).
// A download that was cancelled may still end verified (`idle` → `downloaded`): its file is there.
constexpr bool isAllowedPhaseTransition(UpdatePhase from, UpdatePhase to) {
    if (from == to) return true;
    switch (to) {
        case UpdatePhase::idle:
        case UpdatePhase::downloaded:
            return true;
        case UpdatePhase::downloading:
            return from != UpdatePhase::installing;
        case UpdatePhase::installing:
            return from == UpdatePhase::downloaded;
    }
    return false;
}

// What the update dialog shows. `downloadedFilePath` is set in `downloaded`, never in `idle` or
// `downloading`; in `installing` it is the file being started (unless a check found a different
// installer offered meanwhile).
struct UpdateState {
    bool isChecking = false;
    UpdatePhase phase = UpdatePhase::idle;
    double downloadProgress = 0.0;
    std::optional<ClientVersionCheckResponse> updateInfo;
    std::optional<QString> errorMessage;
    std::optional<QString> downloadedFilePath;

    static QString typeName() { return QStringLiteral("UpdateState"); }
    static constexpr auto fields() {
        using namespace record;
        using R = UpdateState;
        return std::tuple{local("isChecking", &R::isChecking),
                          local("phase", &R::phase),
                          local("downloadProgress", &R::downloadProgress),
                          local("updateInfo", &R::updateInfo),
                          local("errorMessage", &R::errorMessage),
                          local("downloadedFilePath", &R::downloadedFilePath)};
    }
    TARNWICK_RECORD(UpdateState)
};

}  // namespace tarnwick
