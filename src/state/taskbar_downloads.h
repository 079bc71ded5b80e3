#pragma once

#include <QMap>
#include <QString>
#include <memory>

#include "provider_container.h"
#include "scripts/download_progress.h"

namespace tarnwick {

class TaskbarProgress;
struct UpdateState;

// The client update's download as the taskbar sees it.
struct UpdateDownloadView {
    bool running = false;
    double fraction = 0;
    bool failed = false;  // ended in failure, and the failure is still on show
    friend bool operator==(const UpdateDownloadView&, const UpdateDownloadView&) = default;
};

// What the taskbar button shows of all downloads together.
struct TaskbarView {
    enum class Kind { None, Normal, Paused, Error };
    Kind kind = Kind::None;
    double fraction = 0;
    friend bool operator==(const TaskbarView&, const TaskbarView&) = default;
};

// Normal while any download runs (the mean of their fractions; an unknown size counts as 0),
// an error while a failed one is still on show and none runs, nothing otherwise.
TaskbarView taskbarView(const QMap<QString, DownloadProgress>& scripts,
                        const UpdateDownloadView& update);

// Follows the download states of the library (the assistants' downloads) and of the update
// notifier (the installer's), and shows them on the taskbar button. Only changes reach the
// button: a new kind, or a step of half a per cent.
class TaskbarDownloads {
public:
    // The button is the container's `taskbarProgressProvider`, read at each change.
    explicit TaskbarDownloads(ProviderContainer& container);

    void scriptsChanged(const QMap<QString, DownloadProgress>& downloads);
    void updateChanged(const UpdateState& state);
    const TaskbarView& shown() const { return _shown; }

private:
    void apply();

    ProviderContainer& _container;
    QMap<QString, DownloadProgress> _scripts;
    UpdateDownloadView _update;
    bool _updateWasDownloading = false;
    TaskbarView _shown;
};

extern const Provider<TaskbarDownloads> taskbarDownloadsProvider;  // kept alive once read

}  // namespace tarnwick
