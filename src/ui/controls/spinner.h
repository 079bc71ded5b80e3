#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace tarnwick {

// A small turning arc that says "loading".
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int size = 20, int stroke = 2, QColor colour = QColor(0xFF, 0x8F, 0x00),
                     QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _stroke;
    QColor _colour;
    int _angle = 0;
    QVariantAnimation _turn;
};

}  // namespace tarnwick
