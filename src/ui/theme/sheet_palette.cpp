/*
 * Replaces "@name" references in style-sheet text with colours from a fixed list of named entries.
 * resolve() scans for each '@', takes the longest run of name characters after it, looks that name
 * up with a linear search, and writes a CSS colour in its place or leaves the reference as written
 * and records the name once.
 */
#include "theme/sheet_palette.h"

namespace tarnwick {

namespace {
bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// An opaque colour becomes "#rrggbb" in lower case; any alpha below 255 switches to rgba() with
// the alpha as a fraction of 1.
QString cssColour(const QColor& colour) {
    if (colour.alpha() == 255) return colour.name();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF());
}
}  // namespace

// Linear search; when two entries share a name, the first one wins.
const QColor* SheetPalette::find(QStringView name) const {
    for (const Entry& entry : _entries)
        if (entry.name == name) return &entry.colour;
    return nullptr;
}

SheetPalette::Resolved SheetPalette::resolve(const QString& sheet) const {
    Resolved out;
    out.sheet.reserve(sheet.size());
    qsizetype at = 0;
    while (at < sheet.size()) {
        const qsizetype mark = sheet.indexOf(QLatin1Char('@'), at);
        if (mark < 0) {
            out.sheet += QStringView(sheet).mid(at);
            break;
        }
        out.sheet += QStringView(sheet).mid(at, mark - at);
        qsizetype end = mark + 1;
        while (end < sheet.size() && isNameCharacter(sheet.at(end))) ++end;
        const QStringView name = QStringView(sheet).mid(mark + 1, end - mark - 1);
        if (const QColor* colour = find(name)) {
            out.sheet += cssColour(*colour);
        } else {
            // The '@' and the name are copied back unchanged, so an unknown reference stays
            // visible in the sheet.
            out.sheet += QStringView(sheet).mid(mark, end - mark);
            if (!out.unknownNames.contains(name)) out.unknownNames << name.toString();
        }
        at = end;
    }
    return out;
}

}  // namespace tarnwick
