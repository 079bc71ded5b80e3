#pragma once

#include <QString>
#include <optional>

#include "downloads/verified_download.h"

namespace tarnwick {

// What a failed download fetched; each is told in its own words.
enum class DownloadedFile {
    Assistant,  // an assistant's file: the caller puts "下载失败：" in front
    Installer,  // the client's installer: the text is whole
};

// What the user reads when the download of `file` to `path` failed. Nothing for an assistant
// whose transfer was cut or cancelled: the transport error it ends with is worded where it is
// caught, like every other transport error.
std::optional<QString> downloadFailureText(const DownloadFailure& failure, DownloadedFile file,
                                           const QString& path);

}  // namespace tarnwick
