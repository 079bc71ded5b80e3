#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace tarnwick {

// Links from the server's configuration are opened only when they parse as a URI whose path
// is absolute (begins with "/"); anything else is nothing.
std::optional<QUrl> openableLink(const QString& text);

}  // namespace tarnwick
