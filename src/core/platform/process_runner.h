#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace tarnwick {

class ProcessError : public std::runtime_error {
public:
    explicit ProcessError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Starts programs with an argument list, never through a shell.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs the program and waits for it to exit; throws ProcessError when it cannot start.
    virtual QCoro::Task<int> run(QString program, QStringList arguments) = 0;
    // Starts the program on its own; throws ProcessError when it cannot start.
    virtual void startDetached(QString program, QStringList arguments) = 0;
    // Ends the client's own process with this exit code.
    virtual void exitApplication(int code) = 0;
};

}  // namespace tarnwick
