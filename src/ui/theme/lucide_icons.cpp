/*
 * Builds Lucide icons from SVG files in the resource tree under ":/icons/lucide/". A static
 * catalog maps each icon name to its file, optional fixed size, fill flag and optional default
 * colour role; entry() looks names up and throws on unknown ones. svg() reads the file and swaps
 * the "currentColor" stroke, or the "none" fill of a filled icon, for a hex colour. icon() and
 * controlIcon() wrap either finished SVG text or a function that builds it in SvgIconEngine, which
 * parses and renders anew on each paint, so icons built from a function pick up the theme's colour
 * as it is when drawn.
 */
#include "theme/lucide_icons.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <functional>
#include <stdexcept>

#include "theme/app_colors.h"
#include "theme/app_theme.h"

namespace tarnwick {

namespace {
// Built on the first call by the lambda below; as a function-local static it is initialised once,
// and every later call returns the same table.
const QHash<QString, LucideIcons::Entry>& catalog() {
    using S = LucideIcons::Entry;
    static const QHash<QString, S> icons = [] {
        QHash<QString, S> c;
        // A fixed size makes size() return 28 for "package" whatever size the caller requests.
        c.insert(QStringLiteral("package"), S{QStringLiteral("package"), 28, true, false, {}});
        c.insert(QStringLiteral("layers"), S{QStringLiteral("layers"), 20, true, false, {}});
        c.insert(QStringLiteral("zap"), S{QStringLiteral("zap"), 20, true, false, {}});
        c.insert(QStringLiteral("target"), S{QStringLiteral("target"), 96, true, false, {}});
        // Catalog names are camel case while file names are hyphenated, so each pair maps one to
        // the other, e.g. "creditCard" to "credit-card".
        for (const auto& [name, file] : {std::pair{"clock", "clock"},
                                         {"settings", "settings"},
                                         {"creditCard", "credit-card"},
                                         {"crown", "crown"}})
            c.insert(QString::fromLatin1(name), S{QString::fromLatin1(file), {}, true, false, {}});
        // The only entry with a default role: svg() uses primaryText for it when the caller passes
        // no colour.
        c.insert(QStringLiteral("gamepad2"),
                 S{QStringLiteral("gamepad-2"), {}, true, false, AppColors::primaryText});
        for (const auto& [name, file] : {std::pair{"search", "search"},
                                         {"filter", "filter"},
                                         {"arrowUpDown", "arrow-up-down"},
                                         {"user", "user"},
                                         {"upload", "upload"},
                                         {"download", "download"},
                                         {"star", "star"},
                                         {"share2", "share-2"},
                                         {"chevronRight", "chevron-right"},
                                         {"plus", "plus"},
                                         {"info", "info"},
                                         {"trash2", "trash-2"},
                                         {"dollarSign", "dollar-sign"},
                                         {"alertTriangle", "triangle-alert"}})
            c.insert(QString::fromLatin1(name), S{QString::fromLatin1(file), {}, false, false, {}});
        // "starFilled" reads the same "star" file as "star" but is drawn filled, because svg()
        // swaps the fill for the colour and removes the stroke.
        c.insert(QStringLiteral("play"), S{QStringLiteral("play"), {}, false, true, {}});
        c.insert(QStringLiteral("starFilled"), S{QStringLiteral("star"), {}, false, true, {}});
        return c;
    }();
    return icons;
}

// Draws the SVG afresh for every size and device pixel ratio, so icons stay sharp when scaled,
// in the colour it has at that moment (a role of the palette follows the theme).
class SvgIconEngine final : public QIconEngine {
public:
    using Source = std::function<QByteArray()>;
    // The source runs on every paint, so a source that reads a palette role yields the colour
    // current at that moment.
    explicit SvgIconEngine(Source svg) : _svg(std::move(svg)) {}
    // Fixed text is wrapped in a lambda holding its own copy, so both constructors share one paint
    // path.
    explicit SvgIconEngine(QByteArray svg) : _svg([svg] { return svg; }) {}
    // A new renderer parses the SVG each time; a disabled icon is drawn at half the painter's
    // opacity, and the state is ignored.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(_svg());
        if (mode == QIcon::Disabled) painter->setOpacity(painter->opacity() * 0.5);
        renderer.render(painter, QRectF(rect));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels here (QIcon::pixmap multiplies by the ratio first).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The pixmap has `size` device pixels; with the ratio set, painting uses logical
        // coordinates, e.g. size 40×40 at scale 2 gives a 20×20 logical rect that fills all 40×40
        // pixels.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        pm.setDevicePixelRatio(scale);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), QSizeF(size / scale).toSize()), mode, state);
        return pm;
    }
    // The copy gets the same source, so a cloned icon follows the same colour rule.
    QIconEngine* clone() const override { return new SvgIconEngine(_svg); }

private:
    Source _svg;
};
}  // namespace

QLabel* LucideIcons::label(const QIcon& icon, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    show(label, icon, size);
    return label;
}

void LucideIcons::show(QLabel* label, const QIcon& icon, int size) {
    show(label, icon, QSize(size, size));
}

// The callback captures the label's raw pointer and renders at the label's own device pixel ratio,
// so the pixmap matches the screen the label is on.
void LucideIcons::show(QLabel* label, const QIcon& icon, QSize size) {
    onThemeChange(label, [label, icon, size] {
        label->setPixmap(icon.pixmap(size, label->devicePixelRatioF()));
    });
}

// Each channel becomes two zero-padded hex digits: QColor(10, 200, 255) gives "#0AC8FF".
QString LucideIcons::colourText(const QColor& colour) {
    return QStringLiteral("#%1%2%3")
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

LucideIcons::Entry LucideIcons::entry(const QString& name) {
    const auto it = catalog().constFind(name);
    // Both calls to catalog() return the same static table, so comparing its iterators is valid.
    if (it == catalog().constEnd())
        throw std::invalid_argument(QString(QStringLiteral("Unknown icon: ") + name).toStdString());
    return *it;
}

QStringList LucideIcons::names() {
    // QHash keys come out in no fixed order, hence the sort.
    QStringList n = catalog().keys();
    n.sort();
    return n;
}

int LucideIcons::size(const QString& name, int requested) {
    return entry(name).fixedSize.value_or(requested);
}

namespace {
QByteArray readIcon(const QString& file) {
    // `file` is a bare name; the directory and ".svg" extension are added here, and a missing
    // resource throws std::runtime_error.
    QFile f(QStringLiteral(":/icons/lucide/") + file + QStringLiteral(".svg"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QString(QStringLiteral("icon data missing: ") + file).toStdString());
    return f.readAll();
}
}  // namespace

namespace {
QByteArray inColour(QByteArray text, const QColor& colour) {
    // Only the exact text stroke="currentColor" is replaced; any other colour in the file stays as
    // written.
    text.replace("stroke=\"currentColor\"",
                 QByteArray("stroke=\"" + LucideIcons::colourText(colour).toLatin1() + "\""));
    return text;
}
}  // namespace

QIcon LucideIcons::controlIcon(const QString& file, const QColor& colour) {
    // The colour is fixed into the text now, so this icon never follows a theme change.
    return QIcon(new SvgIconEngine(inColour(readIcon(file), colour)));
}

QIcon LucideIcons::controlIcon(const QString& file, AppColors::Role colour) {
    // The file is read once, here; each paint re-colours that copy, reading the role afresh.
    const QByteArray text = readIcon(file);
    return QIcon(new SvgIconEngine([text, colour] { return inColour(text, colour); }));
}

QByteArray LucideIcons::svg(const QString& name, const std::optional<QColor>& colour) {
    const Entry s = entry(name);
    QByteArray text = readIcon(s.file);
    // The colour is chosen in order: the caller's, then the catalog's default role, then the
    // theme's text colour at this moment.
    const QColor c = colour            ? *colour
                     : s.defaultColour ? s.defaultColour->colour()
                                       : AppColors::text.colour();
    const QByteArray hex = colourText(c).toLatin1();
    // A filled icon takes the colour as its fill and loses its stroke, e.g. fill="none" becomes
    // fill="#FFFFFF" and the stroke becomes "none".
    if (s.filled) {
        text.replace("fill=\"none\"", QByteArray("fill=\"" + hex + "\""));
        text.replace("stroke=\"currentColor\"", "stroke=\"none\"");
    } else {
        text.replace("stroke=\"currentColor\"", QByteArray("stroke=\"" + hex + "\""));
    }
    return text;
}

QIcon LucideIcons::icon(const QString& name, const std::optional<QColor>& colour, int size) {
    Q_UNUSED(size);  // the engine draws at whatever size the view asks for
    entry(name);     // an unknown name fails here, not when drawn
    // With an explicit colour the SVG text is built once now; otherwise each paint calls svg(),
    // which re-reads the file.
    if (colour) return QIcon(new SvgIconEngine(svg(name, colour)));
    // The catalog's colour or the theme's text colour, as the theme is when drawn.
    return QIcon(new SvgIconEngine([name] { return svg(name, std::nullopt); }));
}

QIcon LucideIcons::icon(const QString& name, AppColors::Role colour, int size) {
    Q_UNUSED(size);
    entry(name);
    // The role is read on every paint, so the icon follows theme changes.
    return QIcon(new SvgIconEngine([name, colour] { return svg(name, colour.colour()); }));
}

}  // namespace tarnwick
