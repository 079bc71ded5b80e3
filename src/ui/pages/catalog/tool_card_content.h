#pragma once

#include <QWidget>

#include "models/script_models.h"

class QLabel;

namespace tarnwick {

class ElidedLabel;

// The catalog card's middle: the description in two lines at most, and a footer of the creator
// and how long ago the assistant was updated.
class ToolCardContent : public QWidget {
    Q_OBJECT
public:
    explicit ToolCardContent(QWidget* parent = nullptr);
    void setAssistant(const ScriptModel& script);

private:
    ElidedLabel* _description;
    ElidedLabel* _creator;
    QLabel* _updated;
};

}  // namespace tarnwick
