#pragma once

#include <QCoroTask>
#include <QString>

namespace tarnwick {

// Starts a task without waiting for it. Anything it throws is written to the log under
// `what` instead of vanishing with the discarded task.
void startDetached(QCoro::Task<> task, QString what);

// How many tasks started that way have not ended yet (all run on the main thread).
int runningDetachedTasks();

}  // namespace tarnwick
