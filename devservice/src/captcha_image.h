#pragma once

#include <QByteArray>
#include <QString>

namespace devservice {

// A PNG picture of the given digits, drawn with a built-in pixel font and some noise.
QByteArray drawCaptchaPng(const QString& digits);

}  // namespace devservice
