#include "theme/app_theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPalette>
#include <QStyleHints>
#include <QWidget>

#include "theme/app_colors.h"

namespace tarnwick {

namespace {
QString hex(const QColor& c) {
    return c.name();
}

void shadow(QWidget* widget, QColor colour, qreal alpha, QPointF offset, qreal blur) {
    auto* effect = new QGraphicsDropShadowEffect(widget);
    colour.setAlphaF(alpha);
    effect->setColor(colour);
    effect->setOffset(offset);
    effect->setBlurRadius(blur);
    widget->setGraphicsEffect(effect);
}
}  // namespace

QString AppTheme::lightTheme() {
    using namespace AppColors;
    return QStringLiteral(
               "* { font-family: \"Microsoft YaHei\", \"Noto Sans CJK SC\"; }"
               "QWidget#page { background: %1; }"
               "QLabel { color: %2; }"
               "QLabel[role=\"secondary\"] { color: %3; }"
               "QLabel[role=\"muted\"] { color: %4; font-size: 12px; }"
               "QPushButton[role=\"primary\"] { background: %5; color: white; border: none; "
               "border-radius: 8px; "
               "font-size: 15px; font-weight: 500; padding: 10px 16px; }"
               "QPushButton[role=\"primary\"]:disabled { background: %4; }"
               "QPushButton[role=\"outlined\"] { background: white; color: %5; border: 1px solid "
               "%6; "
               "border-radius: 8px; font-size: 15px; font-weight: 500; padding: 10px 16px; }"
               "QPushButton[role=\"text\"] { background: transparent; color: %5; border: none; "
               "font-size: 14px; "
               "font-weight: 500; }"
               "QCheckBox::indicator:checked { background: %5; border: 1px solid %5; "
               "border-radius: 3px; }"
               "QCheckBox::indicator:unchecked { background: white; border: 1px solid %6; "
               "border-radius: 3px; }"
               "QToolTip { color: white; background: %7; border: none; padding: 4px 8px; }")
        .arg(hex(pageBackground), hex(text), hex(textSecondary), hex(muted), hex(primary),
             hex(border), hex(toastDefault));
}

QString AppTheme::darkTheme() {
    using namespace AppColors;
    return QStringLiteral(
               "* { font-family: \"Microsoft YaHei\", \"Noto Sans CJK SC\"; }"
               "QWidget#page { background: #1A1A2E; }"
               "QLabel { color: white; }"
               "QLabel[role=\"secondary\"], QLabel[role=\"muted\"] { color: %1; }"
               "QToolTip { color: white; background: #2D2D42; border: none; padding: 4px 8px; }")
        .arg(hex(muted));
}

bool AppTheme::systemPrefersDark() {
    // Qt 6.4 has no colour-scheme hint: a dark window background means a dark system theme.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void AppTheme::apply(QApplication& app) {
    app.setStyleSheet(systemPrefersDark() ? darkTheme() : lightTheme());
}

void AppTheme::cardShadow(QWidget* widget) {
    shadow(widget, Qt::black, 0.04, QPointF(0, 4), 10);
}

void DecorationStyles::card(QWidget* widget, const QColor& border, int radius) {
    widget->setStyleSheet(
        QStringLiteral("#%1 { background: white; border: 1px solid %2; border-radius: %3px; }")
            .arg(widget->objectName(), border.name())
            .arg(radius));
    AppTheme::cardShadow(widget);
}

void DecorationStyles::cardHovered(QWidget* widget) {
    widget->setStyleSheet(
        QStringLiteral("#%1 { background: white; border: 2px solid %2; border-radius: 16px; }")
            .arg(widget->objectName(), AppColors::primary.name()));
    shadow(widget, AppColors::primary, 0.15, QPointF(0, 4), 12);
}

void ButtonStyles::compact(QWidget* button) {
    button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
            "padding: 0 12px; }")
            .arg(AppColors::primary.name()));
    shadow(button, AppColors::primary, 0.30, QPointF(0, 3), 6);
}

}  // namespace tarnwick
