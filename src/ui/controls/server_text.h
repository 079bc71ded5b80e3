#pragma once

#include <QString>

namespace tarnwick {

// Text from the server without the bidirectional controls (marks, embeddings, overrides,
// isolates) that would turn the rest of a line around: a name, a date or a version then reads
// as it is stored, whatever the service puts in front of it.
inline QString withoutBidiControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u == 0x061C || u == 0x200E || u == 0x200F ||
                             (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (!control) out.append(c);
    }
    return out;
}

// Text from the server as a box shows it: without bidirectional controls, at most `limit`
// characters, then "…". Boxes that show it also set Qt::PlainText, so markup in it is shown as
// written and never rendered or followed.
inline QString boundedText(const QString& text, qsizetype limit = 200) {
    const QString plain = withoutBidiControls(text);
    if (plain.size() <= limit) return plain;
    return plain.left(limit) + QStringLiteral("…");
}

}  // namespace tarnwick
