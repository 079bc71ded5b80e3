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
    bool isTurning() const { return _turn.state() == QAbstractAnimation::Running; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // It turns only while it is on screen: a hidden spinner keeps no animation timer going.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _stroke;
    QColor _colour;
    int _angle = 0;
    QVariantAnimation _turn;
};

}  // namespace tarnwick
