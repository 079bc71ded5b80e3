#pragma once

#include <QPushButton>
#include <QString>

namespace tarnwick {

// A choice of the first step: icon tile, title, subtitle, chevron; the whole card presses.
class ResetMethodCard : public QPushButton {
    Q_OBJECT
public:
    ResetMethodCard(const QString& icon, const QString& title, const QString& subtitle,
                    QWidget* parent = nullptr);
};

}  // namespace tarnwick
