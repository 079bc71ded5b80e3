/*
 * Builds a labelled input box with an optional leading icon, an optional show/hide-password button
 * and an error line beneath, and keeps the box's border state in step with focus, error and echo
 * mode. An event filter on the line edit calls refreshBox when focus comes or goes, and
 * setErrorText and setObscured call it too. refreshBox sets the box's stylesheet state property
 * and schedules a repaint, and paintEvent draws the focus glow around the box only while that
 * state is focused.
 */
#include "controls/app_text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// The primary colour at 20 %, even all round, hugging the box's 8 px corners. It reaches as far
// as the toolkit's drop shadow of blur radius 8 does: a blur of 4 as CSS measures it.
ShadowLook focusGlow() {
    QColor colour = AppColors::primary;
    colour.setAlphaF(0.2);
    return ShadowLook{colour, QPointF(0, 0), 4, 8};
}
}  // namespace

AppTextField::AppTextField(Options options, QWidget* parent)
    : QWidget(parent),
      _eyeShowsAction(options.eyeShowsAction),
      _focusOverError(options.focusOverError) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options.label.isEmpty()) {
        _label = new QLabel(options.label, this);
        _label->setObjectName(QStringLiteral("fieldLabel"));
        column->addWidget(_label);
        column->addSpacing(8);
    }
    _box = new QFrame(this);
    _box->setObjectName(QStringLiteral("fieldBox"));
    auto* row = new QHBoxLayout(_box);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    if (!options.prefixIcon.isEmpty()) {
        auto* prefix = new QLabel(_box);
        prefix->setObjectName(QStringLiteral("fieldIcon"));
        // A catalog name, or the file name of one of the controls' own icons ("lock").
        const QIcon icon = LucideIcons::names().contains(options.prefixIcon)
                               ? LucideIcons::icon(options.prefixIcon, AppColors::muted, 18)
                               : LucideIcons::controlIcon(options.prefixIcon, AppColors::muted);
        LucideIcons::show(prefix, icon, 18);
        row->addWidget(prefix);
    }
    _edit = new QLineEdit(_box);
    _edit->setPlaceholderText(options.hint);
    _edit->setFrame(false);
    _edit->setMinimumHeight(44);
    _edit->setAccessibleName(options.label.isEmpty() ? options.hint : options.label);
    _edit->setObjectName(QStringLiteral("fieldEdit"));
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    if (options.showVisibilityToggle) {
        _eye = new QToolButton(_box);
        _eye->setAutoRaise(true);
        _eye->setObjectName(QStringLiteral("fieldEye"));
        _eye->setCursor(Qt::PointingHandCursor);
        connect(_eye, &QToolButton::clicked, this, [this] {
            // Flips the edit's current echo mode instead of a stored flag, so the toggle stays
            // right after any setObscured call.
            _edit->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
            refreshBox();
            Q_EMIT obscuredToggled(isObscured());
        });
        row->addWidget(_eye);
    }
    column->addWidget(_box);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("fieldError"));
    _error->hide();
    column->addWidget(_error);
    setFocusProxy(_edit);
    // Called last so refreshBox finds the eye button, if any, already built and gives it its first
    // icon and tooltip.
    setObscured(options.obscured);
}

void AppTextField::setObscured(bool obscured) {
    _edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    refreshBox();
}

void AppTextField::setErrorText(const std::optional<QString>& error) {
    _errorText = error;
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    refreshBox();
}

QString AppTextField::borderState() const {
    // With focusOverError, focus outranks an error: the box shows focused while typing and error
    // again once focus leaves; without it an error always wins.
    if (_focusOverError && _edit->hasFocus()) return QStringLiteral("focused");
    if (_errorText) return QStringLiteral("error");
    if (_edit->hasFocus()) return QStringLiteral("focused");
    return QStringLiteral("idle");
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refreshBox();
    return QWidget::eventFilter(watched, event);
}

void AppTextField::paintEvent(QPaintEvent*) {
    // Painted by this widget, not the box, so the glow lies behind the box and around its edges.
    if (borderState() != QLatin1String("focused")) return;
    QPainter painter(this);
    paintShadow(painter, _box->geometry(), focusGlow());
}

void AppTextField::refreshBox() {
    const QString state = borderState();
    AppTheme::setStyleState(_box, "state", state);
    update();  // the glow comes or goes
    if (_eye) {
        // The struck eye means obscured unless eyeShowsAction reverses it: obscured with
        // eyeShowsAction false gives eye-off, obscured with it true gives eye.
        const bool struck = isObscured() != _eyeShowsAction;
        _eye->setIcon(LucideIcons::controlIcon(
            struck ? QStringLiteral("eye-off") : QStringLiteral("eye"), AppColors::muted));
        // The tooltip always names what a click will do: show when hidden, hide when shown.
        _eye->setToolTip(isObscured() ? QStringLiteral("显示密码") : QStringLiteral("隐藏密码"));
        _eye->setAccessibleName(_eye->toolTip());
    }
}

}  // namespace tarnwick
