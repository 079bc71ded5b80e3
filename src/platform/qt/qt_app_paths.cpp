#include "qt_app_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace tarnwick {

QString QtAppPaths::executableDir() const {
    return QCoreApplication::applicationDirPath();
}
QString QtAppPaths::tempDir() const {
    return QDir::toNativeSeparators(QDir::tempPath());
}

}  // namespace tarnwick
