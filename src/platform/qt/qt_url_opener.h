/*
 * UrlOpener implementation that hands URLs to Qt's desktop services.
 */
#pragma once

#include "platform/url_opener.h"

namespace tarnwick {

class QtUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace tarnwick
