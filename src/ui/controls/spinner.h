#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include "theme/app_colors.h"

namespace tarnwick {

// A small turning arc that says "loading".
class Spinner : public QWidget {
    Q_OBJECT
public:
    // `colour` is read each time the arc is drawn, so the spinner follows a theme change.
    explicit Spinner(int size = 20, int stroke = 2, AppColors::Role colour = AppColors::primary,
                     QWidget* parent = nullptr);
    bool isTurning() const { return _turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // It turns only while it is on screen: a hidden spinner keeps no animation timer going.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _stroke;
    AppColors::Role _colour;
    int _angle = 0;
    QVariantAnimation _turn;
};

}  // namespace tarnwick
