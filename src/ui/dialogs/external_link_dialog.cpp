/*
 * Turns a classified server link into an outcome. Invalid or refused links stop at once, web links
 * go straight to the system opener, and external links first wait for the user's confirmation.
 */
#include "dialogs/external_link_dialog.h"

#include <QPointer>

#include "dialogs/confirm_dialog.h"
#include "platform/url_opener.h"

namespace tarnwick {

QCoro::Task<LinkOpening> openServiceLink(QWidget* context, std::shared_ptr<UrlOpener> opener,
                                         ServiceLink link) {
    switch (link.kind) {
        case LinkKind::Invalid:
        case LinkKind::Refused:
            co_return LinkOpening::NotOpenable;
        case LinkKind::Web:
            break;
        case LinkKind::External: {
            // The window is held in a QPointer because it may be destroyed while the confirmation
            // is awaited.
            QPointer<QWidget> window = context ? context->window() : nullptr;
            const QUrl url = link.url;
            if (!co_await confirmExternalLink(window, url)) co_return LinkOpening::Declined;
            break;
        }
    }
    co_return opener->open(link.url) ? LinkOpening::Opened : LinkOpening::Failed;
}

}  // namespace tarnwick
