#pragma once

#include <QScrollArea>

namespace tarnwick {

// A scroll area whose preferred size is its content's, so a card around it is only as tall as
// its form and scrolls when the window is shorter.
class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget* parent = nullptr);
    // The content, built with the viewport as its parent.
    void setContent(QWidget* content);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarnwick
