#pragma once

#include <QFrame>
#include <QPointer>
#include <memory>
#include <optional>

#include "watched.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace tarnwick {

class CardShadow;
class ElidedLabel;
class ScriptRunning;

// The floating card of the running assistant over a signed-in page: name, status, running
// time, counts, "暂停"/"恢复" and "停止". It watches the running state, so the state lives as
// long as a page shows it. Drag it anywhere on the card; at least a 48-pixel strip of it stays
// inside the page, also when the window shrinks, so its controls can always be reached.
class RunningAssistOverlay : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 280;
    static constexpr int kKeepInside = 48;

    RunningAssistOverlay(ProviderContainer& container, QWidget* shell);

    // Above everything else of the page, its shadow just under it.
    void bringToFront();

    // Where the card may stand in a page of `area`: at least kKeepInside pixels of it inside.
    static QPoint clamped(QPoint position, QSize area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void moveTo(QPoint position, bool record);

    Watched<ScriptRunning> _running;
    QPointer<QWidget> _shell;
    CardShadow* _shadow;
    std::optional<QPoint> _anchor;
    ElidedLabel* _name;
    QToolButton* _close;
    QLabel* _dot;
    QLabel* _status;
    QLabel* _duration;
    QLabel* _execCount;
    QLabel* _errorCount;
    QPushButton* _pause;
    QPushButton* _stop;
    std::optional<bool> _pauseShowsPaused;  // the state the pause button was last drawn for
};

}  // namespace tarnwick
