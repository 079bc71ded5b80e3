#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnwick::launch_script {

// Throws ScriptError unless the path is absolute and free of double quotes, carriage returns
// and line feeds.
void checkPath(const QString& path);

// How the batch file is written: in the ANSI code page (the four lines below), or in UTF-8
// with "chcp 65001 >nul" ahead of the other lines, so that cmd reads the rest as UTF-8.
enum class BatchEncoding { Ansi, Utf8 };

// The path the batch file names the assistant by, and how the file is written.
struct BatchPlan {
    QString assistantPath;
    BatchEncoding encoding = BatchEncoding::Ansi;
    friend bool operator==(const BatchPlan&, const BatchPlan&) = default;
};

// Chooses how a path reaches cmd. A path the ANSI code page holds is written as it is; else its
// short (8.3) form when the volume has one and the code page holds that; else the path as it
// is in a UTF-8 batch file. Nothing when not even UTF-8 can carry it (a lone surrogate).
// `fitsAnsi` tells whether a text survives the ANSI code page unchanged.
std::optional<BatchPlan> planBatch(const QString& assistantPath,
                                   const std::optional<QString>& shortPath,
                                   const std::function<bool(const QString&)>& fitsAnsi);
// What the toast says when no batch file can name the path.
QString unexpressiblePathText(const QString& assistantPath);

// Windows: the lines of the launch batch file, without line ends: "@echo off", (UTF-8 only)
// "chcp 65001 >nul", "set PYTHONUTF8=1", the start line, the line that deletes the file.
QStringList batchLines(const QString& assistantPath, BatchEncoding encoding = BatchEncoding::Ansi);
// The lines joined, each ended by CR LF.
QString batchText(const QString& assistantPath, BatchEncoding encoding = BatchEncoding::Ansi);
// "<temp>\tarnwick_launch_<ms>.cmd".
QString batchFilePath(const QString& tempDir, qint64 msSinceEpoch);
// The arguments of "powershell" that start the batch file elevated. PowerShell ends with 0 when
// the batch file was started and with the system's error code when the start failed (1223 when
// the user declined the administrator prompt; 1 when no code was given).
QStringList powershellArguments(const QString& batchPath);
// What the toast says when PowerShell ended with this code.
QString launchFailureText(int exitCode);
// Whether the code says that the security software refused the file (225: it "contains a
// virus", 226: it was removed as one).
bool isRefusedAsUnsafe(int exitCode);
// A PowerShell single-quoted literal: single quotes doubled.
QString powershellLiteral(const QString& text);

// Linux and other POSIX systems: a shell script that starts the assistant on its own with
// PYTHONUTF8=1 and removes itself. No elevation.
QString shellScriptText(const QString& assistantPath);
QString shellScriptPath(const QString& tempDir, qint64 msSinceEpoch);
// A POSIX shell single-quoted word.
QString shellQuote(const QString& text);

}  // namespace tarnwick::launch_script
