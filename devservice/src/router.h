#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>

#include "fault_script.h"
#include "service_state.h"

namespace devservice {

// Registers the service's routes with the HTTP server; it may go once they are registered. Every
// route first records its request and gives way to a scripted answer; the rest runs under the state
// lock, and an exception becomes the internal-error envelope.
class Router {
public:
    using Open = std::function<Reply(const httplib::Request&)>;
    using SignedIn = std::function<Reply(const httplib::Request&, Account&)>;
    using Raw = std::function<void(const httplib::Request&, httplib::Response&)>;
    // The file a request asks for (nothing: 404); with `replaceWith`, the file takes those bytes
    // first.
    using FileLookup = std::function<std::optional<ServedFile>(
        const httplib::Request&, const std::optional<QByteArray>& replaceWith)>;

    Router(httplib::Server& server, ServiceState& state, std::mutex& mutex, FaultScript& faults)
        : _server(server), _state(state), _mutex(mutex), _faults(faults) {}

    // An envelope route open to everyone.
    void open(const char* method, const char* pattern, Open handler);
    // An envelope route for a signed-in user; others get the sign-in failure.
    void signedIn(const char* method, const char* pattern, SignedIn handler);
    // A route that writes its whole answer itself (files).
    void raw(const char* method, const char* pattern, Raw handler);
    // A file route (GET and HEAD): ranges, ETag and If-Range, and pass-through faults.
    void file(const char* pattern, FileLookup lookup);
    // Last: what no route takes. Paths of the API's areas need a signed-in user and then get
    // 405; every other path gets 404.
    void fallbacks();

    ServiceState& state() { return _state; }

private:
    void add(const char* method, const char* pattern, Raw handler);

    httplib::Server& _server;
    ServiceState& _state;
    std::mutex& _mutex;
    FaultScript& _faults;
};

// The routes of each area of the API, in their own files.
void addAccountRoutes(Router& router);
void addBindingRoutes(Router& router);
void addCatalogRoutes(Router& router);
void addFileRoutes(Router& router);
void addClientRoutes(Router& router);

}  // namespace devservice
