#pragma once

#include <QCoroTask>

#include "controls/dialog_frame.h"

class QLabel;

namespace tarnwick {

class ProviderContainer;

// "版本信息": logo, name, version; "检查更新" and "确定".
class VersionDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit VersionDialog(QWidget* over);

private:
    QLabel* _version;
    QPushButton* _check;
    QPushButton* _ok;
};

// Shows the version dialog; "检查更新" closes it, checks, and says "当前已是最新版本" or opens the
// update dialog over the same window.
QCoro::Task<> showVersionDialog(QWidget* context, ProviderContainer& container);

}  // namespace tarnwick
