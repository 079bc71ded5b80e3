#pragma once

#include <QCoroTask>
#include <optional>

#include "models/script_models.h"
#include "repositories/script_repository.h"

namespace tarnwick {

class ProviderContainer;

// A catalog or library load with the shared failure rules applied: a failure keeps its message
// and anything raised becomes the network text; both are logged.
struct ScriptLoadOutcome {
    std::optional<QList<ScriptModel>> scripts;
    std::optional<QString> errorMessage;
};
using ScriptListCall = QCoro::Task<Result<QList<ScriptModel>>> (ScriptRepository::*)();

QCoro::Task<ScriptLoadOutcome> loadScripts(ProviderContainer& container, ScriptListCall call);

}  // namespace tarnwick
