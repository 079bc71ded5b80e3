#pragma once

#include <QObject>

namespace tarnwick {

// Carries a dialog's result to whoever awaits it, also when the dialog is destroyed unfinished.
class DialogResultRelay : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(int result);
};

}  // namespace tarnwick
