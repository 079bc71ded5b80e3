/*
 * Folds the assistants' downloads and the installer's download into one taskbar state. taskbarView
 * computes that state from plain values; TaskbarDownloads keeps the last inputs from
 * scriptsChanged and updateChanged, recomputes in apply, and pushes to the button only when the
 * kind or a fraction step changes.
 */
#include "taskbar_downloads.h"

#include <QtMath>

#include "infrastructure_providers.h"
#include "platform/taskbar_progress.h"
#include "update/update_state.h"

namespace tarnwick {

TaskbarView taskbarView(const QMap<QString, DownloadProgress>& scripts,
                        const UpdateDownloadView& update) {
    double sum = 0;
    int running = 0;
    int waiting = 0;  // running, but waiting (to try again, for a virus scanner)
    bool failed = update.failed;
    for (const DownloadProgress& p : scripts) {
        if (p.isDownloading) {
            ++running;
            if (p.notice) ++waiting;
            // A file of unknown size still counts as running but adds 0: one at 50 of 100 bytes
            // plus one with no total gives 0.5 / 2 = 0.25.
            if (p.totalBytes > 0)
                sum += qBound(0.0, double(p.currentBytes) / double(p.totalBytes), 1.0);
        } else if (p.errorMessage) {
            failed = true;
        }
    }
    if (update.running) {
        ++running;
        sum += qBound(0.0, update.fraction, 1.0);
    }
    // The update download never counts as waiting, so while it runs the kind is Normal: one
    // waiting script plus the update gives 1 waiting of 2 running.
    if (running > 0 && waiting == running) return {TaskbarView::Kind::Paused, sum / running};
    if (running > 0) return {TaskbarView::Kind::Normal, sum / running};
    if (failed) return {TaskbarView::Kind::Error, 1.0};
    return {};
}

TaskbarDownloads::TaskbarDownloads(ProviderContainer& container) : _container(container) {}

void TaskbarDownloads::scriptsChanged(const QMap<QString, DownloadProgress>& downloads) {
    if (downloads == _scripts) return;
    _scripts = downloads;
    apply();
}

void TaskbarDownloads::updateChanged(const UpdateState& state) {
    const bool downloading = state.phase == UpdatePhase::downloading;
    UpdateDownloadView next;
    next.running = downloading;
    next.fraction = state.downloadProgress;
    // A failure is the download's end with a message; it is on show until the message goes or
    // another phase begins.
    if (_updateWasDownloading && !downloading && state.phase == UpdatePhase::idle &&
        state.errorMessage)
        next.failed = true;
    else if (_update.failed && state.phase == UpdatePhase::idle && state.errorMessage)
        next.failed = true;
    _updateWasDownloading = downloading;
    if (next == _update) return;
    _update = next;
    apply();
}

void TaskbarDownloads::apply() {
    const TaskbarView next = taskbarView(_scripts, _update);
    // Compared with what was last shown, so small steps add up: 0.300 is shown, 0.303 is skipped,
    // and 0.306 is shown. Two None views never differ.
    if (next.kind == _shown.kind &&
        (next.kind == TaskbarView::Kind::None || qAbs(next.fraction - _shown.fraction) < 0.005))
        return;
    _shown = next;
    const std::shared_ptr<TaskbarProgress> taskbar = _container.read(taskbarProgressProvider);
    switch (next.kind) {
        case TaskbarView::Kind::None:
            taskbar->clear();
            break;
        case TaskbarView::Kind::Normal:
            taskbar->setNormal(next.fraction);
            break;
        case TaskbarView::Kind::Paused:
            taskbar->setPaused(next.fraction);
            break;
        case TaskbarView::Kind::Error:
            taskbar->setError(next.fraction);
            break;
    }
}

const Provider<TaskbarDownloads> taskbarDownloadsProvider(
    QStringLiteral("taskbarDownloadsProvider"),
    [](ProviderContainer& c) { return std::make_shared<TaskbarDownloads>(c); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick
