/*
 * Shows a file in the desktop's file manager: on Windows through revealInExplorer, elsewhere by
 * opening the folder that holds it.
 */
#include "qt_file_revealer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

#include "windows/explorer_select.h"

namespace tarnwick {

bool QtFileRevealer::reveal(const QString& path) {
#ifdef Q_OS_WIN
    return revealInExplorer(path);
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
#endif
}

}  // namespace tarnwick
