/*
 * Puts text on the system clipboard; when the application has no clipboard object, nothing
 * happens.
 */
#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tarnwick {

void QtClipboard::setText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace tarnwick
