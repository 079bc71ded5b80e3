#pragma once

#include <functional>

namespace tarnwick {

// The system's light or dark setting for applications, and word of its change while the client
// runs. Windows: the personalisation setting apps read and its change notification; elsewhere
// what the toolkit reports.
class SystemTheme {
public:
    virtual ~SystemTheme() = default;
    virtual bool prefersDark() const = 0;

    // Called after the setting changed; set by its owner.
    std::function<void()> onChanged;
};

}  // namespace tarnwick
