#pragma once

#include <httplib.h>

#include <QHash>
#include <QList>
#include <atomic>
#include <deque>
#include <mutex>
#include <optional>

#include "dev_service.h"

namespace devservice {

// A file as a route serves it: bytes held in memory, or a generated stream of `generatedSize`
// bytes (see generatedBytes), with its validator.
struct ServedFile {
    QByteArray content;
    qint64 generatedSize = -1;
    QByteArray etag;  // quoted, strong
    QByteArray contentType = "application/octet-stream";
    QByteArray contentDisposition;  // empty: no header

    qint64 size() const { return generatedSize >= 0 ? generatedSize : content.size(); }
};

// What tests ask of the service: every request is recorded, and a scripted answer replaces the
// service's own for the next request to its method and path.
class FaultScript {
public:
    void script(const QString& method, const QString& path, ScriptedAnswer answer);
    // Records the request; the scripted answer waiting for it, if there is one. A request whose
    // "X-Request-Id" an earlier one carried is a copy the client's network layer sent by itself:
    // it takes no script and gets the answer its original got.
    std::optional<ScriptedAnswer> recordAndTake(const httplib::Request& req);
    QList<RecordedRequest> requests() const;
    void clear();
    // Drops the scripted answers no request has taken yet.
    void clearScripts();
    // Ends the connections held unanswered; called before the server stops.
    void stopping() { _stopping = true; }

    // Writes a scripted answer: delay, status, headers, then the body whole, chunked or cut; or
    // resets or holds the connection of `req`.
    void answer(const httplib::Request& req, const ScriptedAnswer& a, httplib::Response& res);

    // Writes a file: whole (200), or from the asked offset (206 with Content-Range) for one
    // "Range: bytes=N-" or "bytes=N-M" whose "If-Range" (when sent) is the file's ETag; a range
    // that starts past the end gets 416 with "Content-Range: bytes */size". `fault` (a
    // pass-through answer, may be null) cuts or stalls the body after some of its bytes.
    void answerFile(const httplib::Request& req, const ServedFile& file,
                    const ScriptedAnswer* fault, httplib::Response& res);

private:
    std::atomic<bool> _stopping = false;
    mutable std::mutex _mutex;
    QHash<QString, std::deque<ScriptedAnswer>> _scripted;  // "METHOD path"
    QList<RecordedRequest> _recorded;
    // What each request that named itself ("X-Request-Id") was answered with: nothing scripted,
    // or the scripted answer it took.
    QHash<QByteArray, std::optional<ScriptedAnswer>> _answeredById;
};

}  // namespace devservice
