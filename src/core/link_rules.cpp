#include "link_rules.h"

namespace tarnwick {

std::optional<QUrl> openableLink(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid() || !url.path().startsWith(QLatin1Char('/')))
        return std::nullopt;
    return url;
}

}  // namespace tarnwick
