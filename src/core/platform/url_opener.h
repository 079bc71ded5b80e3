#pragma once

#include <QUrl>

namespace tarnwick {

// Opens links with the system's handler. False when the system refused.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl& url) = 0;
};

}  // namespace tarnwick
