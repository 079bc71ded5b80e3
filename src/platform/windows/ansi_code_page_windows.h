#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#ifdef Q_OS_WIN
namespace tarnwick::windows {

// The text in the system's ANSI code page, or nothing when a character of it has no place
// there (no best-fit substitutes: "한" must not turn into "?").
std::optional<QByteArray> toAnsiCodePage(const QString& text);
bool fitsAnsiCodePage(const QString& text);
// The file's short (8.3) path, or nothing when the call fails. A volume with short names
// switched off gives the long path back.
std::optional<QString> shortPathName(const QString& path);

}  // namespace tarnwick::windows
#endif
