#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace tarnwick {

// "最小化", "最大化" and "关闭": 40 × 40 transparent buttons at the right end of the top bar.
class WindowButtons : public QWidget {
    Q_OBJECT
public:
    // `onClose` runs the close flow.
    explicit WindowButtons(std::function<void()> onClose, QWidget* parent = nullptr);

    QToolButton* minimizeButton() const { return _minimize; }
    QToolButton* maximizeButton() const { return _maximize; }
    QToolButton* closeButton() const { return _close; }

private:
    QToolButton* _minimize;
    QToolButton* _maximize;
    QToolButton* _close;
};

}  // namespace tarnwick
