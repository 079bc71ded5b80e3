#pragma once

#include <QString>

namespace tarnwick {

// Text from the server as a box shows it: at most `limit` characters, then "…". Boxes that show
// it also set Qt::PlainText, so markup in it is shown as written and never rendered or followed.
inline QString boundedText(const QString& text, qsizetype limit = 200) {
    if (text.size() <= limit) return text;
    return text.left(limit) + QStringLiteral("…");
}

}  // namespace tarnwick
