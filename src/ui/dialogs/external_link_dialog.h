#pragma once

#include <QCoroTask>
#include <QUrl>
#include <QWidget>
#include <memory>

#include "link_rules.h"

namespace tarnwick {

class UrlOpener;

enum class LinkOpening {
    Opened,       // the system's opener took it
    Failed,       // the system's opener refused it
    Declined,     // the user did not agree (confirmExternalLink)
    NotOpenable,  // invalid or refused: nothing was opened or asked
};

// Opens a link of the server's configuration by its kind: a web page at once, another
// program's link once the user agrees, an invalid or refused one never.
QCoro::Task<LinkOpening> openServiceLink(QWidget* context, std::shared_ptr<UrlOpener> opener,
                                         ServiceLink link);

}  // namespace tarnwick
