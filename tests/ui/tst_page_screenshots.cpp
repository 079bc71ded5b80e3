// Pictures for review and for the README, written next to the build: the sign-in pages and the
// main frame at 1000 × 700 (the login page also at 900), the shared controls and the icon set,
// each in the light theme and again in the dark one ("…_dark.png"). Run on their own with
// `ctest -L screenshots`.

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>

#include "account/account_code_flow.h"
#include "account/bind.h"
#include "app_constants.h"
#include "auth/auth_provider.h"
#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/action_button.h"
#include "controls/app_drop_down.h"
#include "controls/app_text_field.h"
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
#include "dialogs/diagnostics_dialog.h"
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
#include "pages/profile/profile_page.h"
#include "pages/sign_in/auth_scaffold.h"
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
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"
#include "theme/theme_follower.h"
#include "update/update_notifier.h"
#include "update_parts.h"
#include "verification_parts.h"

using namespace tarnwick;
using namespace tarnwick::test::sign_in;

namespace {
// The theme of the pictures being taken: the system's setting as the fixtures report it.
bool g_dark = false;

// Next to the build, or where TARNWICK_SCREENSHOT_DIR says (a run at another scale factor);
// a dark picture's name ends in "_dark".
QString shot(const char* name) {
    // The environment variable takes precedence over the folder compiled into the test. For
    // example, shot("login_wide") in the dark run gives "<folder>/login_wide_dark.png".
    const QString folder =
        qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR", QStringLiteral(TARNWICK_SCREENSHOT_DIR));
    return folder + QLatin1Char('/') + QLatin1String(name) +
           (g_dark ? QStringLiteral("_dark.png") : QStringLiteral(".png"));
}

// The client around a system set to the theme of the pictures.
struct Fixture : test::ClientFixture {
    // The switchable system theme replaces the provider's value before the app is built from this
    // container, so the app starts in the theme named by g_dark.
    explicit Fixture(devservice::Options options = defaultOptions())
        : test::ClientFixture(std::move(options)) {
        container.overrideWithValue<SystemTheme>(
            systemThemeProvider, std::make_shared<test::SwitchableSystemTheme>(g_dark));
    }
};

// Resizes, shows and waits for the window to be exposed, then waits 200 ms more so layout and
// animations finish before any grab.
void settle(MyApp& app, QSize size) {
    app.resize(size);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTest::qWait(200);
}

// Signs in on the service directly and opens the catalog.
ScriptListPage* openCatalog(Fixture& c, MyApp& app, QSize size) {
    // Signs in through the fixture before the window shows, so replacing the route with "/scripts"
    // lands in the signed-in frame. A failed sign-in returns nullptr, which the caller's QVERIFY
    // catches.
    if (!c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123"))) return nullptr;
    settle(app, size);
    test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
    // After the replace, the current widget must be the catalog page itself, otherwise the cast
    // yields nullptr.
    auto* page = qobject_cast<ScriptListPage*>(test::shell::navigatorOf(app)->currentWidget());
    if (!page) return nullptr;
    // Waits up to kClientWaitMs for the grid view, which shows that the catalog loaded. A timeout
    // also returns nullptr.
    if (!QTest::qWaitFor([page] { return test::shownViewOf(page) == ScriptListPage::View::Grid; },
                         test::kClientWaitMs))
        return nullptr;
    // A further 150 ms lets the cards finish drawing before the caller grabs.
    QTest::qWait(150);
    return page;
}

// The window with the open pop-up drawn where it stands.
QImage withPopup(QWidget& window, QWidget* popup) {
    // Grabbing the window doesn't draw a separate top-level pop-up. The pop-up is grabbed on its
    // own and painted at its global position minus the window's global origin, which is its place
    // in window coordinates.
    QImage image = window.grab().toImage();
    QPainter painter(&image);
    painter.drawPixmap(popup->pos() - window.mapToGlobal(QPoint(0, 0)), popup->grab());
    return image;
}

}  // namespace

class TestPageScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Global data makes every test function run twice, once per row, and init reads the row.
    void initTestCase_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The version constants are set once for the whole run, before any fixture builds an app.
    void initTestCase() { AppConstants::initialize(QStringLiteral("1.0.0"), QStringLiteral("1")); }
    // Before each test function, the row's theme is stored in g_dark for Fixture and shot, and is
    // applied to the application.
    void init() {
        QFETCH_GLOBAL(bool, dark);
        g_dark = dark;
        AppTheme::apply(*qApp, dark);
    }

    void loginWideAndNarrow() {
        Fixture c;
        MyApp& app = c.root();
        settle(app, QSize(1000, 700));
        auto* page = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
        // At 1000 pixels the scaffold uses its wide layout. After the resize to 900 and a 200 ms
        // wait for it to take effect, it uses the narrow one.
        QVERIFY(scaffoldOf(page)->isWide());
        QVERIFY(app.grab().save(shot("login_wide")));
        app.resize(900, 700);
        QTest::qWait(200);
        QVERIFY(!scaffoldOf(page)->isWide());
        QVERIFY(app.grab().save(shot("login_narrow_900")));
    }

    void loginWithErrorBanner() {
        Fixture c;
        MyApp& app = c.root();
        settle(app, QSize(1000, 700));
        LoginForm* form =
            loginForm(qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()));
        // These credentials are refused, so the form shows its error banner.
        test::type(usernameField(form), QStringLiteral("nobody01"));
        test::type(passwordField(form), QStringLiteral("secret1"));
        QTest::mouseClick(loginButton(form), Qt::LeftButton);
        QTRY_VERIFY(errorBanner(form)->isVisible());
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("login_error")));
    }

    // A message of a few hundred characters: three lines and "…", the button where it was.
    void loginWithLongMessage() {
        // The same long refusal is drawn at two widths, each in a fresh fixture, so neither the
        // scripted answer nor the app state carries over.
        for (const QSize size : {QSize(800, 700), QSize(1000, 700)}) {
            Fixture c;
            devservice::ScriptedAnswer refused;
            // A sentence repeated 18 times goes into the "message" field of a JSON error body. The
            // service returns this body for the login POST.
            refused.body =
                QStringLiteral(R"({"code":9001,"message":"%1"})")
                    .arg(
                        QStringLiteral("服务器暂时无法处理您的登录请求，请稍后再试。").repeated(18))
                    .toUtf8();
            c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"),
                                refused);
            MyApp& app = c.root();
            settle(app, size);
            LoginForm* form =
                loginForm(qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()));
            test::type(usernameField(form), QStringLiteral("player01"));
            test::type(passwordField(form), QStringLiteral("secret1"));
            QTest::mouseClick(loginButton(form), Qt::LeftButton);
            QTRY_VERIFY(errorBanner(form)->isVisible());
            QTest::qWait(150);
            // The width becomes part of the picture's name, for example "login_long_message_800".
            const QByteArray name = "login_long_message_" + QByteArray::number(size.width());
            QVERIFY(app.grab().save(shot(name.constData())));
        }
    }

    void registrationWithMismatchAndStrength() {
        Fixture c;
        MyApp& app = c.root();
        settle(app, QSize(1000, 700));
        // push keeps the login page under the registration page.
        test::shell::navigatorOf(app)->push(QStringLiteral("/register"));
        auto* page = qobject_cast<RegisterPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTest::qWait(100);
        test::type(usernameField(registerForm(page)), QStringLiteral("player_01"));
        // The confirmation differs from the password by its last character, so the picture shows
        // the mismatch next to the strength of "abc12345".
        test::type(passwordField(registerForm(page)), QStringLiteral("abc12345"));
        test::type(confirmField(registerForm(page)), QStringLiteral("abc1234"));
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("register")));
    }

    void mainShellWithCustomerService() {
        Fixture c;
        MyApp& app = c.root();
        settle(app, QSize(1000, 700));
        // Here the route is replaced without signing in first, and the test requires the current
        // widget to be the main shell.
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        QTest::qWait(100);
        auto* shell = qobject_cast<MainShell*>(test::shell::navigatorOf(app)->currentWidget());
        QVERIFY(shell);
        QVERIFY(app.grab().save(shot("main_shell")));
        test::shell::topBarButton(shell, QStringLiteral("客服"))->click();
        CustomerServiceDialog* dialog = nullptr;
        // The assignment inside QTRY_VERIFY keeps looking until the dialog exists and keeps the
        // pointer. The next wait lasts until the dialog stops waiting.
        QTRY_VERIFY((dialog = app.findChild<CustomerServiceDialog*>()) != nullptr);
        QTRY_VERIFY(!dialog->isWaiting());
        QTest::qWait(100);
        // The dialog is drawn inside the window, over its scrim.
        QVERIFY(app.grab().save(shot("main_shell_customer_service")));
    }

    void catalog() {
        Fixture c;
        MyApp& app = c.root();
        ScriptListPage* page = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(page);
        QVERIFY(app.grab().save(shot("catalog_1000")));
        // At 1600 × 1000 the grid lays out four columns.
        app.resize(1600, 1000);
        QTest::qWait(200);
        QCOMPARE(test::gridOf(page)->gridDelegate().crossAxisCount, 4);
        QVERIFY(app.grab().save(shot("catalog_1600")));
        // Back at the default size, so the card geometry used for hovering matches the 1000-pixel
        // layout.
        app.resize(1000, 700);
        QTest::qWait(150);

        // A hovered card, then the context menu over it.
        auto* card = static_cast<ToolCard*>(test::gridOf(page)->cardFor(1));
        QTest::mouseMove(card, card->cardRect().center());
        QTRY_VERIFY(card->isHovered());
        QVERIFY(app.grab().save(shot("catalog_hovered")));
        // A synthetic mouse context-menu event at the card's centre, with local and global
        // positions, opens the card's menu. The menu can then be reached through
        // ToolCardContextMenu::current().
        QContextMenuEvent press(QContextMenuEvent::Mouse, card->cardRect().center(),
                                card->mapToGlobal(card->cardRect().center()));
        QApplication::sendEvent(card, &press);
        QTRY_VERIFY(ToolCardContextMenu::current());
        QTest::qWait(100);
        // The menu is a window of its own, so withPopup paints it into the picture.
        QVERIFY(withPopup(app, ToolCardContextMenu::current()).save(shot("catalog_context_menu")));
        ToolCardContextMenu::current()->close();
        // Waiting until current() is empty ensures the menu is gone before the search step.
        QTRY_VERIFY(!ToolCardContextMenu::current());

        // A search that finds nothing.
        test::searchFieldOf(test::filterBarOf(page))->setText(QStringLiteral("找不到的辅助"));
        QTest::qWait(100);
        QCOMPARE(test::shownViewOf(page), ScriptListPage::View::Empty);
        QVERIFY(app.grab().save(shot("catalog_empty")));
        test::searchFieldOf(test::filterBarOf(page))->clearText();

        // The service gone: the error view.
        devservice::ScriptedAnswer down;
        // A 503 with a JSON error body is scripted for the catalog GET. The refresh button
        // requests the list again, and the page switches to its Error view.
        down.status = 503;
        down.body = R"({"code":5000,"message":"服务不可用"})";
        down.contentType = "application/json";
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"), down);
        QTest::mouseClick(test::refreshButtonOf(test::filterBarOf(page)), Qt::LeftButton);
        QTRY_COMPARE(test::shownViewOf(page), ScriptListPage::View::Error);
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("catalog_error")));
    }

    void account() {
        Fixture c;
        MyApp& app = c.root();
        ScriptListPage* page = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(page);
        // The profile menu.
        QTest::mouseClick(test::shell::topBarButton(page, QStringLiteral("个人中心")),
                          Qt::LeftButton);
        // The click on the profile button opens the menu. toggle closes it again, so it doesn't
        // appear in later pictures.
        QTRY_VERIFY(test::shell::profileMenuOf(page)->isOpen());
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("profile_menu")));
        test::shell::profileMenuOf(page)->toggle();
        // Binding a phone: the first step with its captcha, then the code step.
        startDetached(
            [](QWidget* w, ProviderContainer& pc) -> QCoro::Task<> {
                // The lambda is called at once and its task is started detached with an empty
                // string. The test thread can then drive the dialog while the awaited call is
                // still open.
                co_await showBindDialog(w, pc, ContactKind::phone);
            }(&app, c.container),
            QString());
        VerificationCodeDialog* bind = nullptr;
        QTRY_VERIFY((bind = app.findChild<VerificationCodeDialog*>()));
        // Waits until the captcha box shows an image, so the picture has a loaded captcha.
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(bind)),
                     QStringLiteral("image"));
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("bind_phone")));
        test::verification::targetField(bind)->lineEdit()->setText(QStringLiteral("13800138000"));
        // The captcha id comes from the code flow's state, and the development service supplies
        // the answer for that id, so the first step passes and moves to the code step.
        const auto id = c.container.read(contactCodeFlowProvider)->state().captchaId;
        test::verification::captchaField(bind)->lineEdit()->setText(
            c.f.service->captchaAnswer(*id));
        // pressPrimary reports whether the primary button could be pressed.
        QVERIFY(test::verification::pressPrimary(bind));
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("bind_phone_code")));
        bind->reject();
        // Waiting until the dialog is gone keeps later findChild calls from finding this one.
        QTRY_VERIFY(!app.findChild<VerificationCodeDialog*>());
        // The logout confirmation and the profile page.
        startDetached([](QWidget* w) -> QCoro::Task<> { co_await confirmLogout(w); }(&app),
                      QString());
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = app.findChild<ConfirmDialog*>()));
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("logout_confirm")));
        confirm->reject();
        // The profile page is reached by replacing the route directly.
        test::shell::navigatorOf(app)->replace(QStringLiteral("/profile"));
        QTest::qWait(150);
        QVERIFY(app.grab().save(shot("profile_page")));
    }

    void passwordReset() {
        Fixture c;
        MyApp& app = c.root();
        settle(app, QSize(1000, 700));
        auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
        // The forgot link opens the reset dialog on its choice of methods.
        QTest::mouseClick(forgotLink(loginForm(login)), Qt::LeftButton);
        ForgotPasswordDialog* reset = nullptr;
        QTRY_VERIFY((reset = app.findChild<ForgotPasswordDialog*>()));
        QTest::qWait(150);
        QVERIFY(app.grab().save(shot("reset_choose")));
        // Choosing the phone method moves the dialog to the phone step, and the test waits until
        // that step's captcha shows an image.
        QTest::mouseClick(test::find<ResetMethodCard>(reset, QStringLiteral("通过手机号找回")),
                          Qt::LeftButton);
        QTRY_COMPARE(test::captchaBoxShows(test::find<CaptchaInputField>(reset)),
                     QStringLiteral("image"));
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("reset_phone")));
        reset->reject();
    }

    void library() {
        Fixture c;
        MyApp& app = c.root();
        ScriptListPage* catalog = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(catalog);
        // The empty library first.
        test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
        auto* page = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTRY_COMPARE(test::shownViewOf(page), MyScriptPage::View::Empty);
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("library_empty")));
        // Three assistants: one ready and running, one not on this machine, one downloading.
        const QString userId = c.container.read(authProvider)->state().user->id;
        for (const char* id : {"1001", "1002", "1003"})
            QVERIFY(test::await(
                        c.graph.scriptRepository->addToMyScripts(userId, QString::fromLatin1(id)))
                        .isSuccess());
        const auto library = c.container.read(myScriptProvider);
        // loadData reloads the library notifier, so the page's model grows to three rows.
        test::await(library->loadData());
        QTRY_COMPARE(test::modelOf(page)->rowCount(), 3);
        // Starts the first row's script. The 1300 ms wait lets its card settle on "运行".
        test::await(library->startScript(test::modelOf(page)->script(0).id));
        QTest::qWait(1300);  // the started one settles on "运行"
        // The last card as it looks while its download runs (its state fed directly).
        auto* last = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(2));
        // Progress of 45 of 100 bytes is bound straight to the last card, so it draws the
        // downloading state without a real download.
        DownloadProgress downloading;
        downloading.scriptId = last->assistant().id;
        downloading.currentBytes = 45;
        downloading.totalBytes = 100;
        downloading.isDownloading = true;
        last->bind(last->assistant(), downloading);
        QTest::qWait(50);
        QVERIFY(app.grab().save(shot("library_running")));
        // Paused, over the catalog.
        test::await(c.container.read(scriptRunningProvider)->pauseScript());
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        QTest::qWait(200);
        QVERIFY(app.grab().save(shot("overlay_paused_catalog")));
        // The delete confirmation.
        test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
        // The replace builds a new page, so the pointer is fetched again.
        page = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTRY_COMPARE(test::shownViewOf(page), MyScriptPage::View::Grid);
        // The Delete key on the started card, the one whose file is on disk.
        auto* started = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(0));
        // The first card must reach ready before it gets focus, so the Delete key goes to it and
        // opens the confirmation.
        QTRY_COMPARE(started->state(), MyAssistCard::State::ready);
        started->setFocus();
        QTest::keyClick(started, Qt::Key_Delete);
        QTRY_VERIFY(app.findChild<ConfirmDialog*>());
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("library_delete_confirm")));
        app.findChild<ConfirmDialog*>()->reject();
    }

    // The close confirmation, the settings and version dialogs, and the update dialog offered,
    // downloading and forced.
    void closeSettingsAndUpdate() {
        {
            Fixture c;
            // The root gets a fake tray icon. The test then waits for the tray service to be
            // initialised before pressing close.
            MyApp& app = c.root(std::make_shared<test::FakeTrayIcon>());
            ScriptListPage* page = openCatalog(c, app, QSize(1000, 700));
            QVERIFY(page);
            QTRY_VERIFY(TrayService::instance().isInitialized());
            test::shell::windowButton(page, QStringLiteral("关闭"))->click();
            CloseConfirmDialog* close = nullptr;
            QTRY_VERIFY((close = app.findChild<CloseConfirmDialog*>()));
            QTest::qWait(100);
            QVERIFY(app.grab().save(shot("close_confirm")));
            // Rejecting the close confirmation keeps the app open for the settings steps.
            close->reject();
            QTRY_VERIFY(!app.findChild<CloseConfirmDialog*>());
            test::shell::topBarButton(page, QStringLiteral("设置"))->click();
            SettingsDialog* settings = nullptr;
            QTRY_VERIFY((settings = app.findChild<SettingsDialog*>()));
            QTest::qWait(100);
            QVERIFY(app.grab().save(shot("settings")));
            // The version button inside the settings dialog opens the version dialog on top.
            QTest::mouseClick(test::find<QPushButton>(settings, QStringLiteral("版本信息")),
                              Qt::LeftButton);
            QTRY_VERIFY(app.findChild<VersionDialog*>());
            QTest::qWait(100);
            QVERIFY(app.grab().save(shot("version")));
            app.findChild<VersionDialog*>()->reject();
            QTRY_VERIFY(!app.findChild<VersionDialog*>());

            // A forced update response is built by hand, and the dialog is opened directly on it
            // without a version check against the service.
            ClientVersionCheckResponse forced;
            forced.hasUpdate = true;
            forced.forceUpdate = true;
            forced.latestVersion = QStringLiteral("2.0.0");
            forced.fileSize = 52428800;
            forced.publishDate = QStringLiteral("2026-12-10");
            forced.releaseNotes = QStringLiteral("此版本修复了安全问题，必须更新后才能继续使用。");
            forced.downloadUrl = QStringLiteral("http://127.0.0.1:9/setup.exe");
            auto* dialog = new UpdateDialog(&app, c.container, forced);
            dialog->open();
            QTest::qWait(100);
            QVERIFY(app.grab().save(shot("update_forced")));
            dialog->reject();
        }
        {
            // The service is told to offer version 1.1.0 with code 2. Starting the window through
            // startWindow then brings up the update dialog by itself.
            devservice::Options o = test::ClientFixture::defaultOptions();
            o.latestVersion = QStringLiteral("1.1.0");
            o.latestCode = 2;
            Fixture c(o);
            // startWindow returns a handle that keeps the window for the rest of the block, and
            // app refers to it.
            const auto window = c.startWindow();
            MyApp& app = *window;
            settle(app, QSize(1000, 700));
            UpdateDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = app.findChild<UpdateDialog*>()));
            QTest::qWait(100);
            QVERIFY(app.grab().save(shot("update_available")));
            // The installer is served slowly, so the download is still running when the progress
            // passes 0.3.
            test::serveInstallerSlowly(c, 60);
            const auto notifier = c.container.read(updateNotifierProvider);
            QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
            // Download progress is a fraction, so 0.3 is 30 %.
            QTRY_VERIFY(notifier->state().downloadProgress > 0.3);
            QCOMPARE(notifier->state().phase, UpdatePhase::downloading);
            QTest::qWait(50);
            QVERIFY(app.grab().save(shot("update_downloading")));
            // Cancelling stops the download before the fixture goes away.
            notifier->cancelDownload();
        }
    }

    // The system switches to dark while the catalog shows: half-way through the cross-fade,
    // then done. Back to light afterwards.
    void themeSwitch() {
        // Only the light run takes these pictures.
        if (g_dark) QSKIP("the light run's pictures show the switch");
        // The test's own switchable theme starts light and replaces the one the Fixture installed,
        // so the test can flip it.
        auto system = std::make_shared<test::SwitchableSystemTheme>();
        Fixture c;
        c.container.overrideWithValue<SystemTheme>(systemThemeProvider, system);
        MyApp& app = c.root();
        ScriptListPage* page = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(page);
        system->set(true);
        // The cross-fade is running right after the switch. Waiting half of kFadeMs catches it
        // midway.
        QVERIFY(test::shell::themeFollowerOf(app)->crossFade());
        QTest::qWait(ThemeFollower::kFadeMs / 2);
        QVERIFY(app.grab().save(shot("theme_switch_midway")));
        QTRY_VERIFY(!test::shell::themeFollowerOf(app)->crossFade());
        QTest::qWait(50);
        QVERIFY(app.grab().save(shot("theme_switched_dark")));
        // Switching back to light and waiting for that fade to end leaves no fade running when the
        // test finishes.
        system->set(false);
        QTRY_VERIFY(!test::shell::themeFollowerOf(app)->crossFade());
    }

    // A chat program's link from the customer-service configuration asks first.
    void externalLinkAsks() {
        devservice::Options o = test::ClientFixture::defaultOptions();
        // The customer-service link uses a chat program's scheme instead of a web address. The
        // contact button must ask through a ConfirmDialog before opening it.
        o.config[QStringLiteral("system.customer_service.url")] =
            QStringLiteral("chatapp://message/?uin=10001&Site=kefu&Menu=yes");
        Fixture c(o);
        MyApp& app = c.root();
        settle(app, QSize(1000, 700));
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        QTest::qWait(100);
        auto* shell = qobject_cast<MainShell*>(test::shell::navigatorOf(app)->currentWidget());
        QVERIFY(shell);
        test::shell::topBarButton(shell, QStringLiteral("客服"))->click();
        CustomerServiceDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = app.findChild<CustomerServiceDialog*>()) != nullptr);
        QTRY_VERIFY(!dialog->isWaiting());
        // The contact button is pressed only after the dialog stops waiting, so the configured
        // link has been read.
        test::find<QPushButton>(dialog, QStringLiteral("联系在线客服"))->click();
        ConfirmDialog* ask = nullptr;
        QTRY_VERIFY((ask = app.findChild<ConfirmDialog*>()) != nullptr);
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("external_link_ask")));
        ask->reject();
    }

    // Library cards under the pointer keep their plain frame.
    void libraryHovered() {
        Fixture c;
        MyApp& app = c.root();
        ScriptListPage* catalog = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(catalog);
        const QString userId = c.container.read(authProvider)->state().user->id;
        // Two assistants give the library two cards. The first one is hovered below.
        for (const char* id : {"1001", "1002"})
            QVERIFY(test::await(
                        c.graph.scriptRepository->addToMyScripts(userId, QString::fromLatin1(id)))
                        .isSuccess());
        test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
        auto* page = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTRY_COMPARE(test::modelOf(page)->rowCount(), 2);
        QTest::qWait(150);
        auto* card = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(0));
        QTest::mouseMove(card, card->cardRect().center());
        QTRY_VERIFY(card->isHovered());
        QTest::qWait(50);
        QVERIFY(app.grab().save(shot("library_hovered")));
    }

    // 设置 → 诊断信息, with the log of a sign-in behind it.
    void diagnostics() {
        Fixture c;
        // While this scope lives, the log is written to the fixture's "logs" folder, so the
        // diagnostics dialog has the sign-in's log behind it.
        const test::LogFileScope log(c.dir.filePath(QStringLiteral("logs")));
        MyApp& app = c.root();
        ScriptListPage* page = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(page);
        test::shell::topBarButton(page, QStringLiteral("设置"))->click();
        SettingsDialog* settings = nullptr;
        QTRY_VERIFY((settings = app.findChild<SettingsDialog*>()));
        QTest::mouseClick(test::find<QPushButton>(settings, QStringLiteral("诊断信息")),
                          Qt::LeftButton);
        DiagnosticsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = app.findChild<DiagnosticsDialog*>()));
        // The summary is complete once it reports the secure storage as "正常". Grabbing earlier
        // would catch it still filling in.
        QTRY_VERIFY(dialog->summaryText().contains(QStringLiteral("安全存储: 正常")));
        QTest::qWait(150);
        QVERIFY(app.grab().save(shot("diagnostics")));
        dialog->reject();
    }

    // 详细信息 of a downloaded and started assistant, from the library card's menu.
    void assistantDetails() {
        Fixture c;
        MyApp& app = c.root();
        ScriptListPage* catalog = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(catalog);
        const QString userId = c.container.read(authProvider)->state().user->id;
        const QString id = QStringLiteral("1001");
        QVERIFY(test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess());
        test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
        auto* page = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTRY_COMPARE(test::modelOf(page)->rowCount(), 1);
        const auto library = c.container.read(myScriptProvider);
        // A successful start returns nullopt. Stopping right away leaves the assistant downloaded
        // but not running.
        QCOMPARE(test::await(library->startScript(id)), std::nullopt);
        c.container.read(scriptRunningProvider)->stopScript();
        // The details dialog for the model's first row is awaited in a detached task, so the test
        // can look into it while it is open.
        startDetached(showScriptDetailsDialog(&app, c.container, test::modelOf(page)->script(0)),
                      QString());
        ScriptDetailsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = app.findChild<ScriptDetailsDialog*>()));
        // Waits until the author fact no longer shows the placeholder "正在获取…", which means the
        // details arrived.
        QTRY_VERIFY(test::details::factValue(dialog, QStringLiteral("作者")) !=
                    QStringLiteral("正在获取…"));
        QTest::qWait(150);
        QVERIFY(app.grab().save(shot("assistant_details")));
        dialog->reject();
        QTRY_VERIFY(!app.findChild<ScriptDetailsDialog*>());

        // The card asking before a start goes on with a changed source.
        auto* card = static_cast<MyAssistCard*>(test::gridOf(page)->cardFor(0));
        // Binding the card with a message as its last argument puts the card in changePrompt, the
        // state checked next.
        card->bind(card->assistant(), std::nullopt, std::nullopt, std::nullopt,
                   QStringLiteral("下载来源已变化：此前从 127.0.0.1 下载，现在来自 "
                                  "mirror.example.com。是否继续运行？"));
        QCOMPARE(card->state(), MyAssistCard::State::changePrompt);
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("library_change_prompt")));
    }

    // The catalog in the dark theme beside the light run's pictures (the dark run has them all).
    void catalogDark() {
        // The dark run already names its catalog pictures with "_dark".
        if (g_dark) QSKIP("the dark run's catalog pictures show it");
        // Setting g_dark by hand makes both the Fixture's system theme and the picture's name
        // dark. The next test's init sets it from its row again.
        g_dark = true;  // the fixture's system, and the picture's name
        AppTheme::apply(*qApp, true);
        Fixture c;
        MyApp& app = c.root();
        ScriptListPage* page = openCatalog(c, app, QSize(1000, 700));
        QVERIFY(page);
        QVERIFY(app.grab().save(shot("catalog")));
    }

    // The shared controls on one page.
    void controls() {
        QWidget window;
        window.resize(1000, 700);
        // The selector names the window's object name, so only the page itself takes
        // pageBackground, not the controls inside it.
        window.setStyleSheet(QStringLiteral("QWidget#controlsPage { background: %1; }")
                                 .arg(AppColors::pageBackground.name()));
        window.setObjectName(QStringLiteral("controlsPage"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(16);
        auto* search = new SearchField(QStringLiteral("钓鱼"));
        layout->addWidget(search);
        // Two tags, with the second selected by its value "t1".
        auto* drop =
            new AppDropDown({{QStringLiteral("所有标签"), QString()},
                             {QStringLiteral("自动化"), QStringLiteral("t1")}},
                            QVariant(QStringLiteral("t1")), QStringLiteral("标签"), {}, 160, 44);
        layout->addWidget(drop);
        auto* name = new AppTextField({QStringLiteral("用户名"), QStringLiteral("请输入用户名"),
                                       false, false, QStringLiteral("user")});
        layout->addWidget(name);
        // The password field gets a text and an error text, so it draws in its error state.
        auto* password = new AppTextField(
            {QStringLiteral("密码"), QStringLiteral("请输入密码"), true, true, QString()});
        password->setText(QStringLiteral("secret"));
        password->setErrorText(QStringLiteral("密码至少需要6个字符"));
        layout->addWidget(password);
        auto* buttons = new QHBoxLayout;
        // The stretch factors 2 and 1 give the run button two thirds of the row.
        buttons->addWidget(
            new ActionButton(QStringLiteral("运行"),
                             LucideIcons::icon(QStringLiteral("play"), AppColors::onPrimary, 16),
                             AppColors::primary, std::nullopt, std::nullopt, [] {}),
            2);
        buttons->addWidget(
            new ActionButton(QStringLiteral("删除"),
                             LucideIcons::icon(QStringLiteral("trash2"), AppColors::text, 16),
                             AppColors::surface, AppColors::text, AppColors::border, [] {}),
            1);
        layout->addLayout(buttons);
        layout->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The toast is shown after the window is exposed, so it appears over the visible page.
        ToastHelper::showSuccess(&window, QStringLiteral("已添加到我的辅助"));
        QTest::qWait(50);
        QVERIFY(window.grab().save(shot("controls")));
    }

    void iconSheet() {
        // A contact sheet of the catalog, for a person to look at.
        const QStringList names = LucideIcons::names();
        // Each icon takes a 40-pixel column, with 8 pixels before the first. For example, 10 names
        // give a sheet of 408 × 48, each icon 24 × 24 at x = 8 + i × 40 and y = 12.
        QImage sheet(names.size() * 40 + 8, 48, QImage::Format_ARGB32);
        sheet.fill(AppColors::surface.colour());
        QPainter p(&sheet);
        for (int i = 0; i < names.size(); ++i)
            LucideIcons::icon(names[i], AppColors::text).paint(&p, QRect(8 + i * 40, 12, 24, 24));
        // The painter is ended before the image is saved, so all painting has finished.
        p.end();
        QVERIFY(sheet.save(shot("lucide_icons")));
    }
};

QTEST_MAIN(TestPageScreenshots)
#include "tst_page_screenshots.moc"
