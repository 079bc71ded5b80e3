#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <functional>
#include <memory>

namespace tarnwick {

// One running client per user and preferences file. The first start holds a lock file beside
// the preferences and listens on a local socket named after the user and that file; a later
// start finds the lock taken, asks the running client through the socket to bring its window
// to the front, and ends. A lock or socket left by a client that crashed does not count: the
// lock names a process that is gone, and the socket is replaced. A lock that names nobody
// (empty or garbage, as a power cut leaves it) is judged stale when no client listens on the
// socket: a running client listens from the moment it holds the lock.
// The same channel carries a request to quit, which a setup program sends (through
// `tarnwick.exe --quit-running`) before it replaces the client's files.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        Primary,    // this process runs the client
        Secondary,  // another one does and was asked to show its window (or could not be reached)
    };

    explicit SingleInstance(const QString& preferencesFile, QObject* parent = nullptr);

    Role claim();
    // Set by the primary: a later start asked for the window.
    std::function<void()> onActivationRequest;
    // Set by the primary: a setup program asked the client to end (with exit code 0).
    std::function<void()> onQuitRequest;

    enum class QuitOutcome {
        NotRunning,    // no client ran
        Ended,         // the running client was asked to quit and has ended
        StillRunning,  // it did not end within the time given (or could not be reached)
    };
    // Asks the running client to quit and waits up to `waitMs` for it to end (its lock to go),
    // asking again while no answer came. Never claims the instance itself.
    QuitOutcome askRunningToQuit(int waitMs);

    // Whether a line read by the running client asks it to quit now: a request whose sender
    // has given up by `nowMs` is not.
    static bool isCurrentQuitRequest(const QByteArray& line, qint64 nowMs);

    // The socket name for a user and a preferences file.
    static QString serverName(const QString& user, const QString& preferencesFile);
    QString serverName() const { return _name; }

private:
    enum class Contact { Shown, NoAnswer, Nobody };
    Contact askPrimaryToShow();
    // Sends one request line; true when the running client gave the expected answer.
    static bool exchange(QLocalSocket& socket, const QByteArray& request, const QByteArray& answer);
    void listen();

    QString _name;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer _server;
    bool _quitRequested = false;
};

}  // namespace tarnwick
