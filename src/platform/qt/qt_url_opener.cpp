/*
 * Opens a URL with the desktop's handler, returning whether that succeeded.
 */
#include "qt_url_opener.h"

#include <QDesktopServices>

namespace tarnwick {

bool QtUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace tarnwick
