#pragma once

#include <QString>
#include <optional>

namespace tarnwick {

// What a finished download must match; an empty or absent value is not checked.
struct DownloadChecks {
    qint64 expectedSize = 0;  // checked when positive
    std::optional<QString> md5;
    std::optional<QString> sha256;

    friend bool operator==(const DownloadChecks&, const DownloadChecks&) = default;
};

// One file to fetch and what its bytes must pass before it takes its name.
struct DownloadRequest {
    QString url;
    DownloadChecks checks;

    friend bool operator==(const DownloadRequest&, const DownloadRequest&) = default;
};

}  // namespace tarnwick
