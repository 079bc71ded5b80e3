#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "test_support.h"

namespace tarnwick::test {

// The real client as its own process, offscreen, on a preferences folder of the test's. With
// `driven` it takes commands on its standard input (see the client's TestDriver).
// TARNWICK_TEST_CLIENT_PLATFORM names another platform plugin for the client (say "xcb" on a
// virtual X server with a notification area), so the paths that only a tray opens run too.
struct ClientProcess {
    static QString clientPlatform() {
        const QString asked = qEnvironmentVariable("TARNWICK_TEST_CLIENT_PLATFORM");
        return asked.isEmpty() ? QStringLiteral("offscreen") : asked;
    }
    // Whether the client runs where a notification area may be (anything but offscreen).
    static bool onDesktop() { return clientPlatform() != QLatin1String("offscreen"); }

    struct Setup {
        QString configDir;
        // Nothing listens there by default: the start-up requests fail quietly.
        QString gatewayUrl = QStringLiteral("http://127.0.0.1:9");
        QString tempDir;  // the system's when empty
        bool driven = false;
        QString platform = clientPlatform();
        // The log in the user's data folder, where the client puts it unless told otherwise;
        // by default it goes beside the preferences.
        bool logInDataFolder = false;
    };

    explicit ClientProcess(const Setup& setup) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), setup.platform);
        env.insert(QStringLiteral("TARNWICK_CONFIG_DIR"), setup.configDir);
        // The log file beside the preferences unless the test asks for the default folder.
        if (!setup.logInDataFolder)
            env.insert(QStringLiteral("TARNWICK_LOG_DIR"),
                       setup.configDir + QStringLiteral("/logs"));
        env.insert(QStringLiteral("TARNWICK_GATEWAY_URL"), setup.gatewayUrl);
        env.insert(QStringLiteral("TARNWICK_REPORT_FIRST_FRAME"), QStringLiteral("1"));
        if (!setup.tempDir.isEmpty()) setTemporaryFolder(env, setup.tempDir);
        if (setup.driven) env.insert(QStringLiteral("TARNWICK_TEST_DRIVER"), QStringLiteral("1"));
        // Tasks still waiting when the client quits (a load, a timer) are never resumed and their
        // frames are not freed before the process ends; the leak check would turn that into a
        // non-zero exit code. Memory errors are still reported (and fail the exit tests).
        if (setup.driven)
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(TARNWICK_CLIENT_PATH), {});
    }
    explicit ClientProcess(const QString& configDir) : ClientProcess(setupFor(configDir)) {}
    static Setup setupFor(const QString& configDir) {
        Setup setup;
        setup.configDir = configDir;
        return setup;
    }
    ~ClientProcess() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(kClientWaitMs);
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Waits for a line on standard output; false after `ms` without it.
    bool waitFor(const QByteArray& line, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray wanted = line + '\n';
        while (!out.contains(wanted)) {
            if (clock.hasExpired(ms)) return false;
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            if (process.state() == QProcess::NotRunning) {
                out += process.readAllStandardOutput();
                return out.contains(wanted);
            }
        }
        return true;
    }

    // Sends a command until the client carries it out (the control may not be on screen yet);
    // false after `ms`. It is sent again only once the client answered that the control is not
    // there: a slow answer is waited for, as a command sent twice would be carried out twice.
    bool command(const QString& text, int ms = kClientWaitMs) {
        const QByteArray line = text.toUtf8();
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(ms)) {
            const qsizetype seen = out.size();
            process.write(line + '\n');
            process.waitForBytesWritten(1000);
            while (!clock.hasExpired(ms)) {
                if (out.indexOf(QByteArray("ok " + line + '\n'), seen) >= 0) return true;
                if (out.indexOf(QByteArray("missing " + line + '\n'), seen) >= 0) break;
                if (process.state() == QProcess::NotRunning) return false;
                process.waitForReadyRead(100);
                out += process.readAllStandardOutput();
            }
            process.waitForReadyRead(200);
            out += process.readAllStandardOutput();
        }
        return false;
    }

    // Waits for the process to end; its exit code, or -1 when it crashed or did not end.
    int exitCode(int ms = kClientWaitMs) {
        if (!process.waitForFinished(ms) && process.state() != QProcess::NotRunning) return -1;
        errors += process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // What to say when the client did not do what a test waited for: whether it still runs (or
    // how it ended), what it wrote to standard output and to standard error.
    QByteArray story() {
        out += process.readAllStandardOutput();
        errors += process.readAllStandardError();
        const QByteArray state =
            process.state() != QProcess::NotRunning ? QByteArray("running")
            : process.exitStatus() == QProcess::CrashExit
                ? QByteArray("crashed")
                : QByteArray("ended with ") + QByteArray::number(process.exitCode());
        return state + "\n--- standard output:\n" + out + "\n--- standard error:\n" + errors;
    }

    QProcess process;
    QByteArray out;
    QByteArray errors;
};

}  // namespace tarnwick::test
