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

// What tests ask of the service: every request is recorded, and a scripted answer replaces the
// service's own for the next request to its method and path.
class FaultScript {
public:
    void script(const QString& method, const QString& path, ScriptedAnswer answer);
    // Records the request; the scripted answer waiting for it, if there is one.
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

private:
    std::atomic<bool> _stopping = false;
    mutable std::mutex _mutex;
    QHash<QString, std::deque<ScriptedAnswer>> _scripted;  // "METHOD path"
    QList<RecordedRequest> _recorded;
};

}  // namespace devservice
