#include "theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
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
#ifdef Q_OS_WIN
    return sheet;
#else
    // Off Windows the sheet's Windows families ("Microsoft YaHei", "Consolas") are missing: they
    // are left out once the application exists. The test is the toolkit's own match, a real
    // family of the font database by name (aliases take no part in it); the list is read once.
    if (!qGuiApp) return sheet;
    static const QStringList families = [] {
        QStringList names = QFontDatabase::families();
        // "Family [Foundry]" where two foundries have one family.
        for (QString& name : names)
            if (const qsizetype at = name.indexOf(QStringLiteral(" [")); at > 0) name.truncate(at);
        return names;
    }();
    return AppTheme::withInstalledFamilies(sheet, [](const QString& family) {
        return families.contains(family, Qt::CaseInsensitive);
    });
#endif
}

// The names the sheet uses for a palette's roles, and the translucent shades of a few of them.
SheetPalette sheetPalette(const AppPalette& p) {
    using AppColors::withAlpha;
    return SheetPalette({
        {QStringLiteral("page-background"), p.pageBackground},
        {QStringLiteral("surface"), p.surface},
        {QStringLiteral("field-fill"), p.fieldFill},
        {QStringLiteral("border"), p.border},
        {QStringLiteral("text"), p.text},
        {QStringLiteral("text-secondary"), p.textSecondary},
        {QStringLiteral("muted"), p.muted},
        {QStringLiteral("disabled"), p.disabled},
        {QStringLiteral("primary"), p.primary},
        {QStringLiteral("primary-hover"), p.primaryHover},
        {QStringLiteral("on-primary"), p.onPrimary},
        {QStringLiteral("primary-text"), p.primaryText},
        {QStringLiteral("primary-container"), p.primaryContainer},
        {QStringLiteral("primary-tint"), withAlpha(p.primary, 0.1)},
        {QStringLiteral("primary-faint"), withAlpha(p.primary, 0.05)},
        {QStringLiteral("primary-wash"), withAlpha(p.primary, 0.08)},
        {QStringLiteral("primary-half"), withAlpha(p.primary, 0.5)},
        {QStringLiteral("error"), p.error},
        {QStringLiteral("on-error"), p.onError},
        {QStringLiteral("error-text"), p.errorText},
        {QStringLiteral("error-tint"), withAlpha(p.error, 0.1)},
        {QStringLiteral("error-faint"), withAlpha(p.error, 0.06)},
        {QStringLiteral("error-hover"), withAlpha(p.error, 0.12)},
        {QStringLiteral("error-line"), withAlpha(p.error, 0.3)},
        {QStringLiteral("success"), p.success},
        {QStringLiteral("on-success"), p.onSuccess},
        {QStringLiteral("success-text"), p.successText},
        {QStringLiteral("warning"), p.warning},
        {QStringLiteral("warning-text"), p.warningText},
        {QStringLiteral("tip-background"), p.tipBackground},
        {QStringLiteral("tip-text"), p.tipText},
        {QStringLiteral("tooltip"), p.tooltip},
        {QStringLiteral("on-tooltip"), p.onTooltip},
        {QStringLiteral("glass-strong"), withAlpha(p.glass, 0.9)},
        {QStringLiteral("glass-soft"), withAlpha(p.glass, 0.6)},
        {QStringLiteral("glass-line"), withAlpha(p.glass, 0.8)},
        {QStringLiteral("scroll-handle"), withAlpha(p.text, 0.18)},
        {QStringLiteral("scroll-handle-hover"), withAlpha(p.text, 0.32)},
        {QStringLiteral("hover-shade"), withAlpha(p.text, 0.06)},
    });
}
// A field's placeholder in the theme's muted text colour. The style sheet gives a field's
// placeholder its text colour at half opacity, which reads below 4.5:1 on a field's fill; the
// sheet cannot name it, so each time a field's palette is set (by the sheet, at polish and on
// every theme change) the placeholder's colour is put right.
class PlaceholderColours final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange)
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                const QColor muted = AppColors::muted;
                QPalette palette = edit->palette();
                bool changed = false;
                for (const auto group : {QPalette::Active, QPalette::Inactive})
                    if (palette.color(group, QPalette::PlaceholderText) != muted) {
                        palette.setColor(group, QPalette::PlaceholderText, muted);
                        changed = true;
                    }
                if (changed) edit->setPalette(palette);  // heard here again, and left as it is
            }
        return false;
    }
};
}  // namespace

QList<AppTheme::Part> AppTheme::parts(bool dark) {
    return {{QStringLiteral(":/tarnwick/theme/app.qss"),
             sheetPalette(dark ? AppPalette::dark() : AppPalette::light())}};
}

QString AppTheme::withInstalledFamilies(const QString& sheet,
                                        const std::function<bool(const QString&)>& installed) {
    // A plain scan: a regular expression would load its library's code just for this.
    static const QString property = QStringLiteral("font-family");
    QString out;
    qsizetype copied = 0;
    for (qsizetype at = sheet.indexOf(property); at >= 0; at = sheet.indexOf(property, at)) {
        at += property.size();
        qsizetype start = at;
        while (start < sheet.size() && sheet[start].isSpace()) ++start;
        if (start == sheet.size() || sheet[start] != QLatin1Char(':')) continue;
        ++start;
        // The list runs to the declaration's end, without the spaces around it.
        qsizetype end = start;
        while (end < sheet.size() && sheet[end] != QLatin1Char(';') &&
               sheet[end] != QLatin1Char('}'))
            ++end;
        at = end;
        while (start < end && sheet[start].isSpace()) ++start;
        qsizetype last = end;
        while (last > start && sheet[last - 1].isSpace()) --last;
        const QStringList names = sheet.sliced(start, last - start).split(QLatin1Char(','));
        QStringList kept;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString name = names[i].trimmed();
            const bool quoted = name.size() >= 2 && (name.front() == QLatin1Char('"') ||
                                                     name.front() == QLatin1Char('\''));
            if (!quoted || i == names.size() - 1 || installed(name.mid(1, name.size() - 2)))
                kept.append(name);
        }
        if (kept.size() == names.size()) continue;
        out += QStringView(sheet).sliced(copied, start - copied);
        out += kept.join(QStringLiteral(", "));
        copied = last;
    }
    if (copied == 0) return sheet;
    out += QStringView(sheet).sliced(copied);
    return out;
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
    static QPointer<PlaceholderColours> placeholders;
    if (!placeholders) {
        placeholders = new PlaceholderColours(&app);
        app.installEventFilter(placeholders);
    }
    AppColors::setDark(dark);
    const QString sheet = dark ? darkTheme() : lightTheme();
    if (app.styleSheet() != sheet) app.setStyleSheet(sheet);
    // What is drawn once from the palette (icons in labels) follows too.
    Q_EMIT ThemeSignal::instance().changed();
}

ThemeSignal& ThemeSignal::instance() {
    static ThemeSignal signal;
    return signal;
}

void onThemeChange(QObject* owner, const std::function<void()>& refresh) {
    refresh();
    QObject::connect(&ThemeSignal::instance(), &ThemeSignal::changed, owner, refresh);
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
