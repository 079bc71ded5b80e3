/*
 * Keeps the client's record of the assistant it launched: markAsRunning makes the record and a
 * one-second QTimer whose ticks add to its duration, pause and resume flip isPaused, and
 * stopScript drops both, which also happens when the session ends. Every change passes through
 * setState, which informs the tray listener and emits stateChanged. The provider reads
 * sessionProvider, so each session gets its own instance.
 */
#include "scripts/script_running.h"

#include "app_logger.h"
#include "qobject_pointer.h"
#include "session/session.h"

namespace tarnwick {

const Provider<RunningStateListener> runningStateListenerProvider(
    QStringLiteral("runningStateListenerProvider"),
    [](ProviderContainer&) { return std::make_shared<RunningStateListener>(); },
    ProviderLifetime::KeepAlive);

ScriptRunning::ScriptRunning(ProviderContainer& container)
    : _listener(container.read(runningStateListenerProvider)) {
    // A run belongs to the user who started it.
    onSessionEnd(container, this, [this] { stopScript(); });
}

ScriptRunning::~ScriptRunning() = default;

void ScriptRunning::setState(std::optional<RunningAssistState> state, bool notifyTray) {
    // Compared before the move. The tray hears every call, even one that changes nothing such as
    // pausing twice, while the signal waits for a real change.
    const bool changed = state != _state;
    _state = std::move(state);
    if (notifyTray && _listener && *_listener) (*_listener)(_state);
    if (changed) Q_EMIT stateChanged();
}

bool ScriptRunning::markAsRunning(const ScriptModel& script) {
    // One run at a time: while a record exists, a second call returns false and leaves the first
    // run alone.
    if (_state) return false;
    try {
        RunningAssistState record;
        record.scriptId = script.id;
        record.scriptName = script.name;
        record.iconPath = QStringLiteral("assets/images/logo.png");
        setState(record);
        _timer = std::make_unique<QTimer>();
        _timer->setInterval(std::chrono::seconds(1));
        connect(_timer.get(), &QTimer::timeout, this, &ScriptRunning::_onTick);
        _timer->start();
        return true;
    } catch (...) {
        AppLogger::error(QStringLiteral("标记辅助运行状态失败"),
                         describeException(std::current_exception()));
        // The record is reset here without setState, so the signal is emitted directly.
        _timer.reset();
        _state.reset();
        Q_EMIT stateChanged();
        return false;
    }
}

void ScriptRunning::_onTick() {
    if (!_state || _state->isPaused) return;  // a paused tick is lost, not deferred
    RunningAssistState next = *_state;
    // After 65 ticks the duration is 65 s, which _formatDuration shows as 00:01:05.
    next.duration += std::chrono::seconds(1);
    setState(next);
}

QCoro::Task<> ScriptRunning::pauseScript() {
    if (_state) {
        RunningAssistState next = *_state;
        // The timer keeps firing while paused; _onTick drops those ticks, so isTimerActive stays
        // true.
        next.isPaused = true;
        setState(next);
    }
    co_return;
}

QCoro::Task<> ScriptRunning::resumeScript() {
    if (_state) {
        RunningAssistState next = *_state;
        next.isPaused = false;
        setState(next);
    }
    co_return;
}

void ScriptRunning::stopScript() {
    try {
        _timer.reset();
        setState(std::nullopt);
    } catch (...) {
        AppLogger::error(QStringLiteral("清除辅助运行状态时出错"),
                         describeException(std::current_exception()));
    }
}

void ScriptRunning::updateOverlayPosition(QPointF position) {
    if (!_state) return;
    RunningAssistState next = *_state;
    next.overlayPosition = position;
    // Overlay moves still emit stateChanged but do not reach the tray.
    setState(next, false);
}

const Provider<ScriptRunning> scriptRunningProvider(QStringLiteral("scriptRunningProvider"),
                                                    [](ProviderContainer& c) {
                                                        c.read(sessionProvider);  // one per session
                                                        return makeQObjectShared<ScriptRunning>(c);
                                                    });

}  // namespace tarnwick
