#include "fault_script.h"

#include "catalog.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#ifdef __linux__
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#define DEVSERVICE_CONNECTION_FAULTS 1
#elif defined(_WIN32)
#define DEVSERVICE_CONNECTION_FAULTS 1
#endif

namespace devservice {

namespace {
#ifdef DEVSERVICE_CONNECTION_FAULTS
constexpr socket_t kNoSocket = static_cast<socket_t>(-1);

int portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return -1;
}

// Whether the socket is the one connected from the request's remote port to its local port.
bool carries(socket_t s, const httplib::Request& req) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return false;
    return portOf(local) == req.local_port && portOf(peer) == req.remote_port;
}

#ifdef __linux__
// The server does not hand its handlers the socket, so it is found among the process's open
// files.
socket_t socketOf(const httplib::Request& req) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return kNoSocket;
    socket_t found = kNoSocket;
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
        struct stat st {};
        if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        if (carries(static_cast<int>(fd), req)) {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(dir);
    return found;
}

// Closes the connection with a reset. The descriptor stays open on /dev/null, so the server,
// which still owns it, writes its answer into nothing and closes it as usual.
void resetConnection(socket_t fd) {
    const linger abortive{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) return;
    dup2(nothing, fd);  // the last reference to the socket goes: the reset is sent
    ::close(nothing);
}

bool peerLeft(socket_t fd) {
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}
#else
// The server does not hand its handlers the socket, so it is found among the process's handles:
// handle values are multiples of four, handed out from the lowest free one, and a service
// holds a few hundred at most.
socket_t socketOf(const httplib::Request& req) {
    for (UINT_PTR value = 4; value < 0x10000; value += 4)
        if (carries(static_cast<socket_t>(value), req)) return static_cast<socket_t>(value);
    return kNoSocket;
}

// Ends the connection before any answer. The server still owns the handle and closes it later,
// and a handle value cannot be kept while its socket goes (another connection may be given the
// value at once), so the connection is shut down instead: the peer sees it end before the
// headers, and the server's close, abortive now, sends the reset.
void resetConnection(socket_t s) {
    const linger abortive{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
    shutdown(s, SD_BOTH);
}

bool peerLeft(socket_t s) {
    WSAPOLLFD p{s, POLLRDNORM, 0};
    if (WSAPoll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    char byte = 0;  // readable: either a request waiting or the end of the stream
    return recv(s, &byte, 1, MSG_PEEK) <= 0;
}
#endif
#endif

// Holds a connection silent until its peer leaves (where that can be seen) or the service stops.
void holdSilent(socket_t fd, const std::atomic<bool>& stopping) {
    while (!stopping) {
#ifdef DEVSERVICE_CONNECTION_FAULTS
        if (fd != kNoSocket && peerLeft(fd)) return;
#else
        (void)fd;
#endif
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RecordedRequest recordOf(const httplib::Request& req) {
    RecordedRequest r;
    r.method = QString::fromStdString(req.method);
    r.path = QString::fromStdString(req.path);
    for (const auto& [k, v] : req.params)
        r.query.insert(QString::fromStdString(k), QString::fromStdString(v));
    for (const auto& [k, v] : req.headers)
        r.headers.insert(QByteArray::fromStdString(k).toLower(), QByteArray::fromStdString(v));
    r.body = QByteArray::fromStdString(req.body);
    return r;
}
}  // namespace

void FaultScript::script(const QString& method, const QString& path, ScriptedAnswer answer) {
    std::lock_guard lock(_mutex);
    _scripted[method + QLatin1Char(' ') + path].push_back(std::move(answer));
}

// GCC 12 at -O2 takes the disengaged optional file of a moved answer for maybe uninitialized
// (a false positive of its optional<QByteArray> move).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::optional<ScriptedAnswer> FaultScript::recordAndTake(const httplib::Request& req) {
    std::lock_guard lock(_mutex);
    RecordedRequest record = recordOf(req);
    const QByteArray id = record.header("X-Request-Id");
    // A copy of an earlier request (the same "X-Request-Id") meets the fault its original met.
    if (!id.isEmpty()) {
        const auto earlier = _answeredById.constFind(id);
        if (earlier != _answeredById.cend()) {
            record.repeated = true;
            _recorded.append(std::move(record));
            return *earlier;
        }
    }
    _recorded.append(std::move(record));
    std::optional<ScriptedAnswer> next;
    auto it = _scripted.find(QString::fromStdString(req.method + ' ' + req.path));
    if (it != _scripted.end() && !it->empty()) {
        next = std::move(it->front());
        it->pop_front();
    }
    if (!id.isEmpty()) _answeredById.insert(id, next);
    return next;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

QList<RecordedRequest> FaultScript::requests() const {
    std::lock_guard lock(_mutex);
    return _recorded;
}

void FaultScript::clear() {
    std::lock_guard lock(_mutex);
    _recorded.clear();
    _answeredById.clear();
}

void FaultScript::clearScripts() {
    std::lock_guard lock(_mutex);
    _scripted.clear();
}

void FaultScript::answer(const httplib::Request& req, const ScriptedAnswer& a,
                         httplib::Response& res) {
    if (a.resetBeforeHeaders || a.neverAnswer) {
#ifdef DEVSERVICE_CONNECTION_FAULTS
        const socket_t fd = socketOf(req);
        if (fd != kNoSocket) {
            while (a.neverAnswer && !_stopping && !peerLeft(fd))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            resetConnection(fd);
            return;
        }
#else
        (void)req;
#endif
        res.status = 501;
        res.set_content("connection faults are not available here", "text/plain");
        return;
    }
    if (a.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.delayMs));
    res.status = a.status;
    for (const auto& [k, v] : a.headers) res.set_header(k.toStdString(), v.toStdString());
    if (!a.hasBody) return;
    if (a.generatedBytes >= 0) {
        res.set_content_provider(static_cast<size_t>(a.generatedBytes), a.contentType.constData(),
                                 [](size_t, size_t length, httplib::DataSink& sink) {
                                     static const std::string block(64 * 1024, 'x');
                                     return sink.write(block.data(),
                                                       std::min(length, block.size()));
                                 });
        return;
    }
    if (a.trickleMs > 0) {
        const auto body = std::make_shared<std::string>(a.body.toStdString());
        const int pause = a.trickleMs;
        const size_t step = static_cast<size_t>(std::max(a.trickleBytes, 1));
        if (!a.chunked) {
            res.set_content_provider(
                body->size(), a.contentType.constData(),
                [body, pause, step](size_t offset, size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    return sink.write(body->data() + offset, std::min(step, body->size() - offset));
                });
            return;
        }
        res.set_chunked_content_provider(
            a.contentType.constData(), [body, pause, step](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                return sink.write(body->data() + offset, std::min(step, body->size() - offset));
            });
        return;
    }
    if (a.chunked) {
        const auto body = std::make_shared<std::string>(a.body.toStdString());
        res.set_chunked_content_provider(
            a.contentType.constData(), [body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                const size_t n = std::min<size_t>(4096, body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
        return;
    }
    if (a.stallAfterBytes >= 0) {
        const auto body = std::make_shared<std::string>(a.body.toStdString());
        const size_t sent = static_cast<size_t>(std::min<qint64>(a.stallAfterBytes, a.body.size()));
#ifdef DEVSERVICE_CONNECTION_FAULTS
        const socket_t fd = socketOf(req);
#else
        const int fd = -1;
#endif
        res.set_content_provider(
            body->size(), a.contentType.constData(),
            [this, body, sent, fd](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset < sent) return sink.write(body->data() + offset, sent - offset);
                holdSilent(fd, _stopping);
                return false;  // cut the connection
            });
        return;
    }
    if (a.dropAfterBytes >= 0) {
        const auto body = std::make_shared<std::string>(a.body.toStdString());
        const size_t cut = static_cast<size_t>(std::min<qint64>(a.dropAfterBytes, a.body.size()));
        res.set_content_provider(body->size(), a.contentType.constData(),
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= cut) return false;  // cut the connection
                                     return sink.write(body->data() + offset, cut - offset);
                                 });
        return;
    }
    res.set_content(a.body.toStdString(), a.contentType.constData());
}

namespace {
// The offsets of a single "bytes=FROM-" or "bytes=FROM-TO" range; nothing for any other form
// (several ranges, a suffix range, garbage), which is answered whole as HTTP allows.
std::optional<std::pair<qint64, qint64>> singleRange(const std::string& header) {
    const QByteArray h = QByteArray::fromStdString(header).trimmed();
    if (!h.startsWith("bytes=") || h.contains(',')) return std::nullopt;
    const QByteArray bounds = h.mid(6);
    const qsizetype dash = bounds.indexOf('-');
    if (dash <= 0) return std::nullopt;
    bool okFrom = false, okTo = true;
    const qint64 from = bounds.left(dash).toLongLong(&okFrom);
    const QByteArray toText = bounds.mid(dash + 1);
    const qint64 to = toText.isEmpty() ? -1 : toText.toLongLong(&okTo);
    if (!okFrom || !okTo || from < 0 || (to >= 0 && to < from)) return std::nullopt;
    return std::pair{from, to};
}
}  // namespace

void FaultScript::answerFile(const httplib::Request& req, const ServedFile& file,
                             const ScriptedAnswer* fault, httplib::Response& res) {
    // The ranges are answered here, with the validator; the server's own range handling (which
    // knows no If-Range) must not cut the body a second time.
    const_cast<httplib::Request&>(req).ranges.clear();
    const qint64 size = file.size();
    res.set_header("ETag", file.etag.toStdString());
    res.set_header("Accept-Ranges", "bytes");
    if (!file.contentDisposition.isEmpty())
        res.set_header("Content-Disposition", file.contentDisposition.toStdString());
    qint64 from = 0, length = size;
    res.status = 200;
    const auto range = req.has_header("Range") ? singleRange(req.get_header_value("Range"))
                                               : std::optional<std::pair<qint64, qint64>>();
    const bool current = !req.has_header("If-Range") ||
                         QByteArray::fromStdString(req.get_header_value("If-Range")) == file.etag;
    if (range && current) {
        if (range->first >= size) {
            res.status = 416;
            res.set_header("Content-Range", QStringLiteral("bytes */%1").arg(size).toStdString());
            res.set_content("range not satisfiable", "text/plain");
            return;
        }
        const qint64 last = range->second < 0 ? size - 1 : std::min(range->second, size - 1);
        from = range->first;
        length = last - from + 1;
        res.status = 206;
        res.set_header(
            "Content-Range",
            QStringLiteral("bytes %1-%2/%3").arg(from).arg(last).arg(size).toStdString());
    }
    // The body's bytes that go out before the fault: all of them without one.
    qint64 sent = length;
    bool stall = false;
    if (fault && fault->dropAfterBytes >= 0) sent = std::min(sent, fault->dropAfterBytes);
    if (fault && fault->stallAfterBytes >= 0) {
        sent = std::min(sent, fault->stallAfterBytes);
        stall = true;
    }
#ifdef DEVSERVICE_CONNECTION_FAULTS
    const socket_t fd = stall ? socketOf(req) : kNoSocket;
#else
    const int fd = -1;
#endif
    const auto content = std::make_shared<QByteArray>(file.content);
    const bool generated = file.generatedSize >= 0;
    res.set_content_provider(static_cast<size_t>(length), file.contentType.constData(),
                             [this, content, generated, from, sent, stall, fd](
                                 size_t offset, size_t, httplib::DataSink& sink) {
                                 const qint64 at = static_cast<qint64>(offset);
                                 if (at >= sent) {
                                     if (stall) holdSilent(fd, _stopping);
                                     return false;  // cut the connection
                                 }
                                 const qint64 n = std::min<qint64>(64 * 1024, sent - at);
                                 if (!generated)
                                     return sink.write(content->constData() + from + at, size_t(n));
                                 char chunk[64 * 1024];
                                 generatedBytes(from + at, chunk, size_t(n));
                                 return sink.write(chunk, size_t(n));
                             });
}

}  // namespace devservice
