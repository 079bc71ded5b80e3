#pragma once

#include <QCoroTask>
#include <optional>

#include "close_behavior.h"
#include "controls/dialog_frame.h"

class QCheckBox;

namespace tarnwick {

class Preferences;

// "主界面关闭提示": quit or keep the client in the tray, optionally remembered.
class CloseConfirmDialog : public DialogFrame {
    Q_OBJECT
public:
    enum { ExitChosen = 2, TrayChosen = 3 };

    CloseConfirmDialog(QWidget* over, std::shared_ptr<Preferences> preferences);

    // The chosen behaviour, or nothing when the dialog was closed without a choice.
    static QCoro::Task<std::optional<CloseBehavior>> show(QWidget* context,
                                                          std::shared_ptr<Preferences> preferences);

private:
    void choose(CloseBehavior behavior);

    std::shared_ptr<Preferences> _preferences;
    QCheckBox* _remember;
    QPushButton* _exit;
    QPushButton* _tray;
};

}  // namespace tarnwick
