#pragma once

#include "platform/app_paths.h"

namespace tarnwick {

class QtAppPaths final : public AppPaths {
public:
    QString executableDir() const override;
    QString tempDir() const override;
    // "<the user's data folder>/Tarnwick/logs": on Windows %LOCALAPPDATA%\Tarnwick\logs, on Linux
    // $XDG_DATA_HOME/Tarnwick/logs (~/.local/share/...); TARNWICK_LOG_DIR names another folder.
    QString logDir() const override;
};

}  // namespace tarnwick
