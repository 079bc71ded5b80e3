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
// The arguments of "powershell" that start the batch file elevated.
QStringList powershellArguments(const QString& batchPath);
// A PowerShell single-quoted literal: single quotes doubled.
QString powershellLiteral(const QString& text);

// Linux and other POSIX systems: a shell script that starts the assistant on its own with
// PYTHONUTF8=1 and removes itself. No elevation.
QString shellScriptText(const QString& assistantPath);
QString shellScriptPath(const QString& tempDir, qint64 msSinceEpoch);
// A POSIX shell single-quoted word.
QString shellQuote(const QString& text);

}  // namespace tarnwick::launch_script
