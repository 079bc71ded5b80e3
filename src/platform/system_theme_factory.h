#pragma once

#include <memory>

#include "platform/system_theme.h"

namespace tarnwick {

// The system's theme as this platform reports it; made once the application object exists.
std::shared_ptr<SystemTheme> makeSystemTheme();

}  // namespace tarnwick
