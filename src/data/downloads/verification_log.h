#pragma once

#include <QString>

#include "downloads/download_request.h"
#include "downloads/verifying_file_writer.h"

namespace tarnwick {

// The log's line for one verified file: its name, what was checked and how it ended
// ("校验通过: a.exe, 1024 字节, MD5, SHA-256"; a mismatch with what was expected and found).
QString verificationLine(const QString& fileName, const DownloadChecks& checks,
                         const VerificationOutcome& outcome);

}  // namespace tarnwick
