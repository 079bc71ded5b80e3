#pragma once

#include <QCoroTask>

#include "controls/dialog_frame.h"

namespace tarnwick {

// "确认删除": "确定要删除「name」吗？" with "取消" and a red "删除".
class DeleteConfirmDialog : public DialogFrame {
    Q_OBJECT
public:
    DeleteConfirmDialog(QWidget* over, const QString& name);
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }
    QString message() const;

    // True only for "删除"; any other way of closing counts as no.
    static QCoro::Task<bool> ask(QWidget* context, QString name);

private:
    QLabel* _message;
    QPushButton* _delete;
    QPushButton* _cancel;
};

}  // namespace tarnwick
