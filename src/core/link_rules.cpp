#include "link_rules.h"

namespace tarnwick {

std::optional<QUrl> openableLink(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || !url.path().startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Only web pages: a file: link could start a program, a javascript: or data: link run code.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

}  // namespace tarnwick
