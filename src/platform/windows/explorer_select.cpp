/*
 * Builds Explorer's arguments for selecting a file and, on Windows only, starts Explorer detached
 * with them.
 */
#include "windows/explorer_select.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <QProcess>
#endif

namespace tarnwick {

QStringList explorerSelectArguments(const QString& path) {
    // Doubled separators and "." parts go first, so "C:/a//b/./c.txt" becomes "C:\a\b\c.txt" after
    // the replace.
    QString native = QDir::cleanPath(path);
    native.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return {QStringLiteral("/select,"), native};
}

#ifdef Q_OS_WIN
bool revealInExplorer(const QString& path) {
    return QProcess::startDetached(QStringLiteral("explorer.exe"), explorerSelectArguments(path));
}
#endif

}  // namespace tarnwick
