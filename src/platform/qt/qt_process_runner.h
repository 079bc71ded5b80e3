#pragma once

#include "platform/process_runner.h"

namespace tarnwick {

// Programs through QProcess, with the arguments passed one by one (no shell involved).
class QtProcessRunner final : public ProcessRunner {
public:
    QCoro::Task<int> run(QString program, QStringList arguments) override;
    void startDetached(QString program, QStringList arguments) override;
    void exitApplication(int code) override;
};

}  // namespace tarnwick
