#pragma once

#include <QDateTime>

namespace tarnwick {

// The current time, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The system clock, for production code.
    static const Clock& system();
};

}  // namespace tarnwick
