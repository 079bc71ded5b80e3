/*
 * Supplies one shared system clock, created on first use, which reports the local current date and
 * time.
 */
#include "platform/clock.h"

namespace tarnwick {

namespace {
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
}  // namespace

const Clock& Clock::system() {
    static const SystemClock clock;
    return clock;
}

}  // namespace tarnwick
