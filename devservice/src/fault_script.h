#pragma once

#include <httplib.h>

#include <QHash>
#include <QList>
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

    // Writes a scripted answer: delay, status, headers, then the body whole, chunked or cut.
    static void answer(const ScriptedAnswer& a, httplib::Response& res);

private:
    mutable std::mutex _mutex;
    QHash<QString, std::deque<ScriptedAnswer>> _scripted;  // "METHOD path"
    QList<RecordedRequest> _recorded;
};

}  // namespace devservice
