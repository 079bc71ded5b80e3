// Files: the assistants' downloads and the client installer, with ranges and validators.

#include <QCryptographicHash>

#include "router.h"

namespace devservice {

namespace {

// The ETag is the hex MD5 in double quotes.
QByteArray etagOf(const QString& md5) {
    return '"' + md5.toLatin1() + '"';
}

QString md5Of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Returns nothing, which becomes a 404, when the id is unknown or the file name is not that
// assistant's file name.
std::optional<ServedFile> assistantFile(ServiceState& s, const QString& id, const QString& fileName,
                                        const std::optional<QByteArray>& replaceWith) {
    Assistant* a = s.catalog.findMutable(id);
    if (!a || a->fileName != fileName) return std::nullopt;
    // A replacement overwrites the content, turns off the generated size and recomputes the MD5,
    // so the ETag follows the new bytes.
    if (replaceWith) {
        a->content = *replaceWith;
        a->generatedSize = -1;
        a->md5 = md5Of(a->content);
    }
    ServedFile f;
    f.contentType = a->contentType.toUtf8();
    f.contentDisposition = a->contentDisposition.toUtf8();
    f.etag = etagOf(a->md5);
    // A generatedSize of 0 or more means the body is produced rather than stored, and the ETag
    // still comes from the stored md5.
    if (a->generatedSize >= 0)
        f.generatedSize = a->generatedSize;  // streamed in chunks, never held whole
    else
        f.content = a->content;
    return f;
}

}  // namespace

void addFileRoutes(Router& router) {
    ServiceState& s = router.state();
    router.file("/files/assistants/([^/]+)/([^/]+)",
                [&s](const httplib::Request& req, const std::optional<QByteArray>& replaceWith) {
                    return assistantFile(s, QString::fromStdString(req.matches[1].str()),
                                         QString::fromStdString(req.matches[2].str()), replaceWith);
                });
    router.file("/files/client/([^/]+)",
                [&s](const httplib::Request& req,
                     const std::optional<QByteArray>& replaceWith) -> std::optional<ServedFile> {
                    // Only the installer's current file name is served; any other name returns
                    // nothing.
                    if (QString::fromStdString(req.matches[1].str()) != s.installerFileName())
                        return std::nullopt;
                    // A replacement is kept in s.installer, so later update checks report its size
                    // and digests.
                    if (replaceWith) s.installer = *replaceWith;
                    ServedFile f;
                    f.content = s.installer;
                    // The damage flips one middle byte of the served copy and leaves s.installer
                    // unchanged. The ETag is computed after the flip, so it matches what is sent.
                    // An empty installer is left alone.
                    if (s.options.damageInstaller && !f.content.isEmpty())
                        f.content[f.content.size() / 2] =
                            char(f.content[f.content.size() / 2] ^ 0x5a);
                    f.etag = etagOf(md5Of(f.content));
                    return f;
                });
}

}  // namespace devservice
