#pragma once

#include <QPushButton>
#include <QVariantAnimation>

namespace tarnwick {

// The sign-in window's close button: white, turning red under the pointer.
class AuthCloseButton : public QPushButton {
    Q_OBJECT
public:
    explicit AuthCloseButton(QWidget* parent = nullptr);
    // 0 idle, 1 fully hovered.
    qreal hoverProgress() const { return _progress; }
    QVariantAnimation* hoverAnimation() { return &_hover; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(qreal end);
    qreal _progress = 0;
    QVariantAnimation _hover;
};

}  // namespace tarnwick
