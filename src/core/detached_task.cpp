/*
 * Wraps fire-and-forget coroutines so that what they throw is logged under the caller's label, and
 * counts the ones still running.
 */
#include "detached_task.h"

#include "app_logger.h"

namespace tarnwick {

namespace {
int running = 0;

QCoro::Task<> guard(QCoro::Task<> task, QString what) {
    ++running;
    try {
        co_await std::move(task);
    } catch (...) {
        AppLogger::error(what, describeException(std::current_exception()));
    }
    // This line is reached both after success and after a caught exception, so the count drops
    // once for each task that ends.
    --running;
}
}  // namespace

int runningDetachedTasks() {
    return running;
}

void startDetached(QCoro::Task<> task, QString what) {
    guard(std::move(task), std::move(what));
}

}  // namespace tarnwick
