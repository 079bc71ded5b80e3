/*
 * Computes MD5 over the UTF-8 bytes of the text and returns it as the hex string QByteArray::toHex
 * produces.
 */
#include "crypto_utils.h"

#include <QCryptographicHash>

namespace tarnwick::crypto_utils {

QString md5Hash(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

}  // namespace tarnwick::crypto_utils
