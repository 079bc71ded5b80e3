#pragma once

#include <QString>
#include <QUrl>

namespace tarnwick {

// What the client does with a link from the server's configuration.
enum class LinkKind {
    Invalid,   // not a URL with a scheme, a host and an absolute path (beginning with "/")
    Refused,   // a scheme that runs code, reads local files or searches the disk: never opened
    Web,       // http or https: opened at once
    External,  // any other program's link (a chat program's "<scheme>://message/?uin=…"):
               // opened once the user agrees
};

struct ServiceLink {
    LinkKind kind = LinkKind::Invalid;
    QUrl url;  // empty unless the kind is Web or External
};

ServiceLink classifyServiceLink(const QString& text);

// The schemes that are never opened, in lower case.
const QStringList& refusedLinkSchemes();

}  // namespace tarnwick
