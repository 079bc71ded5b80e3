/*
 * Builds the texts that start the assistant: it checks the path, chooses how a Windows batch file
 * names it, writes that batch file and the PowerShell arguments that run it elevated, and maps
 * PowerShell's exit code to a message. On POSIX it writes a shell script that removes itself.
 * Every function works on text alone; the caller writes the files and runs them.
 */
#include "launch/launch_script.h"

#include <QDir>

#include "datasources/script_error.h"

namespace tarnwick::launch_script {

void checkPath(const QString& path) {
    // The drive-letter test accepts "C:\x" or "C:/x" even on a build where QDir does not count it
    // as absolute, so a Windows path is judged the same on every build.
    const bool absolute = QDir::isAbsolutePath(path) ||
                          (path.size() > 2 && path.at(1) == QLatin1Char(':') &&
                           (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/')));
    // The path is later placed inside double quotes on one line of a script, so a quote or a line
    // break in it is refused.
    if (!absolute || path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\r')) ||
        path.contains(QLatin1Char('\n')))
        throw ScriptError(QStringLiteral("无法启动该路径的辅助: ") + path);
}

std::optional<BatchPlan> planBatch(const QString& assistantPath,
                                   const std::optional<QString>& shortPath,
                                   const std::function<bool(const QString&)>& fitsAnsi) {
    // Order of preference: the full path in ANSI, then its short form in ANSI, then the full path
    // in UTF-8; an empty short form is skipped.
    if (fitsAnsi(assistantPath)) return BatchPlan{assistantPath, BatchEncoding::Ansi};
    if (shortPath && !shortPath->isEmpty() && fitsAnsi(*shortPath))
        return BatchPlan{*shortPath, BatchEncoding::Ansi};
    if (assistantPath.isValidUtf16()) return BatchPlan{assistantPath, BatchEncoding::Utf8};
    return std::nullopt;
}

QString unexpressiblePathText(const QString& assistantPath) {
    return QStringLiteral("辅助启动失败: 文件路径含有系统无法识别的字符: ") + assistantPath;
}

QStringList batchLines(const QString& assistantPath, BatchEncoding encoding) {
    QString escaped = assistantPath;
    // cmd expands %name% in a batch file, so each percent sign is doubled to reach start as
    // written.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    QStringList lines{QStringLiteral("@echo off")};
    if (encoding == BatchEncoding::Utf8) lines << QStringLiteral("chcp 65001 >nul");
    lines << QStringLiteral("set PYTHONUTF8=1")
          << QStringLiteral("start \"\" \"") + escaped + QLatin1Char('"')
          << QStringLiteral("del \"%~f0\"");
    return lines;
}

QString batchText(const QString& assistantPath, BatchEncoding encoding) {
    QString text;
    for (const QString& line : batchLines(assistantPath, encoding))
        text += line + QStringLiteral("\r\n");
    return text;
}

QString batchFilePath(const QString& tempDir, qint64 msSinceEpoch) {
    return tempDir + QStringLiteral("\\tarnwick_launch_") + QString::number(msSinceEpoch) +
           QStringLiteral(".cmd");
}

QString powershellLiteral(const QString& text) {
    QString out = text;
    // Example: it's becomes 'it''s'.
    return QLatin1Char('\'') + out.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QStringList powershellArguments(const QString& batchPath) {
    // Start-Process reports a failed start as an exception whose innermost Win32 exception
    // carries the system's error code; that code becomes PowerShell's exit code.
    return {QStringLiteral("-NoProfile"),
            QStringLiteral("-NonInteractive"),
            QStringLiteral("-WindowStyle"),
            QStringLiteral("Hidden"),
            QStringLiteral("-Command"),
            QStringLiteral("$ErrorActionPreference = 'Stop'; try { Start-Process -FilePath ") +
                powershellLiteral(batchPath) +
                QStringLiteral(
                    " -Verb RunAs -WindowStyle Hidden; exit 0 } catch { $e = $_.Exception; "
                    "while ($e -and -not ($e -is [System.ComponentModel.Win32Exception])) "
                    "{ $e = $e.InnerException }; "
                    "if ($e -and $e.NativeErrorCode) { exit $e.NativeErrorCode }; exit 1 }")};
}

QString launchFailureText(int exitCode) {
    switch (exitCode) {
        case 1223:  // ERROR_CANCELLED: the administrator prompt was declined
            return QStringLiteral("未获得管理员授权，辅助未启动");
        case 2:  // ERROR_FILE_NOT_FOUND
        case 3:  // ERROR_PATH_NOT_FOUND
            return QStringLiteral("辅助启动失败: 启动文件不存在，可能已被安全软件删除");
        case 5:  // ERROR_ACCESS_DENIED
            return QStringLiteral("辅助启动失败: 没有权限启动该文件");
        case 225:  // ERROR_VIRUS_INFECTED
        case 226:  // ERROR_VIRUS_DELETED
            return QStringLiteral("辅助启动失败: 文件被安全软件拦截");
        case 1260:  // ERROR_ACCESS_DISABLED_BY_POLICY
        case 1275:  // ERROR_DRIVER_BLOCKED
        case 4551:  // ERROR_SYSTEM_INTEGRITY_POLICY_VIOLATION
            return QStringLiteral("辅助启动失败: 被系统策略阻止");
        case 740:  // ERROR_ELEVATION_REQUIRED
            return QStringLiteral("辅助启动失败: 需要管理员权限");
        case 193:  // ERROR_BAD_EXE_FORMAT
        case 216:  // ERROR_EXE_MACHINE_TYPE_MISMATCH
            return QStringLiteral("辅助启动失败: 文件已损坏或不是有效的程序");
        default:
            return QStringLiteral("辅助启动失败: 系统未能启动（错误代码 %1）").arg(exitCode);
    }
}

bool isRefusedAsUnsafe(int exitCode) {
    return exitCode == 225 || exitCode == 226;
}

QString shellQuote(const QString& text) {
    QString out = text;
    // Each quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + out.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

QString shellScriptText(const QString& assistantPath) {
    return QStringLiteral(
               "#!/bin/sh\n"
               "export PYTHONUTF8=1\n"
               "cd -- ") +
           shellQuote(QDir::cleanPath(assistantPath + QStringLiteral("/.."))) +
           QStringLiteral(
               " || exit 1\n"
               "nohup ") +
           shellQuote(assistantPath) +
           QStringLiteral(
               " >/dev/null 2>&1 &\n"
               "rm -f -- \"$0\"\n");
}

QString shellScriptPath(const QString& tempDir, qint64 msSinceEpoch) {
    return QDir(tempDir).filePath(QStringLiteral("tarnwick_launch_") +
                                  QString::number(msSinceEpoch) + QStringLiteral(".sh"));
}

}  // namespace tarnwick::launch_script
