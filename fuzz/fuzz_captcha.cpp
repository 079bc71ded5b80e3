// The captcha picture as the service sends it: text, maybe with a "data:image/…;base64," prefix,
// cleaned, decoded from base64 and read as a picture, as the captcha field does. Any text.

#include <QImage>

#include "fuzz_support.h"
#include "services/captcha_api_service.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const QString image = QString::fromUtf8(fuzz::bytes(data, size));
    const QString cleaned = CaptchaApiService::cleanImage(image);
    // Cleaning only ever takes a prefix away, and leaves text without one as it is.
    if (!image.endsWith(cleaned)) fuzz::fail("cleaning changed more than a prefix", image.left(80));
    if (!image.startsWith(QLatin1String("data:")) && cleaned != image)
        fuzz::fail("cleaning changed text without a prefix", image.left(80));
    const QByteArray picture = QByteArray::fromBase64(cleaned.toLatin1());
    QImage decoded;
    if (!picture.isEmpty() && decoded.loadFromData(picture)) (void)decoded.size();
    // The raw bytes too: a picture sent without base64 must not hurt either.
    QImage raw;
    (void)raw.loadFromData(fuzz::bytes(data, size));
    return 0;
}
