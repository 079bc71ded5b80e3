// Every visible text and icon on every page, dialog and menu, in the light and the dark theme,
// against what is drawn behind it: the text's resolved colour (or the icon's ink) against the
// dominant colour of the rendered pixels under the widget, at least 4.5:1 for normal text and
// 3:1 for large text (24 px, or 18.66 px bold) and icons. A failing screen lists each text.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>

#include "account/bind.h"
#include "app_constants.h"
#include "auth/auth_provider.h"
#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/captcha_input_field.h"
#include "controls/card_grid_view.h"
#include "controls/error_banner.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "details_parts.h"
#include "dialogs/binding_dialogs.h"
#include "dialogs/close_confirm_dialog.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/customer_service_dialog.h"
#include "dialogs/forgot_password_dialog.h"
#include "dialogs/reset_method_card.h"
#include "dialogs/script_details_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/update_dialog.h"
#include "dialogs/verification_code_dialog.h"
#include "dialogs/version_dialog.h"
#include "infrastructure_providers.h"
#include "pages/cards/script_grid_model.h"
#include "pages/cards/tool_card_context_menu.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/script_list_page.h"
#include "pages/catalog/tool_card.h"
#include "pages/library/my_assist_card.h"
#include "pages/library/my_script_page.h"
#include "pages/sign_in/login_form.h"
#include "pages/sign_in/login_page.h"
#include "pages/sign_in/register_page.h"
#include "platform/system_theme.h"
#include "repositories/script_repository_impl.h"
#include "root/my_app.h"
#include "scripts/my_script.h"
#include "scripts/script_running.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/profile_menu.h"
#include "shell/top_bar.h"
#include "shell/tray_service.h"
#include "shell_parts.h"
#include "sign_in_parts.h"
#include "theme/card_shadow.h"
#include "theme/theme_cross_fade.h"
#include "theme/theme_follower.h"
#include "update/update_notifier.h"
#include "update_parts.h"
#include "verification_parts.h"

using namespace tarnwick;
using namespace tarnwick::test::sign_in;

namespace {

// WCAG's relative luminance and contrast ratio.
double luminance(const QColor& c) {
    // Linearises one sRGB channel given in 0..1: values up to 0.03928 lie on the straight segment,
    // the rest on the 2.4 power curve; e.g. 0x76 (0.4627) gives ((0.4627 + 0.055) / 1.055)^2.4 ≈
    // 0.181.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Green weighs most and blue least; white comes out as 1 and black as 0, so the ratio below
    // runs from 1 up to 1.05 / 0.05 = 21.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    // The lighter luminance always goes on top, so contrast(a, b) equals contrast(b, a); for
    // #949494 (≈ 0.296) on white, 1.05 / 0.346 ≈ 3.03.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// A translucent `ink` as it shows over `under`.
QColor over(const QColor& ink, const QColor& under) {
    // A plain alpha blend, channel by channel, giving an opaque colour. Black at alpha 0.5 over
    // white gives a mid grey near #808080, and a fully opaque ink comes back unchanged.
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + under.redF() * (1 - a)),
                            float(ink.greenF() * a + under.greenF() * (1 - a)),
                            float(ink.blueF() * a + under.blueF() * (1 - a)));
}

// The colour most pixels of `rect` in `image` have: the pixels fall into buckets of nearby
// colours (so a gradient counts as one colour, not as many rare ones), and the answer is the
// commonest exact colour of the fullest bucket.
QColor dominant(const QImage& image, const QRect& rect) {
    // `buckets` counts pixels by their coarse colour key and `exact` counts them by their full
    // colour; both are filled in the same pass.
    QHash<QRgb, int> buckets, exact;
    // Clipping keeps the scan inside the grab. An empty intersection leaves both tables empty, and
    // both searches then return 0, which reads as opaque black.
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Alpha is forced to 0xFF so that every key has the same alpha byte, whatever the
            // image format stores.
            const QRgb p = image.pixel(x, y) | 0xFF000000u;
            // The mask drops the low four bits of each channel, so #FFFFFF and #F3F8FA both land
            // in bucket 0xF0F0F0 and a soft gradient adds to one count.
            ++buckets[p & 0xFFF0F0F0u];
            ++exact[p];
        }
    // A linear scan for the key with the largest count among those `accept` lets through. On a tie
    // the first key met wins, and QHash's iteration order is unspecified.
    const auto fullest = [](const QHash<QRgb, int>& counts, auto accept) {
        QRgb best = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (accept(it.key()) && it.value() > most) {
                most = it.value();
                best = it.key();
            }
        return best;
    };
    // The first pass takes the fullest coarse bucket over every pixel.
    const QRgb bucket = fullest(buckets, [](QRgb) { return true; });
    // The second pass looks only at exact colours inside the winning bucket, so the result is a
    // colour that really occurs, not the bucket's rounded key.
    return QColor::fromRgb(
        fullest(exact, [bucket](QRgb p) { return (p & 0xFFF0F0F0u) == bucket; }));
}

// Whether something lies over the point `at` (in `root`'s coordinates) above `w`: a widget
// drawn after `w` or after one of its ancestors, such as a toast, a dialog's scrim or a menu.
// Shadows and the theme's cross-fade, which only tint, do not count.
bool covered(QWidget* root, QWidget* w, QPoint at) {
    // Climbs from `w` towards `root`. At each level only the siblings after the current branch in
    // the parent's children list are checked, since those are painted above it.
    for (QWidget* branch = w; branch != root && branch->parentWidget();
         branch = branch->parentWidget()) {
        QWidget* parent = branch->parentWidget();
        const QObjectList& order = parent->children();
        for (qsizetype i = order.indexOf(branch) + 1; i < order.size(); ++i) {
            // Plain QObjects among the children are skipped, and so are hidden widgets and
            // separate windows; the windows are checked as roots of their own by
            // shortfallsOnScreen.
            auto* over = qobject_cast<QWidget*>(order[i]);
            if (!over || !over->isVisible() || over->isWindow() ||
                qobject_cast<CardShadow*>(over) || qobject_cast<ThemeCrossFade*>(over))
                continue;
            // A whole rectangle is tested against the one point, so a sibling that overlaps the
            // point counts even where it paints nothing.
            if (QRect(over->mapTo(root, QPoint(0, 0)), over->size()).contains(at)) return true;
        }
        // Stops once the root's own children have been checked; nothing above `root` is looked at.
        if (parent == root) break;
    }
    return false;
}

// The colour most of an icon's opaque pixels have: its ink. None for a picture of many colours
// (the logo, a captcha), which is not a line icon.
std::optional<QColor> ink(const QPixmap& pixmap) {
    // Converted to ARGB32 so that each pixel's alpha can be read directly.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Only pixels at least 230/255 opaque count, so antialiased edges add no extra
            // colours; the key then gets full alpha.
            if (qAlpha(p) >= 230) ++counts[p | 0xFF000000u];
        }
    // An empty or fully transparent pixmap has no ink, and more than four opaque colours mark a
    // picture. A 16×16 fill of #EEEEEE gives one colour, so its ink is #EEEEEE.
    if (counts.isEmpty() || counts.size() > 4) return std::nullopt;
    // Takes the commonest opaque colour; a tie keeps whichever comes first in the hash's order.
    auto best = counts.cbegin();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best.value()) best = it;
    return QColor::fromRgb(best.key());
}

// Shortens a text for a failure line. Tags such as <b> are stripped, whitespace is collapsed, and
// anything past 24 characters is cut and given an ellipsis; e.g. "<b>Hello</b>\n  world" becomes
// "Hello world".
QString excerpt(const QString& text) {
    QString plain = text;
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    plain = plain.simplified();
    return plain.size() > 24 ? plain.left(24) + QStringLiteral("…") : plain;
}

// The texts and icons of `root` (a window, or a pop-up) that fall short, one line each;
// `checked` counts every text and icon looked at.
QStringList shortfalls(QWidget* root, int* checked = nullptr) {
    // One line per failing widget, in the order of `widgets`.
    QStringList out;
    // Root is grabbed once and every widget's backdrop is read from that image, so the sample is
    // what was actually painted, including stylesheets and the parents' backgrounds.
    const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab is in device pixels, so logical rectangles are scaled by this ratio below. At 2.0,
    // a box at (10,10) sized 200×24 samples (20,20) sized 400×48.
    const qreal dpr = root->devicePixelRatioF();
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root is checked as well, followed by its descendants in findChildren order, which sets
    // the order of the output lines.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // Hidden and disabled widgets are not counted. Widgets of another window, such as a pop-up
        // parented here, are left for that window's own pass.
        if (!w->isVisible() || !w->isEnabled() || w->window() != root) continue;
        QString text;
        std::optional<QColor> colour;
        bool icon = false;
        // Only labels, buttons and line edits are inspected; every other widget is skipped at the
        // `else`.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            // A label with no text but with a pixmap is judged as an icon. A label that has text
            // stays on the text path, even if it also has a pixmap.
            if (text.isEmpty() && !label->pixmap().isNull()) {
                colour = ink(label->pixmap());
                icon = true;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            if (text.isEmpty() && !button->icon().isNull()) {
                // Renders the icon at the button's icon size and the window's pixel ratio, so the
                // ink comes from the pixels that would be shown.
                colour = ink(button->icon().pixmap(button->iconSize(), dpr));
                icon = true;
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // What it shows: its text (a password's dots), else its placeholder.
            text = edit->echoMode() == QLineEdit::Normal
                       ? edit->text()
                       : QString(edit->text().size(), QChar(0x25CF));
            // The placeholder counts only while the field is empty, and it brings its own palette
            // colour. Typed text falls through to the foreground colour below.
            if (text.isEmpty() && !edit->placeholderText().isEmpty()) {
                text = edit->placeholderText();
                colour = edit->palette().color(QPalette::PlaceholderText);
            }
        } else {
            // Other widget types take no part and are not counted in `checked`.
            continue;
        }
        // Text that is only whitespace gives nothing to read.
        if (!icon && text.trimmed().isEmpty()) continue;
        // A text with no colour of its own takes the palette's foreground role, which reflects a
        // stylesheet `color:` such as the ones set in checker.
        if (!icon && !colour) colour = w->palette().color(w->foregroundRole());
        // This only skips an icon whose ink is nullopt, such as a picture in many colours; it is
        // not counted.
        if (!colour) continue;
        // Only what shows: inside the window and not covered by another widget.
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.isEmpty()) continue;
        // Moves the box into root coordinates, which is where the grab and covered() both work.
        const QRect inRoot(w->mapTo(root, visible.topLeft()), visible.size());
        const QPoint centre = inRoot.center();
        // The root cannot be covered by itself. Otherwise only the centre point is tested, so a
        // widget that is half under a toast is still checked if its centre is clear.
        if (w != root && covered(root, w, centre)) continue;
        // Scales the logical box to the grab's device pixels.
        const QRect pixels(QPointF(inRoot.topLeft()).toPoint() * dpr,
                           (QSizeF(inRoot.size()) * dpr).toSize());
        // The dominant colour over the whole box is used, so the glyph strokes, which fill only a
        // small share of the box, do not outvote the background.
        const QColor behind = dominant(image, pixels);
        // A translucent text colour is blended over that backdrop first, so it is judged as it
        // appears on screen.
        const QColor seen = over(*colour, behind);
        const QFontInfo font(w->font());
        // pixelSize is a whole number, so 19 is the first size at or above 18.66 px for bold text.
        const bool large = font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.bold());
        // Icons always need 3:1. Texts need 4.5:1 unless they are large; #949494 on white (3.03)
        // fails at 14 px and passes at 24 px.
        const double need = icon || large ? 3.0 : 4.5;
        const double ratio = contrast(seen, behind);
        // The count is taken only after every skip, so it covers just what was actually judged.
        if (checked) ++*checked;
        // The 1e-6 margin stops a ratio that equals its threshold, apart from floating-point
        // rounding, from being reported.
        if (ratio + 1e-6 < need)
            out << QStringLiteral("%1 \"%2\" (%3): %4 on %5 = %6:1, needs %7:1")
                       .arg(w->objectName().isEmpty()
                                ? QString::fromLatin1(w->metaObject()->className())
                                : w->objectName(),
                            icon ? QStringLiteral("icon") : excerpt(text),
                            QString::fromLatin1(w->metaObject()->className()), seen.name(),
                            behind.name(), QString::number(ratio, 'f', 2),
                            QString::number(need, 'f', 1));
    }
    return out;
}

// The shortfalls of the window and every pop-up on screen with it.
QStringList shortfallsOnScreen(QWidget& window, int* checked) {
    // The main window comes first. Then each other visible top-level follows, such as dialogs,
    // menus and toasts shown as windows, each grabbed and sampled against its own background.
    QStringList out = shortfalls(&window, checked);
    // The cross-fade window only tints what is under it, so it has no texts of its own worth
    // judging.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != &window && top->isVisible() && !qobject_cast<ThemeCrossFade*>(top))
            out += shortfalls(top, checked);
    return out;
}

void settle(MyApp& app) {
    // A fixed size gives each screen the same layout on every run.
    app.resize(1000, 700);
    app.show();
    // The wait is a QVERIFY, so a window that never gets exposed fails the current test.
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    // Processes events for a short time, so that queued layout and painting run before anything is
    // grabbed.
    QTest::qWait(120);
}

// Signs in on the service directly and opens the catalog's grid.
ScriptListPage* openCatalog(test::ClientFixture& c, MyApp& app) {
    // Signs in through the fixture rather than the form. Each early nullptr makes the calling
    // opener report failure.
    if (!c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123"))) return nullptr;
    settle(app);
    // `replace` swaps the current route instead of stacking a new one.
    test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
    auto* page = qobject_cast<ScriptListPage*>(test::shell::navigatorOf(app)->currentWidget());
    if (!page) return nullptr;
    // Waits until the page shows its grid rather than another view, so that the cards are there to
    // be judged.
    if (!QTest::qWaitFor([page] { return test::shownViewOf(page) == ScriptListPage::View::Grid; },
                         test::kClientWaitMs))
        return nullptr;
    QTest::qWait(100);
    return page;
}

// Three assistants in the library, the first one running, the last downloading.
MyScriptPage* openLibrary(test::ClientFixture& c, MyApp& app) {
    // Goes through the catalog first, which signs the user in as well.
    if (!openCatalog(c, app)) return nullptr;
    test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
    auto* page = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
    // Reads the user id from the auth state, which the sign-in above has filled.
    const QString userId = c.container.read(authProvider)->state().user->id;
    // Adds the three scripts by id through the repository; any failure aborts the opener.
    for (const char* id : {"1001", "1002", "1003"})
        if (!test::await(c.graph.scriptRepository->addToMyScripts(userId, QString::fromLatin1(id)))
                 .isSuccess())
            return nullptr;
    const auto library = c.container.read(myScriptProvider);
    // Reloads the library provider, so that the page's model picks up the additions; the opener
    // then waits for exactly three rows.
    test::await(library->loadData());
    if (!QTest::qWaitFor([page] { return test::modelOf(page)->rowCount() == 3; },
                         test::kClientWaitMs))
        return nullptr;
    // Starts the first row's script, which gives the library a running card.
    test::await(library->startScript(test::modelOf(page)->script(0).id));
    // The third card, at index 2. The static_cast relies on this grid holding MyAssistCard cards.
    auto* last = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(2));
    // 45 of 100 bytes is bound directly onto the card, so it is drawn mid-download at 45%.
    DownloadProgress downloading;
    downloading.scriptId = last->assistant().id;
    downloading.currentBytes = 45;
    downloading.totalBytes = 100;
    downloading.isDownloading = true;
    last->bind(last->assistant(), downloading);
    QTest::qWait(100);
    return page;
}

template <typename Dialog>
Dialog* waitFor(MyApp& app) {
    // The lambda stores what it finds, so when the poll succeeds `dialog` already points at the
    // first descendant of `app` with type Dialog.
    Dialog* dialog = nullptr;
    if (!QTest::qWaitFor([&] { return (dialog = app.findChild<Dialog*>()) != nullptr; },
                         test::kClientWaitMs))
        return nullptr;
    // Gives the dialog a moment to lay out and paint before it is grabbed.
    QTest::qWait(100);
    return dialog;
}

devservice::Options newerClient() {
    // Sets a latest version and code above the "1.0.0" and "1" given to AppConstants in
    // initTestCase. The update screens that use these options only settle and then wait for
    // UpdateDialog.
    devservice::Options o = test::ClientFixture::defaultOptions();
    o.latestVersion = QStringLiteral("1.1.0");
    o.latestCode = 2;
    return o;
}

devservice::Options chatLink() {
    // Gives the customer-service dialog a link to follow, so that "external link" reaches its
    // confirmation.
    devservice::Options o = test::ClientFixture::defaultOptions();
    o.config[QStringLiteral("system.customer_service.url")] =
        QStringLiteral("chatapp://message/?uin=10001&Site=kefu&Menu=yes");
    return o;
}

// Puts a screen on: true once it shows. `c` (on the screen's service options) and `app` are
// fresh for each screen.
using Opener = std::function<bool(test::ClientFixture& c, MyApp& app)>;
// One row of everyScreen: a label for the row's name, how to reach the screen, the service options
// it needs, and whether it needs a tray icon.
struct Screen {
    const char* name;
    Opener open;
    // A function, not a value, so every row builds its own fresh options when the fixture is made.
    devservice::Options (*options)() = test::ClientFixture::defaultOptions;
    bool tray = false;  // with a notification-area icon, so closing asks
};

const QList<Screen>& allScreens() {
    // Built once, on first use. everyScreen_data and everyScreen both index into it, so its order
    // ties each data row to its opener.
    static const QList<Screen> list{
        {"login",
         [](test::ClientFixture&, MyApp& app) {
             // Without signing in, the app starts on the login page; the screen counts only if
             // that page is current.
             settle(app);
             return qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()) !=
                    nullptr;
         }},
        {"login error",
         [](test::ClientFixture&, MyApp& app) {
             settle(app);
             LoginForm* form = loginForm(
                 qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()));
             // Submits credentials and counts the screen only once the form's error banner is
             // visible.
             test::type(usernameField(form), QStringLiteral("nobody01"));
             test::type(passwordField(form), QStringLiteral("secret1"));
             QTest::mouseClick(loginButton(form), Qt::LeftButton);
             return QTest::qWaitFor([form] { return errorBanner(form)->isVisible(); },
                                    test::kClientWaitMs);
         }},
        {"register",
         [](test::ClientFixture&, MyApp& app) {
             settle(app);
             // A push, so the register page goes on top of the login page.
             test::shell::navigatorOf(app)->push(QStringLiteral("/register"));
             auto* page =
                 qobject_cast<RegisterPage*>(test::shell::navigatorOf(app)->currentWidget());
             test::type(usernameField(registerForm(page)), QStringLiteral("player_01"));
             test::type(passwordField(registerForm(page)), QStringLiteral("abc12345"));
             // A confirmation one character shorter than the password; the opener returns true
             // without checking anything further.
             test::type(confirmField(registerForm(page)), QStringLiteral("abc1234"));
             QTest::qWait(100);
             return true;
         }},
        {"reset password",
         [](test::ClientFixture&, MyApp& app) {
             settle(app);
             auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
             // The form's forgot link opens ForgotPasswordDialog, which waitFor then finds under
             // `app`.
             QTest::mouseClick(forgotLink(loginForm(login)), Qt::LeftButton);
             return waitFor<ForgotPasswordDialog>(app) != nullptr;
         }},
        {"reset by phone",
         [](test::ClientFixture&, MyApp& app) {
             settle(app);
             auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
             QTest::mouseClick(forgotLink(loginForm(login)), Qt::LeftButton);
             auto* reset = waitFor<ForgotPasswordDialog>(app);
             if (!reset) return false;
             // Chooses one reset method card by its title text.
             QTest::mouseClick(test::find<ResetMethodCard>(reset, QStringLiteral("通过手机号找回")),
                               Qt::LeftButton);
             return QTest::qWaitFor(
                 [reset] {
                     // The screen counts once the captcha box shows its image state.
                     return test::captchaBoxShows(test::find<CaptchaInputField>(reset)) ==
                            QStringLiteral("image");
                 },
                 test::kClientWaitMs);
         }},
        {"catalog",
         [](test::ClientFixture& c, MyApp& app) { return openCatalog(c, app) != nullptr; }},
        {"catalog context menu",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             // The second card in the grid.
             auto* card = static_cast<ToolCard*>(test::gridOf(page)->cardFor(1));
             // The event carries both the card-local and the global position of the card
             // rectangle's centre.
             QContextMenuEvent press(QContextMenuEvent::Mouse, card->cardRect().center(),
                                     card->mapToGlobal(card->cardRect().center()));
             // sendEvent delivers synchronously, so the card handles the event before the wait
             // starts.
             QApplication::sendEvent(card, &press);
             // A non-null current() means the context menu is open.
             const bool open = QTest::qWaitFor([] { return ToolCardContextMenu::current(); },
                                               test::kClientWaitMs);
             QTest::qWait(100);
             return open;
         }},
        {"catalog tag menu",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             QTest::mouseClick(test::tagDropDownOf(test::filterBarOf(page)), Qt::LeftButton);
             QTest::qWait(100);
             // The screen counts only if the tag drop-down reports itself shown.
             return test::dropDownShown(test::tagDropDownOf(test::filterBarOf(page)));
         }},
        {"catalog empty",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             // A search that is expected to match nothing, so the page switches to its Empty view.
             test::searchFieldOf(test::filterBarOf(page))->setText(QStringLiteral("找不到的辅助"));
             QTest::qWait(100);
             return test::shownViewOf(page) == ScriptListPage::View::Empty;
         }},
        {"catalog error",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             // Scripts a 503 with a JSON error body for GET of the list endpoint, so the next
             // refresh fails and the Error view shows.
             devservice::ScriptedAnswer down;
             down.status = 503;
             down.body = R"({"code":5000,"message":"服务不可用"})";
             down.contentType = "application/json";
             c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"), down);
             QTest::mouseClick(test::refreshButtonOf(test::filterBarOf(page)), Qt::LeftButton);
             const bool shown = QTest::qWaitFor(
                 [page] { return test::shownViewOf(page) == ScriptListPage::View::Error; },
                 test::kClientWaitMs);
             QTest::qWait(100);
             return shown;
         }},
        {"toast",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             // A success toast over the catalog, parented to the app.
             ToastHelper::showSuccess(&app, QStringLiteral("已添加到我的辅助"));
             QTest::qWait(50);
             // current() is non-null while a toast is up.
             return ToastHelper::current() != nullptr;
         }},
        {"error toast",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             ToastHelper::showError(&app, QStringLiteral("网络连接失败"));
             QTest::qWait(50);
             return ToastHelper::current() != nullptr;
         }},
        {"customer service",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             test::shell::topBarButton(page, QStringLiteral("客服"))->click();
             auto* dialog = waitFor<CustomerServiceDialog>(app);
             // Counts only once the dialog has stopped waiting, so its final content is what gets
             // judged.
             return dialog &&
                    QTest::qWaitFor([dialog] { return !dialog->isWaiting(); }, test::kClientWaitMs);
         }},
        {"external link",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             test::shell::topBarButton(page, QStringLiteral("客服"))->click();
             auto* dialog = waitFor<CustomerServiceDialog>(app);
             if (!dialog ||
                 !QTest::qWaitFor([dialog] { return !dialog->isWaiting(); }, test::kClientWaitMs))
                 return false;
             // The dialog's button is found by its text; clicking it leads to a ConfirmDialog
             // under the `chatLink` options.
             test::find<QPushButton>(dialog, QStringLiteral("联系在线客服"))->click();
             return waitFor<ConfirmDialog>(app) != nullptr;
         },
         chatLink},
        {"assistant details",
         [](test::ClientFixture& c, MyApp& app) {
             MyScriptPage* page = openLibrary(c, app);
             if (!page) return false;
             // startDetached runs the task without awaiting it, and the dialog is then found
             // through waitFor.
             startDetached(
                 showScriptDetailsDialog(&app, c.container, test::modelOf(page)->script(0)),
                 QString());
             auto* dialog = waitFor<ScriptDetailsDialog>(app);
             return dialog &&
                    QTest::qWaitFor(
                        [dialog] {
                            // Waits until the author fact no longer shows the text it has while it
                            // is being fetched.
                            return test::details::factValue(dialog, QStringLiteral("作者")) !=
                                   QStringLiteral("正在获取…");
                        },
                        test::kClientWaitMs);
         }},
        {"library change prompt",
         [](test::ClientFixture& c, MyApp& app) {
             MyScriptPage* page = openLibrary(c, app);
             if (!page) return false;
             auto* card = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(1));
             // Binds card 1 with only the last argument, a message; that puts the card in its
             // changePrompt state, which the opener checks.
             card->bind(card->assistant(), std::nullopt, std::nullopt, std::nullopt,
                        QStringLiteral("下载来源已变化：此前从 127.0.0.1 下载，现在来自 "
                                       "mirror.example.com。是否继续运行？"));
             QTest::qWait(100);
             return card->state() == MyAssistCard::State::changePrompt;
         }},
        {"profile menu",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             QTest::mouseClick(test::shell::topBarButton(page, QStringLiteral("个人中心")),
                               Qt::LeftButton);
             QTest::qWait(150);
             // The screen counts only if the profile menu reports itself open.
             return test::shell::profileMenuOf(page)->isOpen();
         }},
        {"profile page",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             // Switches to the profile route and returns true without checking which page is
             // showing.
             test::shell::navigatorOf(app)->replace(QStringLiteral("/profile"));
             QTest::qWait(150);
             return true;
         }},
        {"bind phone",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             startDetached(
                 [](QWidget* w, ProviderContainer& pc) -> QCoro::Task<> {
                     co_await showBindDialog(w, pc, ContactKind::phone);
                 }(&app, c.container),
                 QString());
             auto* bind = waitFor<VerificationCodeDialog>(app);
             return bind &&
                    QTest::qWaitFor(
                        [bind] {
                            // Counts once the bind dialog's captcha shows an image.
                            return test::captchaBoxShows(test::verification::captchaField(bind)) ==
                                   QStringLiteral("image");
                        },
                        test::kClientWaitMs);
         }},
        {"logout confirm",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             // The same pattern: the confirmation coroutine runs detached, and the dialog is found
             // by type.
             startDetached([](QWidget* w) -> QCoro::Task<> { co_await confirmLogout(w); }(&app),
                           QString());
             return waitFor<ConfirmDialog>(app) != nullptr;
         }},
        {"library empty",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             // No scripts were added on this path, so the library is expected to show its Empty
             // view.
             test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
             auto* page =
                 qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
             const bool empty = QTest::qWaitFor(
                 [page] { return test::shownViewOf(page) == MyScriptPage::View::Empty; },
                 test::kClientWaitMs);
             QTest::qWait(100);
             return empty;
         }},
        {"library running",
         [](test::ClientFixture& c, MyApp& app) { return openLibrary(c, app) != nullptr; }},
        {"overlay paused",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openLibrary(c, app)) return false;
             // Pauses the script started by openLibrary and then goes to the catalog, so the
             // catalog is judged while a script is paused.
             test::await(c.container.read(scriptRunningProvider)->pauseScript());
             test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
             QTest::qWait(150);
             return true;
         }},
        {"delete confirm",
         [](test::ClientFixture& c, MyApp& app) {
             MyScriptPage* page = openLibrary(c, app);
             if (!page) return false;
             // The Delete key on the started card, the one whose file is on disk.
             auto* card = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(0));
             // Waits until the card is in its ready state before pressing Delete.
             if (!QTest::qWaitFor([card] { return card->state() == MyAssistCard::State::ready; },
                                  test::kClientWaitMs))
                 return false;
             card->setFocus();
             QTest::keyClick(card, Qt::Key_Delete);
             return waitFor<ConfirmDialog>(app) != nullptr;
         }},
        {"close confirm",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             // The tray service must be initialised, or closing would not ask; this row's `tray`
             // flag gives the fixture a fake tray icon.
             if (!page || !QTest::qWaitFor([] { return TrayService::instance().isInitialized(); },
                                           test::kClientWaitMs))
                 return false;
             // The window's own close button, found by its label.
             test::shell::windowButton(page, QStringLiteral("关闭"))->click();
             return waitFor<CloseConfirmDialog>(app) != nullptr;
         },
         test::ClientFixture::defaultOptions, true},
        {"settings",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             test::shell::topBarButton(page, QStringLiteral("设置"))->click();
             return waitFor<SettingsDialog>(app) != nullptr;
         }},
        {"version",
         [](test::ClientFixture& c, MyApp& app) {
             ScriptListPage* page = openCatalog(c, app);
             if (!page) return false;
             test::shell::topBarButton(page, QStringLiteral("设置"))->click();
             auto* settings = waitFor<SettingsDialog>(app);
             if (!settings) return false;
             // The settings dialog's button is found by its text and opens VersionDialog.
             QTest::mouseClick(test::find<QPushButton>(settings, QStringLiteral("版本信息")),
                               Qt::LeftButton);
             return waitFor<VersionDialog>(app) != nullptr;
         }},
        {"update forced",
         [](test::ClientFixture& c, MyApp& app) {
             if (!openCatalog(c, app)) return false;
             // A forced update is built by hand rather than fetched; 52428800 bytes is 50 × 1024 ×
             // 1024.
             ClientVersionCheckResponse forced;
             forced.hasUpdate = true;
             forced.forceUpdate = true;
             forced.latestVersion = QStringLiteral("2.0.0");
             forced.fileSize = 52428800;
             forced.publishDate = QStringLiteral("2026-12-10");
             forced.releaseNotes = QStringLiteral("此版本修复了安全问题，必须更新后才能继续使用。");
             forced.downloadUrl = QStringLiteral("http://127.0.0.1:9/setup.exe");
             (new UpdateDialog(&app, c.container, forced))->open();
             // Gives the dialog, which open() shows window-modal, time to appear; the opener
             // returns true without checking it.
             QTest::qWait(100);
             return true;
         }},
        {"update offered",
         [](test::ClientFixture&, MyApp& app) {
             settle(app);
             // With the `newerClient` options, the client shows UpdateDialog by itself after
             // start-up.
             return waitFor<UpdateDialog>(app) != nullptr;
         },
         newerClient},
        {"update downloading",
         [](test::ClientFixture& c, MyApp& app) {
             settle(app);
             auto* dialog = waitFor<UpdateDialog>(app);
             if (!dialog) return false;
             // Has the fixture serve the installer slowly, so the download is still running when
             // it is checked.
             test::serveInstallerSlowly(c, 20);
             const auto notifier = c.container.read(updateNotifierProvider);
             // The primary button starts the download; the screen counts once the notifier reports
             // progress above 10%.
             QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
             return QTest::qWaitFor([&] { return notifier->state().downloadProgress > 0.1; },
                                    test::kClientWaitMs);
         },
         newerClient},
        // Checked the moment the installer starts: the spinner's line shows until the client
        // ends.
        {"update installing",
         [](test::ClientFixture&, MyApp& app) {
             settle(app);
             auto* dialog = waitFor<UpdateDialog>(app);
             if (!dialog) return false;
             // Here the installer is served at normal speed, and the wait ends as soon as the
             // installing state shows.
             QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
             return QTest::qWaitFor([dialog] { return test::update::isInstallingShown(dialog); },
                                    test::kClientWaitMs);
         },
         newerClient},
    };
    return list;
}

}  // namespace

class TestContrast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all slots: sets the app's version constants, then checks the formula on two
    // known pairs.
    void initTestCase() {
        AppConstants::initialize(QStringLiteral("1.0.0"), QStringLiteral("1"));
        // White on black is the largest possible ratio, 21:1. #767676 on white is ≈ 4.54, just
        // above the 4.5 threshold.
        QVERIFY(std::abs(contrast(Qt::white, Qt::black) - 21.0) < 1e-9);
        QVERIFY(std::abs(contrast(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    // The checker itself: grey on white is found at normal size and passes as large text; a
    // text under a sibling drawn over it is not looked at; a one-colour icon counts.
    void checker() {
        QWidget window;
        window.resize(300, 200);
        // A white window, so every expected ratio below is computed against #ffffff.
        window.setStyleSheet(QStringLiteral("background: #ffffff;"));
        auto* faint = new QLabel(QStringLiteral("浅灰的字"), &window);
        faint->setObjectName(QStringLiteral("faint"));
        // 3.03:1 at 14 px, below the 4.5 required for normal text.
        faint->setStyleSheet(QStringLiteral("color: #949494; font-size: 14px;"));
        faint->setGeometry(10, 10, 200, 24);
        auto* large = new QLabel(QStringLiteral("大字"), &window);
        large->setObjectName(QStringLiteral("large"));
        // The same grey at 24 px is large, so its 3.03 clears the required 3.0.
        large->setStyleSheet(QStringLiteral("color: #949494; font-size: 24px;"));
        large->setGeometry(10, 40, 200, 40);
        auto* hidden = new QLabel(QStringLiteral("盖住的字"), &window);
        hidden->setObjectName(QStringLiteral("hidden"));
        // Nearly white, so it would fail if it were looked at.
        hidden->setStyleSheet(QStringLiteral("color: #fefefe;"));
        hidden->setGeometry(10, 90, 200, 24);
        // Created after `hidden`, so it comes later among the window's children and covers the
        // label's centre.
        auto* cover = new QFrame(&window);
        cover->setGeometry(0, 85, 300, 40);
        auto* icon = new QLabel(&window);
        icon->setObjectName(QStringLiteral("pale"));
        QPixmap pale(16, 16);
        // A single-colour pixmap: its ink is #EEEEEE, about 1.16:1 on white, well under 3:1.
        pale.fill(QColor(0xEE, 0xEE, 0xEE));
        icon->setPixmap(pale);
        icon->setGeometry(10, 140, 16, 16);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int checked = 0;
        const QStringList found = shortfalls(&window, &checked);
        // Three widgets are judged: faint, large and the icon. The window and the frame are
        // neither labels, buttons nor edits, and `hidden` is not counted.
        QCOMPARE(checked, 3);
        // Two fall short: faint and the icon. They are listed in the window's child order, which
        // here follows creation.
        QCOMPARE(found.size(), 2);
        QVERIFY2(found[0].startsWith(QStringLiteral("faint \"浅灰的字\"")), qPrintable(found[0]));
        QVERIFY2(found[0].contains(QStringLiteral("#949494 on #ffffff = 3.03:1, needs 4.5:1")),
                 qPrintable(found[0]));
        QVERIFY2(found[1].startsWith(QStringLiteral("pale \"icon\"")), qPrintable(found[1]));
    }

    // Each screen in each theme; the theme comes from the system's setting as at start-up.
    void everyScreen_data() {
        // Each row names a screen by its index into allScreens and gives the theme it runs in.
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true})
            for (int i = 0; i < allScreens().size(); ++i)
                QTest::addRow("%s, %s", dark ? "dark" : "light", allScreens()[i].name) << i << dark;
    }
    void everyScreen() {
        QFETCH(int, index);
        QFETCH(bool, dark);
        const Screen& shown = allScreens()[index];
        // A fresh fixture for each row, built with that row's options.
        test::ClientFixture c(shown.options());
        // The system theme is overridden before `c.root` builds the app, so the follower starts in
        // the row's theme, as the comparison below confirms.
        c.container.overrideWithValue<SystemTheme>(
            systemThemeProvider, std::make_shared<test::SwitchableSystemTheme>(dark));
        // Only rows marked `tray` get a tray icon.
        MyApp& app = c.root(shown.tray ? std::make_shared<test::FakeTrayIcon>() : nullptr);
        QCOMPARE(test::shell::themeFollowerOf(app)->isDark(), dark);
        // The opener must report that its screen shows.
        QVERIFY(shown.open(c, app));
        int checked = 0;
        QStringList found;
        // A screen just opened may still be laying out what it shows (content shown a turn
        // later, a busy machine): it is looked at again until its texts are there.
        const bool settled = QTest::qWaitFor(
            [&] {
                // Each attempt starts from zero and replaces `found`, so only the last pass is
                // reported.
                checked = 0;
                found = shortfallsOnScreen(app, &checked);
                // At least five texts and icons must be judged before the screen counts as laid
                // out.
                return checked >= 5;
            },
            test::kClientWaitMs);
        qInfo().noquote() << "checked" << checked << "texts and icons";
        // The failure message gives how many were judged.
        QVERIFY2(settled, qPrintable(QString::number(checked)));
        // Nothing left running into the next screen: pop-ups closed, a download stopped.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &app && top->isVisible()) top->close();
        // The context menu is closed on its own, and the test waits until it has really gone.
        if (ToolCardContextMenu::current()) ToolCardContextMenu::current()->close();
        QVERIFY(
            QTest::qWaitFor([] { return !ToolCardContextMenu::current(); }, test::kClientWaitMs));
        // Called for every row, so a slow installer download from the update screens does not run
        // into the next row.
        c.container.read(updateNotifierProvider)->cancelDownload();
        // Reported last, after the clean-up above has run.
        report(found);
    }

    // The theme switched while the client runs: the catalog and the library in their new
    // colours, nothing left in the old ones.
    void switchedWhileRunning_data() {
        QTest::addColumn<bool>("toDark");
        QTest::newRow("light to dark") << true;
        QTest::newRow("dark to light") << false;
    }
    void switchedWhileRunning() {
        QFETCH(bool, toDark);
        // Starts in the opposite theme, then switches once the library is up.
        auto system = std::make_shared<test::SwitchableSystemTheme>(!toDark);
        test::ClientFixture c;
        c.container.overrideWithValue<SystemTheme>(systemThemeProvider, system);
        MyApp& app = c.root();
        QVERIFY(openLibrary(c, app));
        system->set(toDark);
        // Waits until the cross-fade has ended, so that no grab catches colours halfway between
        // the themes.
        QTRY_VERIFY(!test::shell::themeFollowerOf(app)->crossFade());
        QTest::qWait(50);
        int checked = 0;
        // The library first, then the catalog; `checked` and `found` add up over both pages.
        QStringList found = shortfallsOnScreen(app, &checked);
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        QTest::qWait(150);
        found += shortfallsOnScreen(app, &checked);
        // At least 40 texts and icons must be judged across the two pages.
        QVERIFY2(checked >= 40, qPrintable(QString::number(checked)));
        report(found);
    }

private:
    // Each shortfall on a line of its own (a failure message is cut short), then the verdict.
    static void report(const QStringList& found) {
        // Logs each shortfall as its own line before the verdict.
        for (const QString& line : found) qInfo().noquote() << "contrast:" << line;
        // The verdict gives only the count; the details are the lines logged above.
        QVERIFY2(
            found.isEmpty(),
            qPrintable(
                QStringLiteral("%1 texts and icons fall short, listed above").arg(found.size())));
    }
};

// Supplies main, which creates the QApplication the widgets need and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
