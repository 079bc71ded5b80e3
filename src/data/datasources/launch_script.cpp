/*
 * Builds the helper scripts that launch an assistant: on Windows a self-deleting batch file
 * started elevated through PowerShell, elsewhere a self-deleting shell script. checkPath() rejects
 * double quotes, CR and LF, the characters that the quoting helpers here do not escape.
 */
#include "datasources/launch_script.h"

#include <QDir>

#include "datasources/script_error.h"

namespace tarnwick::launch_script {

void checkPath(const QString& path) {
    // A drive form such as "C:\x" or "C:/x" counts as absolute even where QDir does not treat it
    // so.
    const bool absolute = QDir::isAbsolutePath(path) ||
                          (path.size() > 2 && path.at(1) == QLatin1Char(':') &&
                           (path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/')));
    if (!absolute || path.contains(QLatin1Char('"')) || path.contains(QLatin1Char('\r')) ||
        path.contains(QLatin1Char('\n')))
        throw ScriptError(QStringLiteral("无法启动该路径的辅助: ") + path);
}

QStringList batchLines(const QString& assistantPath) {
    QString escaped = assistantPath;
    // Batch files expand %name%, so each % is doubled: "C:\a%b" becomes "C:\a%%b".
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The empty first quoted argument of start is the window title; "%~f0" is the batch file's own
    // full path, so the file deletes itself.
    return {QStringLiteral("@echo off"), QStringLiteral("set PYTHONUTF8=1"),
            QStringLiteral("start \"\" \"") + escaped + QLatin1Char('"'),
            QStringLiteral("del \"%~f0\"")};
}

QString batchText(const QString& assistantPath) {
    QString text;
    for (const QString& line : batchLines(assistantPath)) text += line + QStringLiteral("\r\n");
    return text;
}

QString batchFilePath(const QString& tempDir, qint64 msSinceEpoch) {
    // Joined with a backslash rather than through QDir, as the path is for Windows.
    return tempDir + QStringLiteral("\\tarnwick_launch_") + QString::number(msSinceEpoch) +
           QStringLiteral(".cmd");
}

QString powershellLiteral(const QString& text) {
    QString out = text;
    // E.g. "it's" becomes "'it''s'".
    return QLatin1Char('\'') + out.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QStringList powershellArguments(const QString& batchPath) {
    // -Verb RunAs asks for elevation.
    return {QStringLiteral("-NoProfile"), QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
            QStringLiteral("-Command"),
            QStringLiteral("Start-Process -FilePath ") + powershellLiteral(batchPath) +
                QStringLiteral(" -Verb RunAs -WindowStyle Hidden")};
}

QString shellQuote(const QString& text) {
    QString out = text;
    // A quote closes the word, adds an escaped quote and reopens it: "it's" becomes "'it'\''s'".
    return QLatin1Char('\'') + out.replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

QString shellScriptText(const QString& assistantPath) {
    // Changes to the assistant's folder, e.g. "/home/u/s/run.py" to "/home/u/s", and exits on
    // failure; then runs the assistant under nohup in the background with its output discarded,
    // and removes the script through "$0".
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
