#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "models/script_models.h"
#include "provider_container.h"
#include "scripts/running_assist_state.h"

namespace tarnwick {

// Who hears about every change of the running record (the tray). Set at start-up.
using RunningStateListener = std::function<void(const std::optional<RunningAssistState>&)>;
extern const Provider<RunningStateListener> runningStateListenerProvider;

// The client's own bookkeeping of the assistant it launched: name, running time, pause.
class ScriptRunning : public QObject {
    Q_OBJECT
public:
    explicit ScriptRunning(ProviderContainer& container);
    ~ScriptRunning() override;

    const std::optional<RunningAssistState>& state() const { return _state; }

    bool markAsRunning(const ScriptModel& script);
    QCoro::Task<> pauseScript();
    QCoro::Task<> resumeScript();
    void stopScript();
    void updateOverlayPosition(QPointF position);

    // One tick of the one-second duration timer.
    void _onTick();
    bool isTimerActive() const { return _timer && _timer->isActive(); }

Q_SIGNALS:
    void stateChanged();

private:
    void setState(std::optional<RunningAssistState> state, bool notifyTray = true);

    std::shared_ptr<RunningStateListener> _listener;
    std::unique_ptr<QTimer> _timer;
    std::optional<RunningAssistState> _state;
};

// Released when nothing observes it.
extern const Provider<ScriptRunning> scriptRunningProvider;

}  // namespace tarnwick
