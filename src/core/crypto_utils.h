#pragma once

#include <QString>

namespace tarnwick::crypto_utils {

// MD5 of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString md5Hash(const QString& text);

}  // namespace tarnwick::crypto_utils
