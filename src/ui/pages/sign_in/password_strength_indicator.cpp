/*
 * Draws a password strength meter: a rounded track with a coloured fill sized by the level, a
 * label made of "强度: " plus the strength's label, and a fixed hint below. setStrength copies the
 * value into both the widget and its private Bar. It then repaints the bar and refreshes the label
 * text, the label's "level" style state and the widget's accessible name.
 */
#include "pages/sign_in/password_strength_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/app_theme.h"

namespace tarnwick {

// Levels 1, 2 and 3 map to the error, warning and success colours; any other level, including 0,
// gives transparent.
QColor PasswordStrengthIndicator::colourFor(int level) {
    switch (level) {
        case 1:
            return AppColors::error;
        case 2:
            return AppColors::warning;
        case 3:
            return AppColors::success;
        default:
            return Qt::transparent;
    }
}

class PasswordStrengthIndicator::Bar : public QWidget {
public:
    explicit Bar(QWidget* parent) : QWidget(parent) {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    PasswordStrength strength;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::border.colour());
        p.drawRoundedRect(rect(), 3, 3);
        // At level 0 or below only the border-coloured track is drawn.
        if (strength.level <= 0) return;
        p.setBrush(colourFor(strength.level));
        // The fill is width × level ÷ 3 wide: on a 300-pixel bar, level 2 fills 200 pixels and
        // level 3 fills all of it.
        p.drawRoundedRect(QRectF(0, 0, width() * strength.level / 3.0, height()), 3, 3);
    }
};

PasswordStrengthIndicator::PasswordStrengthIndicator(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    _bar = new Bar(this);
    row->addWidget(_bar, 1);
    _label = new QLabel(this);
    _label->setObjectName(QStringLiteral("strengthLabel"));
    row->addWidget(_label);
    column->addLayout(row);
    auto* hint = new QLabel(QStringLiteral("密码至少6个字符，建议包含字母、数字和特殊字符"), this);
    hint->setObjectName(QStringLiteral("strengthHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
}

void PasswordStrengthIndicator::setStrength(const PasswordStrength& strength) {
    _strength = strength;
    _bar->strength = strength;
    _bar->update();
    _label->setText(labelText());
    // The label carries the numeric level as its "level" style state, set next to its text.
    AppTheme::setStyleState(_label, "level", strength.level);
    setAccessibleName(labelText());
}

QString PasswordStrengthIndicator::labelText() const {
    return QStringLiteral("强度: ") + _strength.label;
}

}  // namespace tarnwick
