#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace tarnwick {

// Three numbered circles joined by lines: where the reset stands.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    explicit StepIndicator(QWidget* parent = nullptr);
    // `current` is 1, 2 or 3; circles before it are completed.
    void setStep(int current, const QString& firstLabel);

private:
    QList<QLabel*> _circles;
    QList<QLabel*> _labels;
    QList<QWidget*> _lines;
};

}  // namespace tarnwick
