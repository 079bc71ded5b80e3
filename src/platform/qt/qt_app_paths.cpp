/*
 * Resolves the executable, temporary and log folders through Qt; the temporary and log paths come
 * back with the platform's native separators.
 */
#include "qt_app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace tarnwick {

QString QtAppPaths::executableDir() const {
    return QCoreApplication::applicationDirPath();
}
QString QtAppPaths::tempDir() const {
    return QDir::toNativeSeparators(QDir::tempPath());
}
QString QtAppPaths::logDir() const {
    // An unset or empty variable falls through to the user's data folder.
    const QString moved = qEnvironmentVariable("TARNWICK_LOG_DIR");
    if (!moved.isEmpty()) return QDir::toNativeSeparators(moved);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::toNativeSeparators(QDir(data).filePath(QStringLiteral("Tarnwick/logs")));
}

}  // namespace tarnwick
