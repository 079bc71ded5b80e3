#pragma once

namespace tarnwick {

// The progress shown on the main window's taskbar button. Fractions are 0…1. Calls never
// throw; a platform without such a button does nothing.
class TaskbarProgress {
public:
    virtual ~TaskbarProgress() = default;
    // A transfer under way, this far.
    virtual void setNormal(double fraction) = 0;
    // Under way but waiting (to retry), this far.
    virtual void setPaused(double fraction) = 0;
    // A transfer that failed.
    virtual void setError(double fraction) = 0;
    // Nothing under way: the button shows no progress.
    virtual void clear() = 0;
};

// Linux and every platform without a taskbar button of that kind.
class NoTaskbarProgress final : public TaskbarProgress {
public:
    void setNormal(double) override {}
    void setPaused(double) override {}
    void setError(double) override {}
    void clear() override {}
};

}  // namespace tarnwick
