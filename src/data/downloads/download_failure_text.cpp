/*
 * Turns a DownloadFailure into the text shown to the user, worded for either an assistant's file
 * or the installer. The first switch settles every failure kind but Check. Cancelled and Transport
 * give text only for the installer; for an assistant they yield nothing. A Check failure falls
 * through to the second switch, which words it by what the verification found.
 */
#include "downloads/download_failure_text.h"

namespace tarnwick {

std::optional<QString> downloadFailureText(const DownloadFailure& failure, DownloadedFile file,
                                           const QString& path) {
    const bool installer = file == DownloadedFile::Installer;
    const QString failed = QStringLiteral("下载失败: ");
    // The prefix for a file that could not be saved names the target path.
    const QString unsaved = QStringLiteral("无法保存文件 ") + path + QStringLiteral(": ");
    const QString checkFailed = QStringLiteral("文件校验失败，请重试");
    switch (failure.kind) {
        case DownloadFailure::Kind::Cancelled:
            if (installer) return QStringLiteral("下载已取消");
            return std::nullopt;
        case DownloadFailure::Kind::Transport:
            if (installer) return failed + failure.message;
            return std::nullopt;
        case DownloadFailure::Kind::Unwritable:
            if (installer) return failed + failure.message;
            return QStringLiteral("无法写入文件 ") + path + QStringLiteral(": ") + failure.message;
        case DownloadFailure::Kind::Status: {
            // A status of zero or less counts as no valid answer; 404 gives "HTTP 404", with the
            // download-failed prefix in front for the installer.
            if (failure.status <= 0) {
                const QString noAnswer = QStringLiteral("服务器没有返回有效的响应");
                return installer ? failed + noAnswer : noAnswer;
            }
            const QString status = QStringLiteral("HTTP %1").arg(failure.status);
            return installer ? failed + status : QStringLiteral("服务器返回 ") + status;
        }
        case DownloadFailure::Kind::Check:
            break;
    }
    // Only a Check failure reaches this point.
    const VerificationOutcome& check = failure.check;
    switch (check.kind) {
        case VerificationOutcome::Kind::SizeMismatch:
            if (installer) return checkFailed;
            return QStringLiteral("下载的文件已损坏（大小应为 %1 字节，实际 %2 字节）")
                .arg(check.expectedSize)
                .arg(check.actualSize);
        case VerificationOutcome::Kind::Md5Mismatch:
        // Both digest mismatches give the same text.
        case VerificationOutcome::Kind::Sha256Mismatch:
            if (installer) return checkFailed;
            return QStringLiteral("下载的文件已损坏（MD5 校验不符）");
        case VerificationOutcome::Kind::WriteFailed:
            // The disk is full or takes no file: that, not a missing download, is the news.
            if (installer)
                return failed +
                       (check.error.isEmpty() ? QStringLiteral("无法写入文件") : check.error);
            // For an assistant the text carries the failure's message, not the check's error.
            return unsaved + failure.message;
        // A Check failure whose outcome reads as saved is shown to the installer as a missing
        // file.
        case VerificationOutcome::Kind::Saved:
        case VerificationOutcome::Kind::Kept:
            if (installer) return QStringLiteral("下载文件不存在");
            return unsaved + failure.message;
    }
    // Reached only for an outcome kind not listed above.
    return installer ? checkFailed : unsaved + failure.message;
}

}  // namespace tarnwick
