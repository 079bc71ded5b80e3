/*
 * Reads the update check's answer: only has_update must be present, and every other entry may be
 * missing, which leaves the optionals empty and the force flag false.
 */
#pragma once

#include <QString>
#include <optional>

#include "record.h"

namespace tarnwick {

// The answer of the update check.
struct ClientVersionCheckResponse {
    bool hasUpdate = false;
    // Read from is_force_update; it is not required, so it stays false when the key is missing.
    bool forceUpdate = false;
    std::optional<QString> latestVersion;
    // The numeric build code from latest_version_code, kept beside the display string in
    // latestVersion.
    std::optional<qint64> latestCode;
    std::optional<QString> downloadUrl;
    std::optional<QString> downloadUrlMirror;
    std::optional<qint64> fileSize;
    // The checksum names are the same on the wire, so no separate key is given for md5 or sha256.
    std::optional<QString> md5;
    std::optional<QString> sha256;
    std::optional<QString> releaseNotes;
    std::optional<QString> minRequiredVersion;
    std::optional<QString> publishDate;

    static QString typeName() { return QStringLiteral("ClientVersionCheckResponse"); }
    static constexpr auto fields() {
        using namespace record;
        using R = ClientVersionCheckResponse;
        return std::tuple{
            required("hasUpdate", &R::hasUpdate, "has_update"),
            field("forceUpdate", &R::forceUpdate, "is_force_update"),
            field("latestVersion", &R::latestVersion, "latest_version"),
            field("latestCode", &R::latestCode, "latest_version_code"),
            field("downloadUrl", &R::downloadUrl, "download_url"),
            field("downloadUrlMirror", &R::downloadUrlMirror, "download_url_mirror"),
            field("fileSize", &R::fileSize, "file_size"),
            field("md5", &R::md5),
            field("sha256", &R::sha256),
            field("releaseNotes", &R::releaseNotes, "release_notes"),
            field("minRequiredVersion", &R::minRequiredVersion, "min_required_version"),
            field("publishDate", &R::publishDate, "publish_date")};
    }
    TARNWICK_RECORD(ClientVersionCheckResponse)
};

}  // namespace tarnwick
