#include "theme/app_theme.h"

#include <QApplication>
#include <QFile>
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
// The theme's pieces put together. A piece that cannot be read or names a colour its palette
// lacks is a fault in the build: it stops the program rather than hand the toolkit a sheet with
// a name left in it, whose rules (or the whole sheet) would be dropped with at most a warning.
QString compose(const QList<AppTheme::Part>& parts) {
    QString sheet;
    for (const AppTheme::Part& part : parts) {
        QFile file(part.resource);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The style sheet %s cannot be read.", qPrintable(part.resource));
        const SheetPalette::Resolved resolved =
            part.palette.resolve(QString::fromUtf8(file.readAll()));
        if (!resolved.unknownNames.isEmpty())
            qFatal("The style sheet %s names colours its palette lacks: @%s",
                   qPrintable(part.resource),
                   qPrintable(resolved.unknownNames.join(QStringLiteral(", @"))));
        sheet += resolved.sheet;
    }
    return sheet;
}

// The light colours, which the rules both themes share use in either theme.
const SheetPalette& lightPalette() {
    using namespace AppColors;
    static const SheetPalette palette{
        {QStringLiteral("primary"), primary},
        {QStringLiteral("primary-container"), primaryContainer},
        {QStringLiteral("error"), error},
        {QStringLiteral("success"), success},
        {QStringLiteral("warning"), warning},
        {QStringLiteral("text"), text},
        {QStringLiteral("text-secondary"), textSecondary},
        {QStringLiteral("muted"), muted},
        {QStringLiteral("border"), border},
        {QStringLiteral("field-fill"), fieldFill},
        {QStringLiteral("page-background"), pageBackground},
        {QStringLiteral("tooltip"), toastDefault},
    };
    return palette;
}

// The dark theme's own rules: pages, labels and tooltips.
const SheetPalette& darkPalette() {
    static const SheetPalette palette{
        {QStringLiteral("page-background"), QColor(0x1A, 0x1A, 0x2E)},
        {QStringLiteral("text"), QColor(Qt::white)},
        {QStringLiteral("muted"), AppColors::muted},
        {QStringLiteral("tooltip"), QColor(0x2D, 0x2D, 0x42)},
    };
    return palette;
}
}  // namespace

QList<AppTheme::Part> AppTheme::parts(bool dark) {
    const QString shared = QStringLiteral(":/tarnwick/theme/app.qss");
    if (dark)
        return {{QStringLiteral(":/tarnwick/theme/dark.qss"), darkPalette()},
                {shared, lightPalette()}};
    return {{QStringLiteral(":/tarnwick/theme/light.qss"), lightPalette()},
            {shared, lightPalette()}};
}

QString AppTheme::lightTheme() {
    return compose(parts(false));
}

QString AppTheme::darkTheme() {
    return compose(parts(true));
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
