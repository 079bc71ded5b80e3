#include "theme/app_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleHints>
#include <QSvgRenderer>
#include <QVariant>
#include <QWidget>

#include "theme/app_colors.h"

namespace tarnwick {

namespace {
QString hex(const QColor& c) {
    return c.name();
}
}  // namespace

// The shell and the sign-in pages: their colours are fixed, the same in both themes.
static QString shellStyles() {
    using namespace AppColors;
    return QStringLiteral(
               // Thin scroll bars that stay out of the way.
               "QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
               "QScrollBar::handle:vertical { background: rgba(17, 24, 39, 0.18); "
               "border-radius: 3px; min-height: 32px; }"
               "QScrollBar::handle:vertical:hover { background: rgba(17, 24, 39, 0.32); }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: "
               "transparent; }"
               // Shared controls.
               "QFrame#fieldBox { background: %3; border: 1px solid %8; border-radius: 8px; }"
               "QFrame#fieldBox[state=\"focused\"] { border-color: %4; }"
               "QFrame#fieldBox[state=\"error\"] { border-color: %7; }"
               "QLineEdit#fieldEdit { background: transparent; border: none; font-size: 14px; "
               "color: %2; lineedit-password-character: 8226; }"
               "QLabel#fieldIcon, QLabel#dropDownArrow, QLabel#crumbChevron { background: "
               "transparent; border: none; }"
               "QToolButton#fieldEye { background: transparent; border: none; }"
               "QToolButton#fieldEye:focus { border: 1px solid %4; border-radius: 4px; }"
               "QFrame#dropDown { background: %3; border: 1px solid %8; border-radius: 8px; }"
               "QFrame#dropDown:focus { border-color: %5; }"
               "QLabel#dropDownText { font-size: 14px; color: %9; background: transparent; "
               "border: none; }"
               "QLabel#dropDownText[state=\"chosen\"] { color: %2; }"
               "QFrame#dropDownMenu { background: white; border: 1px solid %8; border-radius: "
               "8px; }"
               "QScrollArea#dropDownScroll, QWidget#dropDownRows { background: transparent; "
               "border: none; }"
               "QPushButton#dropDownRow { text-align: left; padding: 10px 12px; border: none; "
               "border-radius: 6px; font-size: 14px; background: transparent; color: %2; "
               "font-weight: 400; outline: none; }"
               "QPushButton#dropDownRow:hover, QPushButton#dropDownRow:focus { background: %3; }"
               "QPushButton#dropDownRow[selected=\"true\"] { background: rgba(255, 143, 0, "
               "0.1); color: %4; font-weight: 500; }"
               "QLineEdit#searchField { background: %3; border: 1px solid %8; border-radius: "
               "8px; font-size: 14px; color: %2; padding: 0 8px; }"
               "QLineEdit#searchField:focus { border: 2px solid %5; }"
               "QLabel#toast { color: white; border-radius: 6px; padding: 12px 16px; font-size: "
               "14px; }"
               // The sidebar and the breadcrumb trail.
               "QFrame#sidebar { background: white; border: none; border-right: 1px solid %1; }"
               "QToolButton#navItem { background: transparent; border: none; color: %9; "
               "font-size: 12px; font-weight: 500; padding-top: 8px; }"
               "QToolButton#navItem[selected=\"true\"] { background: rgba(255, 143, 0, 0.05); "
               "color: %4; }"
               "QToolButton#navItem:focus { border: 1px dashed %4; }"
               "QFrame#navIndicator { background: %4; border-top-right-radius: 4px; "
               "border-bottom-right-radius: 4px; }"
               "QFrame#breadcrumb { background: white; border: none; border-bottom: 1px solid "
               "%1; }"
               "QLabel#crumb, QLabel#currentCrumb { background: transparent; border: none; "
               "font-size: 14px; color: %5; font-weight: 400; }"
               "QLabel#currentCrumb { color: %2; font-weight: 500; }"
               // The card pages: filter bar, cards, context menu and placeholders.
               "QFrame#filterBar { background: white; border: none; border-bottom: 1px solid "
               "%1; }"
               "QToolButton#refreshButton { background: %3; border: 1px solid %8; "
               "border-radius: 8px; }"
               "QToolButton#refreshButton:hover { background: %1; }"
               "QToolButton#refreshButton:focus { border: 2px solid %4; }"
               "QToolButton#sortArrows { background: transparent; border: none; }"
               "QStackedWidget#contentViews, QAbstractScrollArea#cardGrid, "
               "QWidget#cardGridViewport, QWidget#scriptListBody, QWidget#loadingView, "
               "QWidget#errorView, QWidget#emptyView { background: transparent; border: none; }"
               "QWidget#cardIconBox { background: %10; border-radius: 12px; }"
               "QLabel#cardName { color: %2; font-size: 16px; font-weight: 600; "
               "background: transparent; }"
               "QLabel#cardVersion { color: %9; font-size: 12px; background: transparent; }"
               "QLabel#tagChip { color: %4; background: rgba(255, 143, 0, 0.1); "
               "border-radius: 4px; padding: 2px 8px; font-size: 12px; }"
               "QFrame#cardSeparator { background: %1; border: none; }"
               "QLabel#cardDescription { color: %5; font-size: 13px; background: transparent; }"
               "QLabel#cardFooterText { color: %9; font-size: 12px; background: transparent; }"
               "QLabel#cardIcon { background: transparent; }"
               "QWidget#toolCardContent, QWidget#toolCardActions { background: transparent; }"
               "QPushButton#cardAction { background: %4; color: white; border: none; "
               "border-radius: 8px; padding: 0 12px; }"
               "QPushButton#cardAction:hover { background: #F59E0B; }"
               "QPushButton#cardAction[inLibrary=\"true\"] { background: white; color: %2; "
               "border: 1px solid %1; }"
               "QPushButton#cardAction[inLibrary=\"true\"]:hover { background: %3; }"
               "QFrame#contextMenu { background: white; border: 1px solid %1; border-radius: "
               "8px; }"
               "QPushButton#contextMenuRow { text-align: left; padding: 0 12px; border: none; "
               "border-radius: 6px; font-size: 14px; color: %2; background: transparent; "
               "outline: none; }"
               "QPushButton#contextMenuRow:hover { background: %3; }"
               "QPushButton#contextMenuRow:focus { background: rgba(255, 143, 0, 0.1); }"
               "QPushButton#contextMenuRow[danger=\"true\"] { color: %7; }"
               "QFrame#contextMenuDivider { background: %1; border: none; margin: 4px 0; }"
               "QLabel#placeholderIcon { background: transparent; }"
               "QLabel#placeholderTitle { color: %2; font-size: 18px; font-weight: 600; }"
               "QLabel#emptyTitle { color: %2; font-size: 16px; }"
               "QLabel#placeholderLine { color: %5; font-size: 14px; }"
               // The account dialogs, the profile menu and the profile page.
               "QLabel#headerCircle { background: #FFF1E0; border-radius: 32px; }"
               "QLabel#accountDialogTitle { color: %2; font-size: 18px; font-weight: 600; }"
               "QLabel#resetTitle { color: %2; font-size: 24px; font-weight: bold; }"
               "QLabel#accountDialogSubtitle { color: %5; font-size: 14px; }"
               "QFrame#tipBox { background: #FFF3E0; border: none; border-radius: 8px; }"
               "QLabel#tipText { color: #E65100; font-size: 13px; background: transparent; }"
               "QLabel#tipIcon { background: transparent; }"
               "QFrame#contactBox { background: %3; border: 1px solid %8; border-radius: 8px; }"
               "QLabel#maskedContact { color: %2; font-size: 16px; background: transparent; }"
               "QPushButton#resendLink:disabled { color: %9; }"
               "QPushButton#backLink { color: %5; font-size: 14px; text-align: left; }"
               "QPushButton#dialogPrimary { font-size: 15px; }"
               "QPushButton#dialogOutlined { color: %2; }"
               "QStackedWidget#dialogSteps { background: transparent; }"
               "QPushButton#resetMethodCard { background: %3; border: 2px solid %8; "
               "border-radius: 12px; text-align: left; }"
               "QPushButton#resetMethodCard:hover, QPushButton#resetMethodCard:focus { "
               "border-color: %4; }"
               "QLabel#methodIconTile { background: #FFF1E0; border-radius: 10px; }"
               "QLabel#methodTitle { color: %2; font-size: 15px; font-weight: 500; background: "
               "transparent; }"
               "QLabel#methodSubtitle { color: %5; font-size: 13px; background: transparent; }"
               "QLabel#stepCircle { background: %8; color: %5; border-radius: 20px; "
               "font-size: 15px; font-weight: 600; }"
               "QLabel#stepCircle[state=\"active\"] { background: %4; color: white; }"
               "QLabel#stepCircle[state=\"completed\"] { background: #00B872; color: white; }"
               "QFrame#stepLine { background: %8; border: none; }"
               "QFrame#stepLine[state=\"completed\"] { background: #00B872; }"
               "QLabel#stepLabel { color: %5; font-size: 12px; }"
               "QFrame#profileMenu { background: white; border: 1px solid %1; border-radius: "
               "12px; }"
               "QLabel#profileName { color: %2; font-size: 16px; font-weight: 600; background: "
               "transparent; }"
               "QPushButton#userIdTile { color: %9; font-size: 12px; border: none; background: "
               "transparent; padding: 0; text-align: left; }"
               "QPushButton#userIdTile:focus { color: %4; }"
               "QPushButton#bindingRow, QPushButton#profileEntry { background: white; border: "
               "none; border-radius: 0; text-align: left; }"
               "QPushButton#bindingRow:hover, QPushButton#bindingRow:focus, "
               "QPushButton#profileEntry:hover, QPushButton#profileEntry:focus { background: "
               "%3; }"
               "QLabel#bindingTitle { color: %2; font-size: 14px; background: transparent; }"
               "QLabel#bindingValue { color: %4; font-size: 12px; font-weight: 500; background: "
               "transparent; }"
               "QFrame#menuDivider { background: %1; border: none; }"
               "QPushButton#logoutButton { background: white; color: %7; border: 1px solid "
               "rgba(239, 68, 68, 0.3); border-radius: 8px; font-size: 15px; font-weight: 500; }"
               "QPushButton#logoutButton:hover, QPushButton#logoutButton:focus { background: "
               "rgba(239, 68, 68, 0.06); }"
               "QScrollArea#profileScroll, QWidget#profileContent { background: transparent; "
               "border: none; }"
               "QFrame#profileCard { background: white; border: 1px solid %1; border-radius: "
               "12px; }"
               "QLabel#profilePageName { color: %2; font-size: 22px; font-weight: bold; }"
               "QLabel#profilePageId { color: %9; font-size: 12px; }"
               "QLabel#versionName { color: %2; font-size: 20px; font-weight: bold; }"
               "QLabel#versionText { color: %5; font-size: 14px; }"
               "QLabel#updateNotesLabel { color: %2; font-size: 13px; font-weight: 500; }"
               "QLabel#updateNotes { color: %5; font-size: 13px; background: %3; border-radius: "
               "8px; padding: 10px; }"
               "QLabel#updateInfo { color: %9; font-size: 12px; }"
               "QProgressBar#updateProgress { background: %1; border: none; border-radius: 4px; }"
               "QProgressBar#updateProgress::chunk { background: %4; border-radius: 4px; }"
               "QLabel#updateProgressText { color: %5; font-size: 12px; }"
               "QLabel#updateError { color: %7; font-size: 13px; background: rgba(239, 68, 68, "
               "0.1); border-radius: 8px; padding: 10px; }"
               "QPushButton#updateSkip, QPushButton#updatePrimary[role=\"quiet\"] { background: "
               "transparent; color: %5; border: none; font-size: 14px; padding: 8px 12px; }"
               // The library page and its cards.
               "QFrame#libraryHeader { background: white; border: none; border-bottom: 1px solid "
               "%1; }"
               "QLabel#crumbSeparator { color: %9; font-size: 14px; }"
               "QLabel#downloadNotice { color: #F59E0B; font-size: 13px; background: "
               "transparent; }"
               "QStackedWidget#myCardActions { background: transparent; }"
               "QPushButton#downloadAction { background: %4; color: white; border: none; "
               "border-radius: 8px; font-size: 13px; }"
               "QPushButton#downloadAction[look=\"downloading\"] { background: rgba(255, 143, 0, "
               "0.5); }"
               "QPushButton#downloadAction[look=\"downloaded\"] { background: #00B872; }"
               "QPushButton#dangerButton { background: %7; color: white; border: none; "
               "border-radius: 8px; font-size: 15px; font-weight: 500; padding: 10px 16px; }"
               "QPushButton#dangerButton:focus { border: 2px solid %2; }"
               // The running assistant's floating card.
               "QFrame#runningOverlay { background: white; border: none; border-radius: 16px; }"
               "QFrame#overlayHeader { background: rgba(255, 143, 0, 0.08); border: none; "
               "border-top-left-radius: 16px; border-top-right-radius: 16px; }"
               "QLabel#overlayName { color: %2; font-size: 14px; font-weight: 600; background: "
               "transparent; }"
               "QLabel#statusDot { background: #00B872; border-radius: 4px; }"
               "QLabel#statusDot[state=\"paused\"] { background: #F59E0B; }"
               "QLabel#overlayStatus { color: #00B872; font-size: 13px; }"
               "QLabel#overlayStatus[state=\"paused\"] { color: #F59E0B; }"
               "QLabel#overlayLabel { color: %5; font-size: 13px; }"
               "QLabel#overlayValue { color: %2; font-size: 13px; font-weight: 600; }"
               "QLabel#overlayErrorValue { color: %7; font-size: 13px; font-weight: 600; }"
               "QPushButton#overlayPause { background: white; color: #F59E0B; border: 1px solid "
               "#F59E0B; border-radius: 8px; font-size: 13px; }"
               "QPushButton#overlayPause:focus { border-width: 2px; }"
               "QPushButton#overlayStop { background: %7; color: white; border: none; "
               "border-radius: 8px; font-size: 13px; }"
               "QPushButton#overlayStop:focus { border: 2px solid %2; }"
               // The dialog frame and the customer-service dialog.
               "QFrame#dialogCard { background: white; border-radius: 12px; }"
               "QToolButton#dialogClose { background: transparent; border: none; border-radius: "
               "6px; }"
               "QToolButton#dialogClose:hover { background: %3; }"
               "QToolButton#dialogClose:focus { border: 2px solid %4; }"
               "QLabel#dialogTitle { font-size: 16px; font-weight: 600; color: %2; }"
               "QLabel#dialogBody { font-size: 14px; color: %2; }"
               // The password meter's label takes its level's colour.
               "QLabel#strengthLabel[level=\"1\"] { color: %7; }"
               "QLabel#strengthLabel[level=\"2\"] { color: #F59E0B; }"
               "QLabel#strengthLabel[level=\"3\"] { color: #00B872; }"
               // The top bar and its buttons.
               "QFrame#topBar { background: white; border: none; border-bottom: 1px solid %1; }"
               "QLabel#topBarTitle { color: %2; font-size: 18px; font-weight: 600; }"
               "QToolButton#topBarButton { background: %3; border: none; border-radius: 8px; }"
               "QToolButton#topBarButton:hover { background: %1; }"
               "QToolButton#topBarButton:focus, QToolButton#windowButton:focus, "
               "QToolButton#windowCloseButton:focus { border: 2px solid %4; }"
               "QToolButton#windowButton, QToolButton#windowCloseButton { background: "
               "transparent; border: none; border-radius: 6px; }"
               "QToolButton#windowButton:hover { background: rgba(17, 24, 39, 0.06); }"
               "QToolButton#windowCloseButton:hover { background: rgba(239, 68, 68, 0.12); }"
               "QFrame#minimizeBar { background: %5; border: none; }"
               "QWidget#emptyContent { background: transparent; }"
               // The sign-in pages.
               "QWidget#authPage, QWidget#authFormColumn, QWidget#authNarrowContent { "
               "background: %6; }"
               "QScrollArea#authNarrowScroll { background: %6; border: none; }"
               "QFrame#authCard { background: white; border-radius: 16px; }"
               "QScrollArea#fitScrollArea, QScrollArea#brandScroll { background: transparent; "
               "border: none; }"
               "QWidget#loginForm, QWidget#registerForm, QWidget#brandContent { background: "
               "transparent; }"
               "QLabel#authTitle { color: %2; font-size: 24px; font-weight: bold; }"
               "QLabel#authSubtitle, QLabel#authHint { color: %5; font-size: 14px; }"
               "QLabel#authHint { font-size: 13px; }"
               "QLabel#authLogoName { color: %4; font-size: 28px; font-weight: bold; }"
               "QLabel#logoTile { background: rgba(255, 255, 255, 0.9); border-radius: 12px; }"
               "QFrame#productPreview { background: rgba(255, 255, 255, 0.6); border: 1px solid "
               "rgba(255, 255, 255, 0.8); border-radius: 24px; }"
               "QLabel#previewText { color: %2; font-size: 20px; font-weight: 500; }"
               "QLabel#featureText { color: %2; font-size: 14px; font-weight: 500; }"
               "QFrame#errorBanner { background: rgba(239, 68, 68, 0.1); border: 1px solid "
               "rgba(239, 68, 68, 0.3); border-radius: 8px; }"
               "QLabel#errorBannerText { color: %7; font-size: 13px; background: transparent; "
               "border: none; }"
               "QCheckBox#authCheckBox { color: %2; font-size: 14px; spacing: 6px; }"
               "QCheckBox#authCheckBox::indicator { width: 18px; height: 18px; border-radius: "
               "3px; }"
               "QCheckBox#authCheckBox::indicator:unchecked { background: white; border: 1px "
               "solid %8; }"
               "QCheckBox#authCheckBox::indicator:checked { background: %4; border: 1px solid "
               "%4; image: url(:/tarnwick/checkbox-check.svg); }"
               "QCheckBox#authCheckBox:focus { color: %4; }"
               "QLabel#termsText { color: %5; font-size: 13px; }"
               "QPushButton#authSubmit { background: %4; color: white; border: none; "
               "border-radius: 8px; font-size: 16px; font-weight: 500; }"
               "QPushButton#authSubmit:disabled { background: %9; }"
               "QPushButton#authSubmit:focus { border: 2px solid %2; }"
               "QPushButton#authLink { background: transparent; color: %4; border: none; "
               "font-size: 13px; padding: 0 2px; }"
               "QPushButton#authLink:hover, QPushButton#authLink:focus { text-decoration: "
               "underline; }"
               "QLabel#strengthLabel, QLabel#strengthHint { font-size: 12px; }"
               "QLabel#strengthHint { color: %5; }"
               "QLabel#fieldLabel { color: %2; font-size: 14px; font-weight: 500; }"
               "QLabel#fieldError { color: %7; font-size: 12px; margin-top: 4px; }"
               "QFrame#captchaBox { background: %3; border: 1px solid %8; border-radius: 8px; }"
               "QFrame#captchaBox[state=\"focused\"] { border-color: %4; }"
               "QFrame#captchaBox[state=\"error\"] { border-color: %7; }"
               "QLineEdit#captchaEdit { background: transparent; border: none; font-size: 15px; "
               "color: %2; }"
               "QToolButton#captchaImage, QToolButton#captchaRefresh { background: %3; border: "
               "1px solid %8; border-radius: 8px; }")
        .arg(hex(border), hex(text), hex(fieldFill), hex(primary), hex(textSecondary),
             hex(pageBackground), hex(error), hex(border), hex(muted))
        .arg(hex(primaryContainer));
}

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
               "QPushButton[role=\"plain\"] { background: transparent; color: %2; border: none; "
               "font-size: 14px; font-weight: 500; padding: 8px 12px; }"
               "QPushButton[role=\"plain\"]:hover, QPushButton[role=\"plain\"]:focus { "
               "color: %5; }"
               "QCheckBox[role=\"secondary\"] { color: %3; font-size: 14px; }"
               "QCheckBox::indicator:checked { background: %5; border: 1px solid %5; "
               "border-radius: 3px; }"
               "QCheckBox::indicator:unchecked { background: white; border: 1px solid %6; "
               "border-radius: 3px; }"
               "QToolTip { color: white; background: %7; border: none; padding: 4px 8px; }")
               .arg(hex(pageBackground), hex(text), hex(textSecondary), hex(muted), hex(primary),
                    hex(border), hex(toastDefault)) +
           shellStyles();
}

QString AppTheme::darkTheme() {
    using namespace AppColors;
    return QStringLiteral(
               "* { font-family: \"Microsoft YaHei\", \"Noto Sans CJK SC\"; }"
               "QWidget#page { background: #1A1A2E; }"
               "QLabel { color: white; }"
               "QLabel[role=\"secondary\"], QLabel[role=\"muted\"] { color: %1; }"
               "QToolTip { color: white; background: #2D2D42; border: none; padding: 4px 8px; }")
               .arg(hex(muted)) +
           shellStyles();
}

bool AppTheme::systemPrefersDark() {
    // Qt 6.4 has no colour-scheme hint: a dark window background means a dark system theme.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void AppTheme::apply(QApplication& app) {
    apply(app, systemPrefersDark());
}

void AppTheme::apply(QApplication& app, bool dark) {
    app.setStyleSheet(dark ? darkTheme() : lightTheme());
}

QPixmap appLogo(int size, qreal devicePixelRatio) {
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio
                      : qGuiApp            ? qGuiApp->devicePixelRatio()
                                           : 1.0;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/tarnwick/logo.svg"));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

void AppTheme::setStyleState(QWidget* widget, const char* property, const QVariant& value) {
    if (widget->property(property) == value) return;
    widget->setProperty(property, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace tarnwick
