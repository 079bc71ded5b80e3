/*
 * Registers the service's routes on the HTTP server. Each handler is wrapped so the fault script
 * records every request first. A scripted answer then replaces the handler and goes out without
 * the router's mutex. Otherwise the handler runs under that mutex, so real handlers run one at a
 * time, while delayed or stalled fault answers do not block them. Open routes build their envelope
 * directly, signed-in routes first resolve the account, file routes serve through answerFile with
 * pass-through faults applied, and fallbacks answer whatever no route matched.
 */
#include "router.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace devservice {

namespace {
// The signed-in account of a request, or the failure to answer with.
std::optional<Reply> signIn(ServiceState& state, const httplib::Request& req, Account** account) {
    // authenticate either returns the failure to send or fills `userId`. A valid token whose
    // account is no longer in the store gets a 3001 failure.
    QString userId;
    if (auto failure = state.authenticate(req, &userId)) return failure;
    *account = state.store.findById(userId);
    if (!*account) return fail(3001, QStringLiteral("用户不存在"));
    return std::nullopt;
}
}  // namespace

// The handlers outlive the router: they hold the service's parts, never the router itself.
void Router::add(const char* method, const char* pattern, Raw handler) {
    const auto wrapped = [&faults = _faults, &mutex = _mutex, handler = std::move(handler)](
                             const httplib::Request& req, httplib::Response& res) {
        // Answered before the lock is taken, so a scripted delay, stall or held connection never
        // holds up other requests.
        if (const auto scripted = faults.recordAndTake(req)) {
            faults.answer(req, *scripted, res);
            return;
        }
        std::lock_guard lock(mutex);
        // A thrown handler becomes a 9001 envelope plus a line on stderr, so one failing handler
        // does not take down the server thread.
        try {
            handler(req, res);
        } catch (const std::exception& e) {
            sendEnvelope(res, fail(9001, QStringLiteral("服务端内部错误")));
            std::fprintf(stderr, "devservice: %s %s failed: %s\n", req.method.c_str(),
                         req.path.c_str(), e.what());
        }
    };
    // A method string other than these four registers nothing.
    if (std::strcmp(method, "GET") == 0)  // HEAD too
        _server.Get(pattern, wrapped);
    else if (std::strcmp(method, "POST") == 0)
        _server.Post(pattern, wrapped);
    else if (std::strcmp(method, "DELETE") == 0)
        _server.Delete(pattern, wrapped);
    else if (std::strcmp(method, "PUT") == 0)
        _server.Put(pattern, wrapped);
}

void Router::open(const char* method, const char* pattern, Open handler) {
    add(method, pattern,
        [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            sendEnvelope(res, handler(req));
        });
}

void Router::signedIn(const char* method, const char* pattern, SignedIn handler) {
    add(method, pattern,
        [&state = _state, handler = std::move(handler)](const httplib::Request& req,
                                                        httplib::Response& res) {
            Account* account = nullptr;
            // The account pointer is only used inside the handler, while the wrapper still holds
            // the mutex.
            if (auto failure = signIn(state, req, &account))
                sendEnvelope(res, *failure);
            else
                sendEnvelope(res, handler(req, *account));
        });
}

void Router::raw(const char* method, const char* pattern, Raw handler) {
    add(method, pattern, std::move(handler));
}

void Router::file(const char* pattern, FileLookup lookup) {
    // File routes answer GET only, and they do not go through add(), so they are neither enveloped
    // nor caught as a 9001 failure.
    _server.Get(pattern, [&faults = _faults, &mutex = _mutex, lookup = std::move(lookup)](
                             const httplib::Request& req, httplib::Response& res) {
        const auto scripted = faults.recordAndTake(req);
        if (scripted && !scripted->passThrough) {
            // A scripted answer goes out as it is: the server must not cut it to the range.
            const_cast<httplib::Request&>(req).ranges.clear();
            faults.answer(req, *scripted, res);
            return;
        }
        // The delay is spent here, outside the mutex and before the lookup; answerFile itself
        // never sleeps for it.
        if (scripted && scripted->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(scripted->delayMs));
        std::optional<ServedFile> served;
        {
            std::lock_guard lock(mutex);
            try {
                // Only a pass-through answer reaches this point, and its replacement bytes are
                // handed to the lookup under the mutex, before the file is served.
                served = lookup(req, scripted ? scripted->replaceFile : std::nullopt);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "devservice: %s %s failed: %s\n", req.method.c_str(),
                             req.path.c_str(), e.what());
            }
        }
        // Reached both when the lookup finds nothing and when it threw: either way a plain-text
        // 404, not an envelope.
        if (!served) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        faults.answerFile(req, *served, scripted ? &*scripted : nullptr, res);
    });
}

void Router::fallbacks() {
    // Paths outside the three areas get 404 with code 1001. Inside them, sign-in is checked first,
    // so an unsigned request to an unknown route gets the authentication failure rather than 405.
    // A signed-in one gets 405.
    const Raw unknown = [&state = _state](const httplib::Request& req, httplib::Response& res) {
        const QString path = QString::fromStdString(req.path);
        const bool area = path.startsWith(QLatin1String("/api/v1/auth/")) ||
                          path.startsWith(QLatin1String("/api/v1/users/")) ||
                          path.startsWith(QLatin1String("/api/v1/assistants"));
        if (!area) {
            sendRawJson(res, 404, R"({"code":1001,"message":"接口不存在","data":null})");
            return;
        }
        Account* account = nullptr;
        if (auto failure = signIn(state, req, &account)) {
            sendEnvelope(res, *failure);
            return;
        }
        sendRawJson(res, 405, R"({"code":1001,"message":"不支持的请求方法","data":null})");
    };
    // The server tries handlers in the order they were registered, so this catch-all must be added
    // after every real route. Because it goes through add(), these requests are recorded and can
    // be scripted too.
    for (const char* method : {"GET", "POST", "DELETE", "PUT"}) add(method, ".*", unknown);
}

}  // namespace devservice
