#pragma once

#include <QtGlobal>
#include <functional>

#include "platform/taskbar_progress.h"

#ifdef Q_OS_WIN
struct ITaskbarList3;

namespace tarnwick {

// The taskbar button's progress through the shell's ITaskbarList3, on the window whose handle
// `window` gives (0 while there is none yet: nothing is shown). The COM object is made at the
// first call on the thread that makes it (the UI thread).
class WindowsTaskbarProgress final : public TaskbarProgress {
public:
    explicit WindowsTaskbarProgress(std::function<quintptr()> window);
    ~WindowsTaskbarProgress() override;
    WindowsTaskbarProgress(const WindowsTaskbarProgress&) = delete;
    WindowsTaskbarProgress& operator=(const WindowsTaskbarProgress&) = delete;

    void setNormal(double fraction) override;
    void setPaused(double fraction) override;
    void setError(double fraction) override;
    void clear() override;

    // The HRESULT of the last call to the shell (S_OK = 0); an error when there was no window
    // or no object.
    long lastResult() const { return _lastResult; }

private:
    bool ready();
    void show(int flag, double fraction);

    std::function<quintptr()> _window;
    ITaskbarList3* _taskbar = nullptr;
    bool _comInitialized = false;
    bool _failed = false;
    long _lastResult = 0;
};

}  // namespace tarnwick
#endif
