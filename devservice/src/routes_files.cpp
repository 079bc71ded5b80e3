// Files: the assistants' downloads and the client installer.

#include "router.h"

namespace devservice {

namespace {

void notFound(httplib::Response& res) {
    res.status = 404;
    res.set_content("not found", "text/plain");
}

void serveAssistantFile(ServiceState& s, const QString& id, const QString& fileName,
                        httplib::Response& res) {
    const Assistant* a = s.catalog.find(id);
    if (!a || a->fileName != fileName) return notFound(res);
    if (!a->contentDisposition.isEmpty())
        res.set_header("Content-Disposition", a->contentDisposition.toStdString());
    if (a->generatedSize >= 0) {
        // Streamed in chunks, never held whole.
        res.set_content_provider(static_cast<size_t>(a->generatedSize),
                                 a->contentType.toStdString().c_str(),
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     char chunk[64 * 1024];
                                     const size_t n = std::min(length, sizeof chunk);
                                     generatedBytes(static_cast<qint64>(offset), chunk, n);
                                     return sink.write(chunk, n);
                                 });
        return;
    }
    res.set_content(a->content.toStdString(), a->contentType.toStdString().c_str());
}

}  // namespace

void addFileRoutes(Router& router) {
    ServiceState& s = router.state();
    router.raw("GET", "/files/assistants/([^/]+)/([^/]+)",
               [&s](const httplib::Request& req, httplib::Response& res) {
                   serveAssistantFile(s, QString::fromStdString(req.matches[1].str()),
                                      QString::fromStdString(req.matches[2].str()), res);
               });
    router.raw("GET", "/files/client/([^/]+)",
               [&s](const httplib::Request& req, httplib::Response& res) {
                   if (QString::fromStdString(req.matches[1].str()) != s.installerFileName())
                       return notFound(res);
                   std::string bytes = s.installer.toStdString();
                   if (s.options.damageInstaller && !bytes.empty())
                       bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
                   res.set_content(bytes, "application/octet-stream");
               });
}

}  // namespace devservice
