/*
 * Runs external programs through QProcess, either awaited until they exit or detached, and ends
 * the application's event loop on request; a program that fails to start throws ProcessError.
 */
#include "qt_process_runner.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QProcess>

namespace tarnwick {

QCoro::Task<int> QtProcessRunner::run(QString program, QStringList arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Standard output is thrown away, while standard error passes on to this process's own error
    // stream.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const bool started = co_await qCoro(process).start();
    if (!started)
        throw ProcessError(QStringLiteral("无法启动 ") + program + QStringLiteral(": ") +
                           process.errorString());
    // A timeout of -1 waits with no time limit.
    co_await qCoro(process).waitForFinished(-1);
    co_return process.exitCode();
}

void QtProcessRunner::startDetached(QString program, QStringList arguments) {
    if (!QProcess::startDetached(program, arguments))
        throw ProcessError(QStringLiteral("无法启动 ") + program);
}

void QtProcessRunner::exitApplication(int code) {
    QCoreApplication::exit(code);
}

}  // namespace tarnwick
