/*
 * Lays out three 40 × 40 buttons in a row: minimise, maximise/restore and close. Minimise and
 * maximise act on the WindowManager from WindowStateListener, fetched at click time, and do
 * nothing when there is none. Close only calls onClose. maximizeArea and showMaximizeState let the
 * caller hit-test the maximise button and draw its hover and press states when the window system,
 * not Qt, tracks the pointer.
 */
#include "shell/window_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/window_manager.h"
#include "shell/window_state_listener.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
QToolButton* windowButton(const QString& tooltip, const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFixedSize(40, 40);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Called on each click, so a manager set after construction is still picked up.
std::shared_ptr<WindowManager> managedWindow() {
    return WindowStateListener::instance().window();
}
}  // namespace

WindowButtons::WindowButtons(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _minimize = windowButton(QStringLiteral("最小化"), QStringLiteral("windowButton"), this);
    // A short bar, 12 × 2, drawn as a frame so it stays sharp at any scale.
    auto* bar = new QFrame(_minimize);
    bar->setObjectName(QStringLiteral("minimizeBar"));
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar is centred in the 40 × 40 button: x = (40 − 12) / 2 = 14 and y = (40 − 2) / 2 = 19.
    bar->setGeometry(14, 19, 12, 2);
    connect(_minimize, &QToolButton::clicked, this, [] {
        if (const auto w = managedWindow()) w->minimize();
    });

    _maximize = windowButton(QStringLiteral("最大化"), QStringLiteral("windowButton"), this);
    _maximize->setIcon(
        LucideIcons::controlIcon(QStringLiteral("square"), AppColors::textSecondary));
    _maximize->setIconSize(QSize(14, 14));
    connect(_maximize, &QToolButton::clicked, this, [] {
        const auto w = managedWindow();
        if (!w) return;
        if (w->isMaximized())
            w->unmaximize();
        else
            w->maximize();
    });

    // Close gets its own object name, so the style sheet can style it apart from the other two.
    _close = windowButton(QStringLiteral("关闭"), QStringLiteral("windowCloseButton"), this);
    QIcon close = LucideIcons::controlIcon(QStringLiteral("x"), AppColors::textSecondary);
    _close->setIcon(close);
    _close->setIconSize(QSize(16, 16));
    // onClose is moved into the lambda; an empty function makes the button do nothing.
    connect(_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });

    row->addWidget(_minimize);
    row->addWidget(_maximize);
    row->addWidget(_close);
}

QRectF WindowButtons::maximizeArea(const QWidget* window) const {
    if (!window || !_maximize->isVisible()) return {};
    // The button's top-left is mapped into window coordinates and paired with its 40 × 40 size.
    return QRectF(_maximize->mapTo(window, QPoint(0, 0)), QSizeF(_maximize->size()));
}

void WindowButtons::showMaximizeState(FrameButtonState state) {
    // The style draws hover from the under-mouse attribute and press from the down state.
    const bool hovered = state != FrameButtonState::Normal;
    const bool pressed = state == FrameButtonState::Pressed;
    // When both states already match, nothing changes, so the repaint is skipped.
    if (_maximize->underMouse() == hovered && _maximize->isDown() == pressed) return;
    _maximize->setAttribute(Qt::WA_UnderMouse, hovered);
    _maximize->setDown(pressed);
    _maximize->update();
}

}  // namespace tarnwick
