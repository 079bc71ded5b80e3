#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace tarnwick {

// One theme's colours, each by its role. Every colour a page, a control or a style sheet uses
// is one of these; the light and the dark theme each give all of them. A text role is readable
// (4.5:1) on the surfaces it is drawn on in its theme; an "on" role is the text on the fill of
// the same name.
struct AppPalette {
    QColor pageBackground;  // behind everything
    QColor surface;         // cards, bars, menus and dialogs
    QColor fieldFill;       // fields, hovered rows, quiet buttons
    QColor border;          // lines and frames; also the tracks of meters and bars
    QColor text;
    QColor textSecondary;
    QColor muted;     // the quietest text that stays readable, and icons
    QColor disabled;  // the fill of a control that cannot be used
    QColor primary;   // the brand's fill: buttons, marks, focus frames
    QColor primaryHover;
    QColor secondary;         // the brand gradient's far end
    QColor onPrimary;         // text and icons on `primary` and on the brand gradient
    QColor primaryText;       // the brand's colour as text and icons on a surface
    QColor primaryContainer;  // icon tiles and soft brand bands
    QColor error;             // the fill of a dangerous action
    QColor onError;
    QColor errorText;
    QColor success;  // the fill of a done step or action
    QColor onSuccess;
    QColor successText;
    QColor warning;  // a paused state's dot and frame
    QColor warningText;
    QColor tipBackground;
    QColor tipText;
    QColor tooltip;  // the tooltip's and the plain toast's fill
    QColor onTooltip;
    QColor brandGlowStart;  // the sign-in pages' brand side, top left to bottom right
    QColor brandGlowEnd;
    QColor glass;  // the frosted tiles over the brand side
    QColor shade;  // shadows, the scrim and hover darkening (used with an alpha)

    static const AppPalette& light();
    static const AppPalette& dark();
};

namespace AppColors {
// The palette of the theme on screen: the light one until a theme is applied.
const AppPalette& current();
bool isDark();
// Makes the light or the dark palette the current one (AppTheme::apply does this).
void setDark(bool dark);

// A role of the current palette: it reads as the colour the theme on screen gives it, at the
// moment it is read.
struct Role {
    QColor AppPalette::*member;
    QColor colour() const { return current().*member; }
    operator QColor() const { return colour(); }  // NOLINT(google-explicit-constructor)
    QString name(QColor::NameFormat format = QColor::HexRgb) const { return colour().name(format); }
};

inline constexpr Role pageBackground{&AppPalette::pageBackground};
inline constexpr Role surface{&AppPalette::surface};
inline constexpr Role fieldFill{&AppPalette::fieldFill};
inline constexpr Role border{&AppPalette::border};
inline constexpr Role text{&AppPalette::text};
inline constexpr Role textSecondary{&AppPalette::textSecondary};
inline constexpr Role muted{&AppPalette::muted};
inline constexpr Role disabled{&AppPalette::disabled};
inline constexpr Role primary{&AppPalette::primary};
inline constexpr Role primaryHover{&AppPalette::primaryHover};
inline constexpr Role secondary{&AppPalette::secondary};
inline constexpr Role onPrimary{&AppPalette::onPrimary};
inline constexpr Role primaryText{&AppPalette::primaryText};
inline constexpr Role primaryContainer{&AppPalette::primaryContainer};
inline constexpr Role error{&AppPalette::error};
inline constexpr Role onError{&AppPalette::onError};
inline constexpr Role errorText{&AppPalette::errorText};
inline constexpr Role success{&AppPalette::success};
inline constexpr Role onSuccess{&AppPalette::onSuccess};
inline constexpr Role successText{&AppPalette::successText};
inline constexpr Role warning{&AppPalette::warning};
inline constexpr Role warningText{&AppPalette::warningText};
inline constexpr Role tipBackground{&AppPalette::tipBackground};
inline constexpr Role tipText{&AppPalette::tipText};
inline constexpr Role tooltip{&AppPalette::tooltip};
inline constexpr Role onTooltip{&AppPalette::onTooltip};
inline constexpr Role brandGlowStart{&AppPalette::brandGlowStart};
inline constexpr Role brandGlowEnd{&AppPalette::brandGlowEnd};
inline constexpr Role glass{&AppPalette::glass};
inline constexpr Role shade{&AppPalette::shade};
// The plain toast's fill.
inline constexpr Role toastDefault{&AppPalette::tooltip};

// A colour a control is handed: a role of the palette, read when used, or a fixed colour.
class Ink {
public:
    Ink(Role role) : _role(role) {}                  // NOLINT(google-explicit-constructor)
    Ink(const QColor& colour) : _fixed(colour) {}    // NOLINT(google-explicit-constructor)
    Ink(Qt::GlobalColor colour) : _fixed(colour) {}  // NOLINT(google-explicit-constructor)
    QColor colour() const { return _role ? _role->colour() : _fixed; }

private:
    std::optional<Role> _role;
    QColor _fixed;
};

// `colour` at the given opacity (0 to 1).
inline QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}
}  // namespace AppColors

}  // namespace tarnwick
