// The theme layer: its style sheets and palettes, painted shadows, following the system, and
// the pulsing icon.

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "client_fixture.h"
#include "control_parts.h"
#include "controls/pulsing_icon.h"
#include "controls/spinner.h"
#include "infrastructure_providers.h"
#include "platform/system_theme.h"
#include "qt_system_theme.h"
#include "root/my_app.h"
#include "shell_parts.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"
#include "theme/sheet_palette.h"
#include "theme/theme_cross_fade.h"
#include "theme/theme_follower.h"

using namespace tarnwick;

namespace {
QString sheet(bool dark) {
    return dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
}

double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The opaque colour most of `label`'s picture has.
QColor inkOf(const QLabel& label) {
    const QImage image = label.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) ++counts[image.pixel(x, y)];
    QRgb best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(best)) best = it.key();
    return QColor::fromRgb(best);
}
}  // namespace

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The painted shadow: soft around the box, stronger on the side it is offset to, gone a
    // little beyond the blur, and following the card as the card moves.
    void paintedShadow() {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRectF box(100, 100, 200, 200);
        const ShadowLook look{QColor(0, 0, 0, 26), QPointF(0, 8), 24, 16};
        {
            QPainter p(&image);
            paintShadow(p, box, look);
        }
        const auto alpha = [&image](int x, int y) { return qAlpha(image.pixel(x, y)); };
        QVERIFY(alpha(200, 200) > 0);               // under the box
        QVERIFY(alpha(200, 305) > 0);               // just below it
        QVERIFY(alpha(200, 305) > alpha(200, 95));  // offset downwards
        QCOMPARE(alpha(95, 200), alpha(304, 200));  // symmetric left and right
        QCOMPARE(alpha(10, 10), 0);                 // nothing far away
        QCOMPARE(alpha(200, 390), 0);
        QVERIFY(alpha(200, 200) <= 26);  // never darker than its colour

        QWidget host;
        host.resize(400, 400);
        auto* card = new QWidget(&host);
        card->setGeometry(100, 100, 200, 120);
        auto* shadow = new CardShadow(card, look, &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(shadow->geometry().contains(card->geometry().translated(0, 8)));
        card->move(50, 60);
        QVERIFY(shadow->geometry().contains(card->geometry().translated(0, 8)));
        card->hide();
        QVERIFY(!shadow->isVisible());
        QVERIFY(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void themes() {
        const QString light = AppTheme::lightTheme();
        QVERIFY(light.contains(AppColors::primary.name()));
        // The sheet asks for "Microsoft YaHei" (the composed sheet keeps it where it is
        // installed: shippedSheetNamesInstalledFamilies).
        QFile source(AppTheme::parts(false).constFirst().resource);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY(
            QString::fromUtf8(source.readAll())
                .contains(QStringLiteral(R"(font-family: "Microsoft YaHei", "Noto Sans CJK SC")")));
        QVERIFY(AppTheme::darkTheme().contains(QStringLiteral("#1A1A2E"), Qt::CaseInsensitive));
        AppTheme::apply(*qApp);
        QCOMPARE(qApp->styleSheet(), AppTheme::systemPrefersDark() ? AppTheme::darkTheme() : light);
        // Both sheets parse: the toolkit drops a sheet it cannot read, with only a warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not parse")));
        for (const QString& sheet : {light, AppTheme::darkTheme()}) {
            qApp->setStyleSheet(sheet);
            QLabel label(QStringLiteral("样式"));
            label.ensurePolished();
        }
        qApp->setStyleSheet(QString());
    }

    // Each theme's text roles read at least 4.5:1 on every surface they are drawn on, and each
    // "on" colour on its fill; the dark theme is dark where the light one is light.
    void palettes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void palettes() {
        QFETCH(bool, dark);
        const AppPalette& p = dark ? AppPalette::dark() : AppPalette::light();
        const QList<std::pair<const char*, QColor>> texts{{"text", p.text},
                                                          {"textSecondary", p.textSecondary},
                                                          {"muted", p.muted},
                                                          {"primaryText", p.primaryText},
                                                          {"errorText", p.errorText},
                                                          {"successText", p.successText},
                                                          {"warningText", p.warningText}};
        const QList<std::pair<const char*, QColor>> surfaces{
            {"pageBackground", p.pageBackground},
            {"surface", p.surface},
            {"fieldFill", p.fieldFill},
            {"primaryContainer", p.primaryContainer}};
        for (const auto& [textName, textColour] : texts)
            for (const auto& [surfaceName, surfaceColour] : surfaces)
                QVERIFY2(contrast(textColour, surfaceColour) >= 4.5,
                         qPrintable(QStringLiteral("%1 on %2: %3")
                                        .arg(QLatin1String(textName), QLatin1String(surfaceName))
                                        .arg(contrast(textColour, surfaceColour))));
        for (const auto& [on, fill] : {std::pair{p.onPrimary, p.primary},
                                       {p.onError, p.error},
                                       {p.onSuccess, p.success},
                                       {p.onTooltip, p.tooltip},
                                       {p.tipText, p.tipBackground}})
            QVERIFY2(contrast(on, fill) >= 4.5,
                     qPrintable(on.name() + QStringLiteral(" on ") + fill.name()));
        QCOMPARE(p.pageBackground.lightness() < 128, dark);
        QCOMPARE(p.surface.lightness() < 128, dark);
        QCOMPARE(p.text.lightness() > 128, dark);
    }

    // The current palette follows the applied theme, and a picture drawn once from it (an icon
    // in a label) is drawn again in the new colours.
    void drawnAgainOnAThemeChange() {
        QLabel label;
        LucideIcons::show(&label,
                          LucideIcons::controlIcon(QStringLiteral("square"), AppColors::muted), 24);
        for (const bool dark : {true, false, true}) {
            AppTheme::apply(*qApp, dark);
            QCOMPARE(AppColors::isDark(), dark);
            const QColor expected = (dark ? AppPalette::dark() : AppPalette::light()).muted;
            QCOMPARE(AppColors::muted.colour(), expected);
            QCOMPARE(inkOf(label), expected);
        }
        AppTheme::apply(*qApp, false);
        qApp->setStyleSheet(QString());
    }

    // A sheet names its colours ("@text"); the palette puts them in and lists the names it
    // lacks, which stay as written.
    void colourNames_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<QStringList>("unknown");
        const auto row = [](const char* name, const char* sheet, const char* resolved,
                            QStringList unknown = {}) {
            QTest::newRow(name) << QString::fromUtf8(sheet) << QString::fromUtf8(resolved)
                                << unknown;
        };
        row("names become colours", "QLabel { color: @text; background: @primary; }",
            "QLabel { color: #111827; background: #ff8f00; }");
        row("a longer name is its own", "a { color: @text-secondary; } b { color: @text}",
            "a { color: #6b7280; } b { color: #111827}");
        row("a translucent colour", "a { background: @glow; }",
            "a { background: rgba(255, 143, 0, 0.2); }");
        row("no names", "a { color: white; }", "a { color: white; }");
        row("an unknown name, listed once",
            "a { color: @txet; border-color: @txet; background: @primary; }",
            "a { color: @txet; border-color: @txet; background: #ff8f00; }",
            {QStringLiteral("txet")});
        row("a bare @ at the end", "a { color: @text; } b { color: @",
            "a { color: #111827; } b { color: @", {QString()});
        row("two unknown names", "a { color: @Text; background: @primary_1; }",
            "a { color: @Text; background: @primary_1; }",
            {QStringLiteral("Text"), QStringLiteral("primary_1")});
    }
    void colourNames() {
        QFETCH(QString, sheet);
        QFETCH(QString, resolved);
        QFETCH(QStringList, unknown);
        const SheetPalette palette{
            {QStringLiteral("text"), QColor(0x11, 0x18, 0x27)},
            {QStringLiteral("text-secondary"), QColor(0x6B, 0x72, 0x80)},
            {QStringLiteral("primary"), QColor(0xFF, 0x8F, 0x00)},
            {QStringLiteral("glow"), QColor(0xFF, 0x8F, 0x00, 51)},
        };
        const SheetPalette::Resolved out = palette.resolve(sheet);
        QCOMPARE(out.sheet, resolved);
        QCOMPARE(out.unknownNames, unknown);
    }

    // Families the system lacks are left out of a sheet's font-family lists, except a list's
    // last one; generic names and everything else stay as written.
    void installedFamilies_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("kept");
        const auto row = [](const char* name, const char* sheet, const char* kept) {
            QTest::newRow(name) << QString::fromUtf8(sheet) << QString::fromUtf8(kept);
        };
        row("a missing first family", R"(* { font-family: "Gone", "Here"; })",
            R"(* { font-family: "Here"; })");
        row("both installed", R"(* { font-family: "Here", "There"; })",
            R"(* { font-family: "Here", "There"; })");
        row("a missing last family stays", R"(a { font-family: "Here", "Gone" })",
            R"(a { font-family: "Here", "Gone" })");
        row("only missing ones: the last stays", R"(a { font-family: "Gone", 'Lost';})",
            R"(a { font-family: 'Lost';})");
        row("generic names stay", R"(a { color: red; font-family: "Gone", monospace; } b{})",
            R"(a { color: red; font-family: monospace; } b{})");
        row("several declarations",
            R"(a { font-family:"Gone","Here"; font-size: 12px; } b { font-family: "Lost", "There"; })",
            R"(a { font-family:"Here"; font-size: 12px; } b { font-family: "There"; })");
        row("no font-family", "a { color: red; }", "a { color: red; }");
        row("one family", R"(a { font-family: "Gone"; })", R"(a { font-family: "Gone"; })");
    }
    void installedFamilies() {
        QFETCH(QString, sheet);
        QFETCH(QString, kept);
        QStringList asked;
        const QString out = AppTheme::withInstalledFamilies(sheet, [&asked](const QString& family) {
            asked.append(family);
            return family == QLatin1String("Here") || family == QLatin1String("There");
        });
        QCOMPARE(out, kept);
        // Names are asked for without their quotes.
        for (const QString& family : asked)
            QVERIFY2(!family.contains(QLatin1Char('"')), qPrintable(family));
    }

    // The shipped sheet on this system: off Windows its Windows family is gone from the first
    // list and the family the text is drawn with stays.
    void shippedSheetNamesInstalledFamilies() {
        const QString light = AppTheme::lightTheme();
        QVERIFY(light.contains(QStringLiteral("\"Noto Sans CJK SC\"")));
#ifndef Q_OS_WIN
        if (!QFontDatabase::families().contains(QStringLiteral("Microsoft YaHei"),
                                                Qt::CaseInsensitive))
            QVERIFY(!light.contains(QStringLiteral("Microsoft YaHei")));
#else
        QVERIFY(light.contains(QStringLiteral("\"Microsoft YaHei\"")));
#endif
    }

    // Every name the shipped sheets use is in the palette they are read with, so no theme
    // comes out with a name left in it.
    void shippedSheetsNameOnlyKnownColours() {
        for (const bool dark : {false, true}) {
            for (const AppTheme::Part& part : AppTheme::parts(dark)) {
                QFile file(part.resource);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(part.resource));
                const QString source = QString::fromUtf8(file.readAll());
                QVERIFY2(source.contains(QLatin1Char('@')), qPrintable(part.resource));
                QCOMPARE(part.palette.resolve(source).unknownNames, QStringList());
            }
            QVERIFY(!(dark ? AppTheme::darkTheme() : AppTheme::lightTheme())
                         .contains(QLatin1Char('@')));
        }
    }

    // The client takes the theme the system uses at start-up and switches, cross-faded over
    // 200 ms, when the user changes it while the client runs.
    void followsTheSystem_data() {
        QTest::addColumn<bool>("startDark");
        QTest::newRow("dark, then light") << true;
        QTest::newRow("light, then dark") << false;
    }
    void followsTheSystem() {
        QFETCH(bool, startDark);
        auto system = std::make_shared<test::SwitchableSystemTheme>(startDark);
        test::ClientFixture c;
        c.container.overrideWithValue<SystemTheme>(systemThemeProvider, system);
        qApp->setStyleSheet(QString());
        MyApp& app = c.root();
        QVERIFY(test::shell::themeFollowerOf(app));
        QCOMPARE(qApp->styleSheet(), sheet(startDark));
        app.resize(1000, 700);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(!test::shell::themeFollowerOf(app)->crossFade());

        system->set(!startDark);
        QCOMPARE(qApp->styleSheet(), sheet(!startDark));
        QCOMPARE(test::shell::themeFollowerOf(app)->isDark(), !startDark);
        ThemeCrossFade* fade = test::shell::themeFollowerOf(app)->crossFade();
        QVERIFY(fade);
        QVERIFY(fade->isVisible());
        QCOMPARE(fade->geometry(), app.rect());
        QCOMPARE(fade->animation().duration(), ThemeFollower::kFadeMs);
        QVERIFY(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(fade->opacity() > 0.0);
        QPointer<ThemeCrossFade> watched = fade;
        QTRY_VERIFY(watched.isNull());  // faded out and gone

        // The same answer again changes nothing.
        system->set(!startDark);
        QVERIFY(!test::shell::themeFollowerOf(app)->crossFade());
        qApp->setStyleSheet(QString());
    }

    // On Linux the toolkit's report: the application palette's window colour, and its change.
    void toolkitReportFollowsThePalette() {
        const QPalette original = QGuiApplication::palette();
        QtSystemTheme system;
        int heard = 0;
        system.onChanged = [&heard] { ++heard; };
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
        QPalette light = original;
        light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
        QGuiApplication::setPalette(light);
        const int start = heard;
        QVERIFY(!system.prefersDark());
        QGuiApplication::setPalette(dark);
        QCOMPARE(heard, start + 1);
        QVERIFY(system.prefersDark());
        QGuiApplication::setPalette(dark);  // no change, no word
        QCOMPARE(heard, start + 1);
        QGuiApplication::setPalette(light);
        QCOMPARE(heard, start + 2);
        QVERIFY(!system.prefersDark());
        QGuiApplication::setPalette(original);
    }

    void pulse() {
        auto* label = new QLabel(QStringLiteral("★"));
        PulsingIcon icon(label);
        auto* group = test::pulseOf(&icon);
        QCOMPARE(group->loopCount(), -1);
        QCOMPARE(group->duration(), 3000);
        const auto at = [&](int ms) {
            group->setCurrentTime(ms);
            return icon.scale();
        };
        QCOMPARE(at(0), 1.0);
        QVERIFY(qAbs(at(750) - 1.05) < 0.001);  // ease in and out: halfway in time is halfway
        QVERIFY(qAbs(at(1500) - 1.1) < 0.001 || qAbs(at(1499) - 1.1) < 0.001);
        QVERIFY(at(375) < 1.025);  // slow start
        QVERIFY(qAbs(at(2250) - 1.05) < 0.001);
        QVERIFY(label->width() <= icon.width());
    }

    // Animations run only while on screen: a hidden spinner or pulse keeps no timer going (the
    // login button's spinner waits hidden for a sign-in; the window waits hidden in the tray).
    void animationsRestWhileHidden() {
        QWidget window;
        auto* spinner = new Spinner(20, 2, AppColors::text, &window);
        auto* icon = new PulsingIcon(new QLabel(QStringLiteral("★")), &window);
        QSequentialAnimationGroup* pulse = test::pulseOf(icon);
        QVERIFY(!spinner->isTurning());
        QCOMPARE(pulse->state(), QAbstractAnimation::Paused);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(spinner->isTurning());
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);

        spinner->hide();  // the spinner alone
        QVERIFY(!spinner->isTurning());
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
        spinner->show();
        QVERIFY(spinner->isTurning());

        window.hide();  // the whole window, as when it goes to the tray
        QVERIFY(!spinner->isTurning());
        QCOMPARE(pulse->state(), QAbstractAnimation::Paused);
        const int restedAt = pulse->currentTime();
        QTest::qWait(50);
        QCOMPARE(pulse->currentTime(), restedAt);

        window.show();
        QVERIFY(spinner->isTurning());
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
