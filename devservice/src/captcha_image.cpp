/*
 * Draws a numeric captcha as a PNG: a 120 × 40 pale background, 120 random noise pixels, then each
 * digit from a 5 × 7 bitmap font scaled four times, with its own random dark ink and a small
 * random offset. A character that is not a digit is skipped but still takes up its slot, and the
 * picture is encoded into a byte array through an in-memory buffer.
 */
#include "captcha_image.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

namespace devservice {

namespace {
// 5 × 7 glyphs of the digits, one row per byte, the lowest five bits from left to right.
constexpr unsigned char kGlyphs[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
// Each font pixel becomes a 4 × 4 block, so a glyph covers 20 × 28 pixels.
constexpr int kScale = 4;
}  // namespace

QByteArray drawCaptchaPng(const QString& digits) {
    auto* rng = QRandomGenerator::global();
    const int width = 120, height = 40;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(240, 244, 250));
    for (int i = 0; i < 120; ++i)
        image.setPixel(
            rng->bounded(width), rng->bounded(height),
            qRgb(rng->bounded(120, 220), rng->bounded(120, 220), rng->bounded(120, 220)));
    for (int d = 0; d < digits.size(); ++d) {
        const int digit = digits.at(d).digitValue();
        // Skipping leaves a gap, because the slot position below is taken from the index d, not
        // from a count of drawn digits.
        if (digit < 0) continue;
        const QRgb ink = qRgb(rng->bounded(20, 90), rng->bounded(40, 110), rng->bounded(120, 200));
        // Slots are 27 pixels apart with up to 3 pixels of jitter: the fourth digit (d = 3) starts
        // at x 91 to 94, so its last column is at most 113.
        const int x0 = 10 + d * 27 + rng->bounded(4);
        // The top lies between 4 and 9, so the lowest glyph row ends at most at 9 + 27 = 36,
        // inside the 40-pixel height.
        const int y0 = 4 + rng->bounded(6);
        // The mask 0x10 >> col reads the row's bits from the highest of the five down, so col 0 is
        // the leftmost pixel.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (kGlyphs[digit][row] & (0x10 >> col))
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx) {
                            const int x = x0 + col * kScale + dx, y = y0 + row * kScale + dy;
                            // Clips glyphs that run past the picture, such as a fifth digit whose
                            // slot starts at x 118.
                            if (x < width && y < height) image.setPixel(x, y, ink);
                        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // When encoding fails, nothing is written to the buffer and the returned array stays empty.
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace devservice
