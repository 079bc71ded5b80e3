#include "link_rules.h"

#include <QStringList>

namespace tarnwick {

const QStringList& refusedLinkSchemes() {
    // Local files and shares, script and inline content, and the Windows handlers that run
    // programs, install packages, open documents from a URL or search the disk.
    static const QStringList schemes{
        QStringLiteral("file"),          QStringLiteral("javascript"),
        QStringLiteral("vbscript"),      QStringLiteral("data"),
        QStringLiteral("blob"),          QStringLiteral("jar"),
        QStringLiteral("mhtml"),         QStringLiteral("mk"),
        QStringLiteral("its"),           QStringLiteral("ms-its"),
        QStringLiteral("hcp"),           QStringLiteral("shell"),
        QStringLiteral("smb"),           QStringLiteral("cifs"),
        QStringLiteral("search"),        QStringLiteral("search-ms"),
        QStringLiteral("ms-search"),     QStringLiteral("ms-msdt"),
        QStringLiteral("ms-officecmd"),  QStringLiteral("ms-appinstaller"),
        QStringLiteral("ms-cxh"),        QStringLiteral("ms-cxh-full"),
        QStringLiteral("ms-word"),       QStringLiteral("ms-excel"),
        QStringLiteral("ms-powerpoint"), QStringLiteral("ms-visio"),
        QStringLiteral("ms-access"),     QStringLiteral("ms-project"),
        QStringLiteral("ms-publisher"),  QStringLiteral("ms-spd"),
        QStringLiteral("ms-infopath"),
    };
    return schemes;
}

ServiceLink classifyServiceLink(const QString& text) {
    if (text.isEmpty()) return {};
    // A refused scheme is refused however the rest is written.
    const QString scheme = QUrl(text, QUrl::TolerantMode).scheme().toLower();
    if (refusedLinkSchemes().contains(scheme)) return {LinkKind::Refused, QUrl()};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return {};
    if (url.host().isEmpty() || !url.path().startsWith(QLatin1Char('/'))) return {};
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return {LinkKind::Web, url};
    return {LinkKind::External, url};
}

}  // namespace tarnwick
