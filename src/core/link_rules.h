#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace tarnwick {

// Links from the server's configuration are opened only when they parse as an http or https
// URL with a host and an absolute path (beginning with "/"); anything else is nothing.
std::optional<QUrl> openableLink(const QString& text);

}  // namespace tarnwick
