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

    // The socket name for a user and a preferences file.
    static QString serverName(const QString& user, const QString& preferencesFile);
    QString serverName() const { return _name; }

private:
    enum class Contact { Shown, NoAnswer, Nobody };
    Contact askPrimaryToShow();
    void listen();

    QString _name;
    std::unique_ptr<QLockFile> _lock;
    QLocalServer _server;
};

}  // namespace tarnwick
