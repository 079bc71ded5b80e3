#pragma once

#include "platform/app_paths.h"

namespace tarnwick {

class QtAppPaths final : public AppPaths {
public:
    QString executableDir() const override;
    QString tempDir() const override;
};

}  // namespace tarnwick
