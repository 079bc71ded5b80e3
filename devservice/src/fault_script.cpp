#include "fault_script.h"

#include <chrono>
#include <memory>
#include <thread>

namespace devservice {

namespace {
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

std::optional<ScriptedAnswer> FaultScript::recordAndTake(const httplib::Request& req) {
    std::lock_guard lock(_mutex);
    _recorded.append(recordOf(req));
    auto it = _scripted.find(QString::fromStdString(req.method + ' ' + req.path));
    if (it == _scripted.end() || it->empty()) return std::nullopt;
    ScriptedAnswer next = it->front();
    it->pop_front();
    return next;
}

QList<RecordedRequest> FaultScript::requests() const {
    std::lock_guard lock(_mutex);
    return _recorded;
}

void FaultScript::clear() {
    std::lock_guard lock(_mutex);
    _recorded.clear();
}

void FaultScript::answer(const ScriptedAnswer& a, httplib::Response& res) {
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
        if (!a.chunked) {
            res.set_content_provider(
                body->size(), a.contentType.constData(),
                [body, pause](size_t offset, size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                    return sink.write(body->data() + offset, 1);
                });
            return;
        }
        res.set_chunked_content_provider(
            a.contentType.constData(), [body, pause](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                return sink.write(body->data() + offset, 1);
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

}  // namespace devservice
