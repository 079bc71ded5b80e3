#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tarnwick {

// The pieces the error and empty views share.
namespace placeholder {
// An icon of the given size in the muted colour.
QLabel* mutedIcon(const QString& file, int size, QWidget* parent);
// A centred, wrapping line of text.
QLabel* textLine(const QString& text, const char* objectName, QWidget* parent);
}  // namespace placeholder

}  // namespace tarnwick
