#include "detached_task.h"

#include "app_logger.h"

namespace tarnwick {

namespace {
QCoro::Task<> guard(QCoro::Task<> task, QString what) {
    try {
        co_await std::move(task);
    } catch (...) {
        AppLogger::error(what, describeException(std::current_exception()));
    }
}
}  // namespace

void startDetached(QCoro::Task<> task, QString what) {
    guard(std::move(task), std::move(what));
}

}  // namespace tarnwick
