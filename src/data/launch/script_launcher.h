#pragma once

#include <QCoroTask>
#include <memory>

namespace tarnwick {

class AppPaths;
class ProcessRunner;
class Clock;
class CancelToken;

// Starts a downloaded assistant. Windows: a batch file in the temporary folder, run elevated
// by PowerShell, starts it and deletes itself. Linux: a shell script in the temporary folder
// does the same without elevation.
class ScriptLauncher {
public:
    ScriptLauncher(std::shared_ptr<AppPaths> paths, std::shared_ptr<ProcessRunner> processes,
                   const Clock* clock = nullptr);

    // Raises when the launch could not be handed to the system. A cancelled `cancel` (the
    // session that asked has ended) starts nothing: before PowerShell runs, or while it waits
    // for the administrator prompt (the batch file is removed, so a consent given afterwards
    // finds nothing to run), and raises.
    QCoro::Task<> launch(QString path, std::shared_ptr<CancelToken> cancel = {});
    static QCoro::Task<bool> exists(QString path);

private:
    std::shared_ptr<AppPaths> _paths;
    std::shared_ptr<ProcessRunner> _processes;
    const Clock* _clock;
};

}  // namespace tarnwick
