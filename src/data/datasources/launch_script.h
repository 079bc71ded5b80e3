#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick::launch_script {

// Throws ScriptError unless the path is absolute and free of double quotes, carriage returns
// and line feeds.
void checkPath(const QString& path);

// Windows: the four lines of the launch batch file, without line ends.
QStringList batchLines(const QString& assistantPath);
// The lines joined, each ended by CR LF.
QString batchText(const QString& assistantPath);
// "<temp>\tarnwick_launch_<ms>.cmd".
QString batchFilePath(const QString& tempDir, qint64 msSinceEpoch);
// The arguments of "powershell" that start the batch file elevated. PowerShell ends with 0 when
// the batch file was started and with the system's error code when the start failed (1223 when
// the user declined the administrator prompt; 1 when no code was given).
QStringList powershellArguments(const QString& batchPath);
// What the toast says when PowerShell ended with this code.
QString launchFailureText(int exitCode);
// A PowerShell single-quoted literal: single quotes doubled.
QString powershellLiteral(const QString& text);

// Linux and other POSIX systems: a shell script that starts the assistant on its own with
// PYTHONUTF8=1 and removes itself. No elevation.
QString shellScriptText(const QString& assistantPath);
QString shellScriptPath(const QString& tempDir, qint64 msSinceEpoch);
// A POSIX shell single-quoted word.
QString shellQuote(const QString& text);

}  // namespace tarnwick::launch_script
