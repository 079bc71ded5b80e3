// One running client per user and preferences: the real client started twice against the same
// preferences folder, and again after the first one was killed.

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#ifndef Q_OS_WIN
#include <signal.h>
#endif

#include "client_process.h"
#include "single_instance.h"

using Client = tarnwick::test::ClientProcess;

namespace {
// `tarnwick --quit-running <ms>` on a preferences folder, as a setup program runs it.
void startQuitter(QProcess& quitter, const QString& configDir, int waitMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TARNWICK_CONFIG_DIR"), configDir);
    env.insert(QStringLiteral("TARNWICK_LOG_DIR"), configDir + QStringLiteral("/logs"));
    env.insert(QStringLiteral("TARNWICK_GATEWAY_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("TARNWICK_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    quitter.setProcessEnvironment(env);
    quitter.start(QStringLiteral(TARNWICK_CLIENT_PATH),
                  {QStringLiteral("--quit-running"), QString::number(waitMs)});
}

// A running instance in this process that counts the quit requests it acts on.
struct CountingInstance {
    QTemporaryDir dir;
    tarnwick::SingleInstance instance{dir.filePath(QStringLiteral("preferences.ini"))};
    int quitRequests = 0;
    CountingInstance() {
        instance.onQuitRequest = [this] { ++quitRequests; };
    }
};
}  // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStartShowsTheFirstAndEnds() {
        QTemporaryDir dir;
        Client first(dir.path());
        QVERIFY2(first.waitFor("first-frame"), first.process.readAllStandardError().constData());

        Client second(dir.path());
        QVERIFY(second.process.waitForFinished(tarnwick::test::kClientWaitMs));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(first.waitFor("window-raised", tarnwick::test::kClientWaitMs));
        second.out += second.process.readAllStandardOutput();
        QVERIFY(!second.out.contains("first-frame"));  // it never showed a window of its own
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    // A client that crashed leaves its lock and socket behind; the next start runs anyway.
    void crashedClientDoesNotBlock() {
        QTemporaryDir dir;
        {
            Client crashed(dir.path());
            QVERIFY(crashed.waitFor("first-frame"));
            crashed.process.kill();
            QVERIFY(crashed.process.waitForFinished(tarnwick::test::kClientWaitMs));
        }
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("tarnwick.lock"))));
        Client next(dir.path());
        QVERIFY2(next.waitFor("first-frame"), next.process.readAllStandardError().constData());
        // And it answers the start after it.
        Client after(dir.path());
        QVERIFY(after.process.waitForFinished(tarnwick::test::kClientWaitMs));
        QCOMPARE(after.process.exitCode(), 0);
        QVERIFY(next.waitFor("window-raised", tarnwick::test::kClientWaitMs));
    }

    // What a power cut leaves: a lock file of zero bytes or of garbage, naming nobody. No client
    // answers on the socket, so the lock is stale and the client starts; and it then answers
    // the start after it, which ends.
    void damagedLockIsStale_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x7f\x01garbage\nnot a pid\n\xff");
        QTest::newRow("a pid without host or name") << QByteArray("1\n");
    }
    void damagedLockIsStale() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QFile lock(dir.filePath(QStringLiteral("tarnwick.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        Client client(dir.path());
        QVERIFY2(client.waitFor("first-frame"), client.process.readAllStandardError().constData());
        QCOMPARE(client.process.state(), QProcess::Running);
        Client after(dir.path());
        QVERIFY(after.process.waitForFinished(tarnwick::test::kClientWaitMs));
        QCOMPARE(after.process.exitCode(), 0);
        QVERIFY(client.waitFor("window-raised", tarnwick::test::kClientWaitMs));
    }

    // A setup program asks the running client to end before it replaces the client's files:
    // `--quit-running` ends with 0 once no client runs, and the client itself with 0 too.
    void quitRequestEndsTheRunningClient() {
        QTemporaryDir dir;
        Client first(dir.path());
        QVERIFY2(first.waitFor("first-frame"), first.process.readAllStandardError().constData());
        QProcess quitter;
        startQuitter(quitter, dir.path(), 30000);
        QVERIFY(quitter.waitForFinished(60000));
        QCOMPARE(quitter.exitCode(), 0);
        // Its lock is gone, so the client has ended by now.
        QVERIFY(first.process.waitForFinished(tarnwick::test::kClientWaitMs));
        QCOMPARE(first.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.process.exitCode(), 0);
        QVERIFY(!first.out.contains("window-raised"));
    }

    void quitRequestWithNoClientRunning() {
        QTemporaryDir dir;
        QProcess quitter;
        startQuitter(quitter, dir.path(), 30000);
        QVERIFY(quitter.waitForFinished(tarnwick::test::kClientWaitMs));
        QCOMPARE(quitter.exitCode(), 0);
        QVERIFY(!quitter.readAllStandardOutput().contains("first-frame"));  // it ran no client
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("tarnwick.lock"))));
    }

    // A client that hears the request but does not end (hung, or busy past the wait): the
    // setup program learns it after the wait and leaves the installation alone.
    void quitRequestToAClientThatDoesNotEnd() {
        CountingInstance stubborn;
        QCOMPARE(stubborn.instance.claim(), tarnwick::SingleInstance::Role::Primary);
        QProcess quitter;
        startQuitter(quitter, stubborn.dir.path(), 1500);
        QTRY_COMPARE_WITH_TIMEOUT(quitter.state(), QProcess::NotRunning, 60000);
        QCOMPARE(quitter.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitter.exitCode(), 1);
        QCOMPARE(stubborn.quitRequests, 1);
    }

    // A request whose sender gave up already (it waited for a client that was hung and later
    // went on) must not end the client; a plain or current one does.
    void lateQuitRequestIsIgnored_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("quits");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QTest::newRow("given up a minute ago")
            << QByteArray("quit " + QByteArray::number(now - 60000) + "\n") << false;
        QTest::newRow("waiting a minute more")
            << QByteArray("quit " + QByteArray::number(now + 60000) + "\n") << true;
        QTest::newRow("no time") << QByteArray("quit\n") << true;
        QTest::newRow("not a time") << QByteArray("quit soon\n") << false;
    }
    void lateQuitRequestIsIgnored() {
        QFETCH(QByteArray, request);
        QFETCH(bool, quits);
        CountingInstance running;
        QCOMPARE(running.instance.claim(), tarnwick::SingleInstance::Role::Primary);
        QLocalSocket socket;
        socket.connectToServer(running.instance.serverName());
        QVERIFY(socket.waitForConnected(tarnwick::test::kClientWaitMs));
        socket.write(request);
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QTest::qWait(50);  // the quit itself follows its answer
        QCOMPARE(running.quitRequests, quits ? 1 : 0);
    }

    // A request sent again (its sender missed the answer) is answered, and the quit under way
    // is not started a second time.
    void repeatedQuitRequestQuitsOnce() {
        CountingInstance running;
        QCOMPARE(running.instance.claim(), tarnwick::SingleInstance::Role::Primary);
        for (int i = 0; i < 2; ++i) {
            QLocalSocket socket;
            socket.connectToServer(running.instance.serverName());
            QVERIFY(socket.waitForConnected(tarnwick::test::kClientWaitMs));
            socket.write("quit\n");
            QByteArray answer;
            QTRY_VERIFY((answer += socket.readAll()).contains('\n') ||
                        socket.state() == QLocalSocket::UnconnectedState);
            answer += socket.readAll();
            QCOMPARE(answer, QByteArray("quitting\n"));
        }
        QTest::qWait(50);
        QCOMPARE(running.quitRequests, 1);
    }

#ifndef Q_OS_WIN
    // The setup program's request waits for a stopped client; it gives up and the client, going
    // on later, keeps running (and answers the next start).
    void stoppedClientKeepsRunningAfterTheSetupGaveUp() {
        QTemporaryDir dir;
        Client first(dir.path());
        QVERIFY2(first.waitFor("first-frame"), first.process.readAllStandardError().constData());
        const auto pid = static_cast<pid_t>(first.process.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QProcess quitter;
        startQuitter(quitter, dir.path(), 1500);
        const bool quitterEnded = quitter.waitForFinished(60000);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY(quitterEnded);
        QCOMPARE(quitter.exitCode(), 1);
        Client second(dir.path());
        QVERIFY(second.process.waitForFinished(tarnwick::test::kClientWaitMs));
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(first.waitFor("window-raised", tarnwick::test::kClientWaitMs));
        QVERIFY(!first.process.waitForFinished(1000));
        QCOMPARE(first.process.state(), QProcess::Running);
    }
#endif

    // Another preferences folder is another client; another user would be too.
    void namesPerUserAndPreferences() {
        using tarnwick::SingleInstance;
        const QString a =
            SingleInstance::serverName(QStringLiteral("1000"), QStringLiteral("/a/p.ini"));
        QCOMPARE(SingleInstance::serverName(QStringLiteral("1000"), QStringLiteral("/a/p.ini")), a);
        QVERIFY(SingleInstance::serverName(QStringLiteral("1001"), QStringLiteral("/a/p.ini")) !=
                a);
        QVERIFY(SingleInstance::serverName(QStringLiteral("1000"), QStringLiteral("/b/p.ini")) !=
                a);
    }

    // Something else on the socket that is not a client asking to show: no window comes up.
    void strangerOnTheSocketIsIgnored() {
        QTemporaryDir dir;
        Client first(dir.path());
        QVERIFY(first.waitFor("first-frame"));
        tarnwick::SingleInstance probe(dir.filePath(QStringLiteral("preferences.ini")));
        QLocalSocket socket;
        socket.connectToServer(probe.serverName());
        QVERIFY(socket.waitForConnected(tarnwick::test::kClientWaitMs));
        socket.write(QByteArray(200, 'x'));
        QVERIFY(socket.waitForBytesWritten(tarnwick::test::kClientWaitMs));
        socket.waitForDisconnected(tarnwick::test::kClientWaitMs);
        QVERIFY(!first.waitFor("window-raised", 500));
        QCOMPARE(first.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
