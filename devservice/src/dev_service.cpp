#include "dev_service.h"

#include <httplib.h>

#include <QThread>
#include <QThreadPool>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "captcha_image.h"
#include "fault_script.h"
#include "router.h"
#include "service_state.h"

namespace devservice {

namespace {
using Clock = std::chrono::steady_clock;

// Connections are served on threads of Qt's own. The answers use Qt (strings, JSON, pictures),
// and Qt keeps data for every thread that does; for a thread it did not start it tears that
// data down only after the thread has ended, from another thread, which on Windows crashes now
// and then. Its own threads it cleans up as they finish.
class QtTaskQueue final : public httplib::TaskQueue {
public:
    explicit QtTaskQueue(int threads) { _pool.setMaxThreadCount(threads); }
    void enqueue(std::function<void()> fn) override { _pool.start(std::move(fn)); }
    void shutdown() override { _pool.waitForDone(); }

private:
    QThreadPool _pool;
};
}  // namespace

struct DevService::Impl {
    explicit Impl(Options o) : state(std::move(o)) {}

    ServiceState state;
    std::mutex mutex;  // guards `state`; the HTTP server answers on several threads
    FaultScript faults;
    httplib::Server server;
    std::unique_ptr<QThread> thread;  // accepts connections
};

DevService::DevService(Options options) : _d(std::make_unique<Impl>(std::move(options))) {}

DevService::~DevService() {
    stop();
}

bool DevService::start(QString* error) {
    if (!_d->state.loadState(error)) return false;
    // The picture writers are looked up once, here on the starting thread, not first on a
    // server thread (a plug-in loaded there keeps a Windows process from ending).
    drawCaptchaPng(QStringLiteral("0"));
    auto& server = _d->server;
    Router router(server, _d->state, _d->mutex, _d->faults);
    addAccountRoutes(router);
    addBindingRoutes(router);
    addCatalogRoutes(router);
    addFileRoutes(router);
    addClientRoutes(router);
    router.fallbacks();
    server.new_task_queue = [] { return new QtTaskQueue(int(CPPHTTPLIB_THREAD_POOL_COUNT)); };
    server.set_payload_max_length(1024 * 1024);
    // Idle keep-alive connections are dropped soon, so stopping never waits long for them.
    server.set_keep_alive_timeout(1);
    server.set_tcp_nodelay(true);
    thread_local Clock::time_point started;
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        started = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    if (_d->state.options.logRequests) {
        server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started)
                    .count();
            // Method, path and status only: queries, headers and bodies may carry secrets.
            std::printf("%s %s %d %lldms\n", req.method.c_str(), req.path.c_str(), res.status,
                        static_cast<long long>(ms));
            std::fflush(stdout);
        });
    }
    const Options& options = _d->state.options;
    const int port = options.port == 0
                         ? server.bind_to_any_port("127.0.0.1")
                         : (server.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port <= 0) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options.port);
        return false;
    }
    _d->state.boundPort = port;
    _d->thread.reset(QThread::create([this] { _d->server.listen_after_bind(); }));
    _d->thread->start();
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevService::stop() {
    if (_d->thread) {
        _d->faults.stopping();
        _d->server.stop();
        _d->thread->wait();
        _d->thread.reset();
    }
}

int DevService::port() const {
    return _d->state.boundPort;
}
QString DevService::baseUrl() const {
    return _d->state.baseUrl();
}

void DevService::script(const QString& method, const QString& path, ScriptedAnswer answer) {
    _d->faults.script(method, path, std::move(answer));
}

QList<RecordedRequest> DevService::requests() const {
    return _d->faults.requests();
}

QList<RecordedRequest> DevService::requestsTo(const QString& method, const QString& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : requests())
        if (r.method == method && r.path == path) out.append(r);
    return out;
}

void DevService::clearRequests() {
    _d->faults.clear();
}

void DevService::clearScripts() {
    _d->faults.clearScripts();
}

QString DevService::lastCodeSentTo(const QString& target) const {
    std::lock_guard lock(_d->mutex);
    return _d->state.codes.lastCodeSentTo(target);
}

QString DevService::captchaAnswer(const QString& captchaId) const {
    std::lock_guard lock(_d->mutex);
    return _d->state.codes.captchaAnswer(captchaId);
}

QByteArray DevService::installerBytes() const {
    std::lock_guard lock(_d->mutex);
    return _d->state.installer;
}

}  // namespace devservice
