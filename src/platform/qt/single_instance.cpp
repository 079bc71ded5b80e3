#include "single_instance.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "app_logger.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarnwick {

namespace {
const QByteArray kShowRequest = "show\n";
const QByteArray kShownAnswer = "shown\n";
const QByteArray kQuitRequest = "quit\n";
const QByteArray kQuittingAnswer = "quitting\n";

QString currentUser() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') +
           qEnvironmentVariable("USERNAME");
#else
    return QString::number(::getuid());
#endif
}
}  // namespace

SingleInstance::SingleInstance(const QString& preferencesFile, QObject* parent)
    : QObject(parent), _name(serverName(currentUser(), preferencesFile)) {
    const QFileInfo file(preferencesFile);
    QDir().mkpath(file.absolutePath());
    _lock =
        std::make_unique<QLockFile>(file.absoluteDir().filePath(QStringLiteral("tarnwick.lock")));
    _lock->setStaleLockTime(0);  // stale only when the process it names is gone
}

QString SingleInstance::serverName(const QString& user, const QString& preferencesFile) {
    const QByteArray key =
        (user + QChar(0) + QFileInfo(preferencesFile).absoluteFilePath()).toUtf8();
    return QStringLiteral("tarnwick-") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::Role SingleInstance::claim() {
    if (_lock->tryLock(0)) {
        listen();
        return Role::Primary;
    }
    if (_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made (a folder that takes no files): run, as before there was one.
        AppLogger::error(QStringLiteral("无法创建单实例锁"), _lock->fileName());
        listen();
        return Role::Primary;
    }
    const Contact contact = askPrimaryToShow();
    // Nobody listens: the lock outlived its client. Removing it fails while a live process
    // holds it (the lock file is locked by the system too), so a running client keeps its own.
    if (contact == Contact::Nobody && _lock->removeStaleLockFile() && _lock->tryLock(0)) {
        AppLogger::error(QStringLiteral("单实例锁已失效，已重新获取"), _lock->fileName());
        listen();
        return Role::Primary;
    }
    if (contact != Contact::Shown)
        AppLogger::error(QStringLiteral("无法联系正在运行的客户端"), _name);
    return Role::Secondary;
}

SingleInstance::Contact SingleInstance::askPrimaryToShow() {
#ifdef Q_OS_WIN
    // The running client may take the foreground when it answers.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    // The running client may be starting and not listen yet: keep trying for a while.
    const QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(_name);
        if (socket.waitForConnected(500))
            return exchange(socket, kShowRequest, kShownAnswer) ? Contact::Shown
                                                                : Contact::NoAnswer;
        QThread::msleep(50);
    }
    return Contact::Nobody;
}

bool SingleInstance::exchange(QLocalSocket& socket, const QByteArray& request,
                              const QByteArray& answer) {
    socket.write(request);
    if (!socket.waitForBytesWritten(1000)) return false;
    QByteArray received;
    while (!received.contains('\n') && received.size() <= 64 && socket.waitForReadyRead(2000))
        received += socket.readAll();
    // The answer may have come with the end of the connection (Windows pipes report the end
    // rather than the data then).
    received += socket.readAll();
    return received == answer;
}

SingleInstance::QuitOutcome SingleInstance::askRunningToQuit(int waitMs) {
    const QDeadlineTimer deadline(std::max(waitMs, 0));
    if (_lock->tryLock(0)) {
        _lock->unlock();
        return QuitOutcome::NotRunning;
    }
    // The request names the moment this caller gives up. A client that reads it only later (it
    // was hung, and the request waited for it) ignores it, so the request may be sent again
    // while no answer came: the answer can be lost on the way, the lock going is what counts.
    const QByteArray request =
        kQuitRequest.chopped(1) + ' ' +
        QByteArray::number(QDateTime::currentMSecsSinceEpoch() + std::max(waitMs, 0)) + '\n';
    bool sent = false;
    bool answered = false;
    QDeadlineTimer nextAttempt(0);
    while (!deadline.hasExpired()) {
        // The client releases its lock as its process ends.
        if (_lock->tryLock(0)) {
            _lock->unlock();
            return sent ? QuitOutcome::Ended : QuitOutcome::NotRunning;
        }
        if (!answered && nextAttempt.hasExpired()) {
            QLocalSocket socket;
            socket.connectToServer(_name);
            if (socket.waitForConnected(500)) {
                sent = true;
                answered = exchange(socket, request, kQuittingAnswer);
                nextAttempt.setRemainingTime(2000);
            } else if (_lock->removeStaleLockFile() && _lock->tryLock(0)) {
                // Nobody listens and the process the lock names is gone: it crashed, or it
                // ended after the request.
                _lock->unlock();
                return sent ? QuitOutcome::Ended : QuitOutcome::NotRunning;
            }
        }
        QThread::msleep(100);
    }
    if (!answered) AppLogger::error(QStringLiteral("无法联系正在运行的客户端"), _name);
    return QuitOutcome::StillRunning;
}

// "quit\n", or "quit <ms since the epoch>\n" from a caller that waits until that moment.
bool SingleInstance::isCurrentQuitRequest(const QByteArray& line, qint64 nowMs) {
    if (line == kQuitRequest) return true;
    const QByteArray prefix = kQuitRequest.chopped(1) + ' ';
    if (!line.startsWith(prefix) || !line.endsWith('\n')) return false;
    bool ok = false;
    const qint64 giveUpAt = line.mid(prefix.size()).chopped(1).toLongLong(&ok);
    return ok && nowMs <= giveUpAt;
}

void SingleInstance::listen() {
    // Only this user may connect; a socket left by a crashed client is replaced.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(_name)) {
        QLocalServer::removeServer(_name);
        if (!_server.listen(_name)) {
            AppLogger::error(QStringLiteral("无法监听单实例通道"), _server.errorString());
            return;
        }
    }
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // One short line; anything longer is not ours.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine()) return;
                const QByteArray line = socket->readLine();
                if (line == kShowRequest) {
                    if (onActivationRequest) onActivationRequest();
                    socket->write(kShownAnswer);
                    socket->flush();
                } else if (line.startsWith(kQuitRequest.chopped(1))) {
                    if (isCurrentQuitRequest(line, QDateTime::currentMSecsSinceEpoch())) {
                        socket->write(kQuittingAnswer);
                        socket->flush();
                        // The answer goes out before the quit begins; a request sent again
                        // (its sender missed the answer) finds the quit under way.
                        if (onQuitRequest && !_quitRequested)
                            QTimer::singleShot(0, this, [this] { onQuitRequest(); });
                        _quitRequested = true;
                    } else {
                        // Its sender gave up on it before this client read it (this client was
                        // stopped or busy meanwhile).
                        AppLogger::error(QStringLiteral("已忽略过期的退出请求"),
                                         QString::fromLatin1(line.trimmed()));
                    }
                }
                socket->disconnectFromServer();
            });
        }
    });
}

}  // namespace tarnwick
