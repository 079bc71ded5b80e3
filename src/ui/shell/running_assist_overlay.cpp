/*
 * Shows a draggable card for the running script, parented to the shell page, with a CardShadow
 * sibling kept just under it. Each ScriptRunning state change calls refresh. refresh hides card
 * and shadow when there is no run, and otherwise updates the name, status and counts and moves to
 * the position saved in the state. Dragging and shell resizes go through clamped, so at least
 * kKeepInside pixels stay inside the shell, and they store the position back into the running
 * state. That lets any other page's card open where this one was left. bringToFront restacks only
 * when the card or its shadow has lost the top.
 */
#include "shell/running_assist_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/elided_label.h"
#include "detached_task.h"
#include "scripts/running_assist_state.h"
#include "scripts/script_running.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
const QColor kAmber(0xF5, 0x9E, 0x0B);

// The accessible name always joins the caption stored by valueRow with the value, separated by a
// space.
void showValue(QLabel* value, const QString& text) {
    value->setText(text);
    value->setAccessibleName(value->property("caption").toString() + QLatin1Char(' ') + text);
}

QLabel* valueRow(QVBoxLayout* column, const QString& label, QWidget* parent, bool error = false) {
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, parent);
    name->setObjectName(QStringLiteral("overlayLabel"));
    row->addWidget(name);
    row->addStretch();
    auto* value = new QLabel(parent);
    // The error flag only changes the object name, which the style sheet can match.
    value->setObjectName(error ? QStringLiteral("overlayErrorValue")
                               : QStringLiteral("overlayValue"));
    // The caption labels the value (a label relation); the value's own name carries both, set
    // with the value (showValue), so a reader hears "运行时长 00:01:23", not just the caption.
    name->setBuddy(value);
    value->setProperty("caption", label);
    row->addWidget(value);
    column->addLayout(row);
    return value;
}
}  // namespace

RunningAssistOverlay::RunningAssistOverlay(ProviderContainer& container, QWidget* shell)
    : QFrame(shell), _shell(shell) {
    setObjectName(QStringLiteral("runningOverlay"));
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::SizeAllCursor);
    // Holding this watch keeps the running state alive while the card exists.
    _running = Watched(container, scriptRunningProvider);
    // The shadow is a child of the shell, a sibling of the card, which is why bringToFront must
    // raise both.
    _shadow = new CardShadow(
        this, ShadowLook{AppColors::withAlpha(AppColors::shade, 0.2), {0, 8}, 24, 16}, shell);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("overlayHeader"));
    header->setFixedHeight(52);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 0, 10, 0);
    headerRow->setSpacing(8);
    auto* icon = new QLabel(header);
    LucideIcons::show(icon, LucideIcons::icon(QStringLiteral("layers"), AppColors::primaryText),
                      20);
    headerRow->addWidget(icon);
    _name = new ElidedLabel(1, 0, header);
    _name->setObjectName(QStringLiteral("overlayName"));
    headerRow->addWidget(_name, 1);
    _close = new QToolButton(header);
    _close->setObjectName(QStringLiteral("dialogClose"));
    _close->setIcon(LucideIcons::controlIcon(QStringLiteral("x"), AppColors::textSecondary));
    _close->setIconSize(QSize(16, 16));
    _close->setFixedSize(28, 28);
    _close->setToolTip(QStringLiteral("关闭"));
    _close->setAccessibleName(QStringLiteral("关闭"));
    headerRow->addWidget(_close);
    column->addWidget(header);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("menuDivider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 14, 16, 16);
    body->setSpacing(10);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    _dot = new QLabel(this);
    _dot->setFixedSize(8, 8);
    _dot->setObjectName(QStringLiteral("statusDot"));
    statusRow->addWidget(_dot);
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("overlayStatus"));
    statusRow->addWidget(_status);
    statusRow->addStretch();
    body->addLayout(statusRow);
    _duration = valueRow(body, QStringLiteral("运行时长"), this);
    _execCount = valueRow(body, QStringLiteral("执行次数"), this);
    _errorCount = valueRow(body, QStringLiteral("错误次数"), this, true);
    body->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    _pause = new QPushButton(this);
    _pause->setObjectName(QStringLiteral("overlayPause"));
    _pause->setFixedHeight(36);
    _stop = new QPushButton(QStringLiteral("停止"), this);
    _stop->setObjectName(QStringLiteral("overlayStop"));
    _stop->setFixedHeight(36);
    _stop->setIcon(LucideIcons::controlIcon(QStringLiteral("square"), AppColors::onError));
    // Both buttons get stretch 1, so they share the row's width equally.
    for (QPushButton* b : {_pause, _stop}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b, 1);
    }
    body->addLayout(buttons);
    column->addLayout(body, 1);

    ScriptRunning* running = _running.get();
    // The close button stops the run, just as the stop button does.
    connect(_close, &QToolButton::clicked, this, [running] { running->stopScript(); });
    connect(_stop, &QPushButton::clicked, this, [running] { running->stopScript(); });
    connect(_pause, &QPushButton::clicked, this, [running] {
        // A press with no run does nothing; otherwise it resumes a paused run or pauses a running
        // one.
        if (!running->state()) return;
        if (running->state()->isPaused)
            startDetached(running->resumeScript(), QStringLiteral("恢复辅助失败"));
        else
            startDetached(running->pauseScript(), QStringLiteral("暂停辅助失败"));
    });
    // Every state change, including each clock tick, goes through refresh.
    connect(running, &ScriptRunning::stateChanged, this, &RunningAssistOverlay::refresh);
    // Lets eventFilter see the shell's resizes.
    shell->installEventFilter(this);
    // A starting spot only; refresh moves the card to any position saved in the state.
    move(100, 100);
    refresh();
}

QPoint RunningAssistOverlay::clamped(QPoint position, QSize area) {
    // For a 1000x600 shell, x runs from -312 to 952 and y from -232 to 552; (1200, -500) becomes
    // (952, -232), leaving 48 pixels visible on the right and bottom.
    const int x = qBound(kKeepInside - kWidth, position.x(),
                         qMax(kKeepInside - kWidth, area.width() - kKeepInside));
    const int y = qBound(kKeepInside - kHeight, position.y(),
                         qMax(kKeepInside - kHeight, area.height() - kKeepInside));
    return {x, y};
}

void RunningAssistOverlay::moveTo(QPoint position, bool record) {
    // Without a shell there is no area to clamp against, so the position is used as given.
    const QPoint placed = _shell ? clamped(position, _shell->size()) : position;
    move(placed);
    // Recording writes the clamped spot into the running state, so other pages show the card
    // there.
    if (record) _running->updateOverlayPosition(QPointF(placed));
}

void RunningAssistOverlay::refresh() {
    const auto& state = _running->state();
    // Card and shadow appear together, and only while a run exists.
    setVisible(state.has_value());
    _shadow->setVisible(state.has_value());
    if (!state) return;
    // A run dragged on another page shows where it was left.
    // (Not clamped here: a page being built has no size yet; its first resize clamps.)
    if (state->overlayPosition && state->overlayPosition->toPoint() != pos())
        move(state->overlayPosition->toPoint());
    // Called on every refresh; it returns early when the stacking is already right.
    bringToFront();
    _name->setFullText(state->scriptName);
    setAccessibleName(state->scriptName);
    const bool paused = state->isPaused;
    _status->setText(paused ? QStringLiteral("已暂停") : QStringLiteral("运行中"));
    AppTheme::setStyleState(_status, "state",
                            paused ? QStringLiteral("paused") : QStringLiteral("running"));
    AppTheme::setStyleState(_dot, "state",
                            paused ? QStringLiteral("paused") : QStringLiteral("running"));
    showValue(_duration, _formatDuration(state->duration));
    showValue(_execCount, QString::number(state->execCount) + QStringLiteral("次"));
    showValue(_errorCount, QString::number(state->errorCount) + QStringLiteral("次"));
    // The clock's every tick comes here: the button changes only with the paused state.
    if (_pauseShowsPaused != paused) {
        _pauseShowsPaused = paused;
        _pause->setText(paused ? QStringLiteral("恢复") : QStringLiteral("暂停"));
        _pause->setIcon(paused ? LucideIcons::icon(QStringLiteral("play"), kAmber, 14)
                               : LucideIcons::controlIcon(QStringLiteral("pause"), kAmber));
    }
}

void RunningAssistOverlay::bringToFront() {
    // Already on top with the shadow just under it: raising again would restack both, and
    // each restack repaints the card, its shadow and the page beneath them.
    QList<QWidget*> topmost;  // the parent's two topmost widgets, the top one first
    if (QWidget* parent = parentWidget()) {
        const QObjectList& children = parent->children();
        // Walks the children from the end, the top of the stacking, and keeps the first two
        // widgets found.
        for (auto it = children.crbegin(); it != children.crend() && topmost.size() < 2; ++it)
            if ((*it)->isWidgetType()) topmost.append(static_cast<QWidget*>(*it));
    }
    if (topmost == QList<QWidget*>{this, _shadow}) return;
    // The shadow is raised first and the card last, so the card ends on top with the shadow right
    // under it.
    _shadow->raise();
    raise();
}

bool RunningAssistOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The page shrank: the card comes back within reach.
    if (watched == _shell && event->type() == QEvent::Resize && _shell->isVisible() &&
        _running->state()) {
        const QPoint inside = clamped(pos(), _shell->size());
        // A moved card is recorded, so the clamped spot becomes the saved one.
        if (inside != pos()) moveTo(inside, true);
    }
    // Never consumes the shell's events.
    return QFrame::eventFilter(watched, event);
}

void RunningAssistOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    // The grab point in card coordinates; the drag keeps this point under the pointer.
    _anchor = event->position().toPoint();
    event->accept();
}

void RunningAssistOverlay::mouseMoveEvent(QMouseEvent* event) {
    // Moves only between a left press and its release, and only while the shell exists.
    if (!_anchor || !_shell) return QFrame::mouseMoveEvent(event);
    const QPoint pointer = mapTo(_shell, event->position().toPoint());
    // Grabbed at (20, 10) with the pointer at (300, 200) in the shell, the card goes to (280,
    // 190), then clamped.
    moveTo(pointer - *_anchor, true);
    event->accept();
}

void RunningAssistOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // Ends the drag, so later moves without a press are ignored.
    _anchor.reset();
    QFrame::mouseReleaseEvent(event);
}

}  // namespace tarnwick
