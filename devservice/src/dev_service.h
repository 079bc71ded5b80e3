#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace devservice {

struct Options {
    int port = 8787;              // 0: any free port
    qint64 tokenLifetime = 7200;  // seconds
    int catalogSize = -1;         // < 0: the seeded demo catalog
    qint64 largeFileMb = 0;       // > 0: adds the benchmark assistant "bench-large"
    QString latestVersion = QStringLiteral("1.1.0");
    qint64 latestCode = 2;
    bool forceUpdate = false;
    QString stateFile;                             // empty: state in memory only
    bool captchaDataPrefix = false;                // "image" starts with "data:image/png;base64,"
    QMap<QString, std::optional<QString>> config;  // overrides; nothing drops the key
    bool logRequests = true;
    // A Windows program to serve as the demo assistants and the installer stand-in (empty: the
    // Windows build's own demo program there, shell scripts elsewhere).
    QString demoProgram;
    // A real setup program to offer as the newer client (empty: the stand-in).
    QString installerFile;
    // The installer is offered with its own size and digests but served with one byte changed,
    // as a damaged download or a tampered mirror delivers it.
    bool damageInstaller = false;
};

// Parses the command line (without the program name). On failure returns nothing and sets
// `error`; `--help` sets `help`.
std::optional<Options> parseOptions(const QStringList& args, QString* error, bool* help);
QString usage();

// The next answer of one route, replacing what the service would say.
struct ScriptedAnswer {
    int status = 200;
    QByteArray body;
    bool hasBody = true;  // false: no body at all
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;              // wait before the headers go out
    qint64 dropAfterBytes = -1;   // >= 0: announce the whole body, send this many bytes, cut
    bool chunked = false;         // send the body chunked, without a Content-Length
    qint64 stallAfterBytes = -1;  // >= 0: announce the whole body, send this many bytes, then
                                  // hold the connection silent until the client leaves or the
                                  // service stops (Linux only; elsewhere until it stops)
    int trickleMs = 0;            // > 0: send the body in small pieces, this long apart
    int trickleBytes = 1;         // the size of those pieces
                                  // (with its length announced, unless chunked)
    qint64 generatedBytes = -1;   // >= 0: a body of this many bytes, made as it goes out
    // Connection faults (Linux and Windows; elsewhere the request gets a 501): nothing is sent.
    // On Windows the connection is shut down first, then reset when the server closes it.
    bool resetBeforeHeaders = false;  // reset the connection (TCP RST) at once
    bool neverAnswer = false;         // hold the connection, silent, until the client leaves or the
                                      // service stops; then reset it
    // File routes (assistants, installer): the route's own answer (its ranges and validator
    // included), with `delayMs`, `dropAfterBytes` and `stallAfterBytes` applied to the bytes of
    // that answer's body; status, body and headers above are not used then.
    bool passThrough = false;
    // File routes, with `passThrough`: before answering, the file at this path takes these bytes,
    // as a new version uploaded between two requests (new digest, new ETag).
    std::optional<QByteArray> replaceFile;
};

struct RecordedRequest {
    QString method;
    QString path;
    QMultiMap<QString, QString> query;
    QMultiMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    // The request carried an "X-Request-Id" that an earlier request had carried: the client's
    // network layer sent it again by itself (Qt does so on a connection that closed under it).
    // It took no scripted answer: it met the fault of its original.
    bool repeated = false;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
};

// The local development service. It runs its HTTP server on 127.0.0.1 in threads of its own.
class DevService {
public:
    explicit DevService(Options options);
    ~DevService();
    DevService(const DevService&) = delete;
    DevService& operator=(const DevService&) = delete;

    // Loads the state file, binds the port and starts serving. False with `error` on failure.
    bool start(QString* error);
    void stop();
    int port() const;
    QString baseUrl() const;

    // For tests.
    void script(const QString& method, const QString& path, ScriptedAnswer answer);
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString& method, const QString& path) const;
    void clearRequests();
    void clearScripts();  // the scripted answers no request has taken
    QString lastCodeSentTo(const QString& target) const;
    QString captchaAnswer(const QString& captchaId) const;
    // The client installer it serves.
    QByteArray installerBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _d;
};

}  // namespace devservice
