/*
 * Builds the single log line that reports how a verified download ended. It names which checks the
 * request carried, and for each kind of outcome it gives the figures or digests behind the
 * verdict.
 */
#include "downloads/verification_log.h"

#include <QStringList>

namespace tarnwick {

QString verificationLine(const QString& fileName, const DownloadChecks& checks,
                         const VerificationOutcome& outcome) {
    // Only checks that apply are named. A size of zero or less counts as unchecked, so a request
    // with no size and no digests reads "无校验值".
    QStringList checked;
    if (checks.expectedSize > 0) checked << QStringLiteral("大小");
    if (checks.md5) checked << QStringLiteral("MD5");
    if (checks.sha256) checked << QStringLiteral("SHA-256");
    const QString what = checked.isEmpty() ? QStringLiteral("无校验值") : checked.join(u'、');
    using Kind = VerificationOutcome::Kind;
    switch (outcome.kind) {
        case Kind::Saved:
            return QStringLiteral("校验通过: %1, %2 字节, %3")
                .arg(fileName)
                .arg(outcome.actualSize)
                .arg(what);
        case Kind::SizeMismatch:
            return QStringLiteral("校验未通过: %1, 大小应为 %2 字节, 实际 %3 字节")
                .arg(fileName)
                .arg(outcome.expectedSize)
                .arg(outcome.actualSize);
        case Kind::Md5Mismatch:
        case Kind::Sha256Mismatch:
            // The multi-argument arg fills %1 to %4 in one pass, so a "%2" inside the file name is
            // not substituted again.
            return QStringLiteral("校验未通过: %1, %2 应为 %3, 实际 %4")
                .arg(fileName,
                     outcome.kind == Kind::Md5Mismatch ? QStringLiteral("MD5")
                                                       : QStringLiteral("SHA-256"),
                     outcome.expected, outcome.actual);
        case Kind::WriteFailed:
            return QStringLiteral("校验未完成: %1, 无法写入: %2").arg(fileName, outcome.error);
        case Kind::Kept:
            return QStringLiteral("校验未完成: %1, 传输中断，已收到的 %2 字节留待续传")
                .arg(fileName)
                .arg(outcome.actualSize);
    }
    // An empty line for any kind the switch does not name.
    return {};
}

}  // namespace tarnwick
