#pragma once

#include <QColor>

namespace tarnwick {

// The palette every page shares.
namespace AppColors {
inline const QColor primary{0xFF, 0x8F, 0x00};
inline const QColor secondary{0xFF, 0xB7, 0x33};
inline const QColor primaryContainer{0xFF, 0xF3, 0xE0};
inline const QColor error{0xEF, 0x44, 0x44};
inline const QColor success{0x00, 0xB8, 0x72};
inline const QColor warning{0xF5, 0x9E, 0x0B};
inline const QColor text{0x11, 0x18, 0x27};
inline const QColor textSecondary{0x6B, 0x72, 0x80};
inline const QColor muted{0x9C, 0xA3, 0xAF};
inline const QColor border{0xE5, 0xE7, 0xEB};
inline const QColor fieldFill{0xF9, 0xFA, 0xFB};
inline const QColor pageBackground{0xF5, 0xF6, 0xF8};
inline const QColor toastDefault{0x37, 0x41, 0x51};

// `colour` at the given opacity (0 to 1).
inline QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}
}  // namespace AppColors

}  // namespace tarnwick
