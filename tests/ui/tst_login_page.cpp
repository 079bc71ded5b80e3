// The login page on real widgets against the local service: local checks, sign-in into the main
// window, the banner, remembered credentials, automatic sign-in, both layouts and the close button.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/app_text_field.h"
#include "controls/clamped_text_label.h"
#include "controls/error_banner.h"
#include "controls/spinner.h"
#include "controls/toast_helper.h"
#include "dialogs/forgot_password_dialog.h"
#include "models/credentials.h"
#include "pages/sign_in/auth_close_button.h"
#include "pages/sign_in/auth_scaffold.h"
#include "pages/sign_in/login_form.h"
#include "pages/sign_in/login_page.h"
#include "pages/sign_in/register_page.h"
#include "repositories/auth_repository_impl.h"
#include "root/my_app.h"
#include "services/token_manager.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/window_state_listener.h"
#include "shell_parts.h"
#include "sign_in_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;
using test::await;
using namespace test::sign_in;

namespace {
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

// qobject_cast returns null when the current page is not a LoginPage, so callers that chain into
// loginForm rely on the login route "/" being on top, as it is right after the fixture builds the
// root.
LoginPage* loginPage(MyApp& app) {
    return qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
}

// The account's name and `password` typed in, then "登 录" pressed.
void submit(LoginForm* form, const QString& password) {
    // Only the password varies between callers; the name is always kUser, eight characters, so it
    // passes the six-character minimum and any refusal comes from the service.
    test::type(usernameField(form), kUser);
    test::type(passwordField(form), password);
    // A mouse click rather than Return, because enterInAFieldDoesNotSubmit shows that Enter in a
    // field sends nothing.
    QTest::mouseClick(loginButton(form), Qt::LeftButton);
}

// Counts the login POSTs the local service has recorded, which is how the tests tell "nothing was
// sent" from "sent once" or "sent again".
int loginRequests(test::ClientFixture& c) {
    // size() returns qsizetype, so it is narrowed to int here to compare against the int literals
    // in QCOMPARE without a type mismatch.
    return static_cast<int>(
        c.f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"))
            .size());
}
}  // namespace

// Each test function builds its own ClientFixture, so service scripts, registered accounts and
// saved credentials never carry from one test to the next.
class TestLoginPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty expected string means no message at all, because the test compares
    // errorText().value_or(QString()).
    void localChecks_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        // Both messages appear from one press, so the form checks every field rather than stopping
        // at the first failure.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "请输入用户名"
                                    << "请输入密码";
        // Three spaces trim to empty, so the "empty" message wins over the length message; "x"
        // gets no password message, so the password has no local length rule.
        QTest::newRow("spaces only are trimmed") << "   "
                                                 << "x"
                                                 << "请输入用户名"
                                                 << "";
        // Three characters, under the six the message asks for.
        QTest::newRow("three characters") << "abc"
                                          << "x"
                                          << "用户名至少需要6个字符"
                                          << "";
        // Nine characters as typed but five after trimming, so the length is measured on the
        // trimmed name: 5 < 6 gives the length message.
        QTest::newRow("five after trimming") << "  abcde  "
                                             << "x"
                                             << "用户名至少需要6个字符"
                                             << "";
    }
    void localChecks() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, usernameError);
        QFETCH(QString, passwordError);
        test::ClientFixture c;
        MyApp& app = c.root();
        // The app is never shown in this test; the fixture's root starts on "/", whose widget is
        // the login page.
        LoginForm* form = loginForm(loginPage(app));
        test::type(usernameField(form), username);
        test::type(passwordField(form), password);
        QTest::mouseClick(loginButton(form), Qt::LeftButton);
        // Polls until the username message appears; once it has, the password message is checked
        // at once, as both come from the same press.
        QTRY_COMPARE(usernameField(form)->errorText().value_or(QString()), usernameError);
        QCOMPARE(passwordField(form)->errorText().value_or(QString()), passwordError);
        // Leaves time for any request that would have gone out to reach the service before the
        // count is read.
        QTest::qWait(100);
        QCOMPARE(loginRequests(c), 0);  // nothing is sent
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
        // Editing a field removes its message.
        QTest::keyClicks(usernameField(form)->lineEdit(), QStringLiteral("x"));
        // errorText() is an optional, so negating it checks that the message is gone, not merely
        // empty.
        QVERIFY(!usernameField(form)->errorText());
    }

    // The form's own checks let through what only registration forbids: 20 characters, and a
    // password of spaces, which is not trimmed.
    void longNameAndSpacePasswordAreSent() {
        test::ClientFixture c;
        MyApp& app = c.root();
        LoginForm* form = loginForm(loginPage(app));
        // Twenty characters passes the form's own check.
        test::type(usernameField(form), QStringLiteral("abcdefghijklmnopqrst"));
        // Three spaces are kept as they are, unlike the spaces in a username, so the password is
        // not empty and is sent.
        test::type(passwordField(form), QStringLiteral("   "));
        QTest::mouseClick(loginButton(form), Qt::LeftButton);
        QTRY_COMPARE(loginRequests(c), 1);
        QVERIFY(!usernameField(form)->errorText() && !passwordField(form)->errorText());
        // No account is registered in this fixture, so the service refuses. isVisibleTo(form) is
        // used because the window is never shown and isVisible() would stay false.
        QTRY_VERIFY(errorBanner(form)->isVisibleTo(form));  // unknown account
    }

    // Whatever the server says, the banner shows it as plain text, cut to its box, and the
    // window keeps working.
    void serverMessagesStayInTheirBox_data() {
        QTest::addColumn<QString>("message");
        // 700,000 copies of one CJK character, three bytes each in UTF-8, gives a body of about
        // 2.1 MB.
        QTest::newRow("two megabytes") << QString(700'000, QChar(u'错'));
        // Markup with a heading, a link and an image; the plain-text check below shows that none
        // of it is rendered or loaded.
        QTest::newRow("markup") << QStringLiteral(
            "<h1>大标题</h1><a href=\"https://example.com/\">链接</a><img "
            "src=\"file:///etc/passwd\">");
    }
    void serverMessagesStayInTheirBox() {
        QFETCH(QString, message);
        test::ClientFixture c;
        devservice::ScriptedAnswer refused;
        refused.status = 401;
        // The message goes inside a JSON string, so its double quotes are escaped; the markup row
        // needs this for its attribute quotes, and neither row has backslashes that would need
        // more.
        refused.body = QStringLiteral(R"({"code":3003,"message":"%1"})")
                           .arg(QString(message).replace(QLatin1Char('"'), QStringLiteral("\\\"")))
                           .toUtf8();
        // The local service answers login POSTs with this scripted 401 instead of checking the
        // account.
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), refused);
        MyApp& app = c.root();
        // At 1000 pixels wide the page is in its two-column layout, since layoutSwitchesAbove900
        // shows that anything wider than 900 is wide.
        app.resize(1000, 700);
        app.show();
        // Waits for the window to be exposed, so that the geometry and painting checked below are
        // real.
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        LoginForm* form = loginForm(loginPage(app));
        submit(form, kPassword);
        QTRY_VERIFY(errorBanner(form)->isVisibleTo(form));
        // A short pause lets the layout settle after the banner appears.
        QTest::qWait(50);

        const QString shown = errorBanner(form)->message();
        const int cap = ErrorBanner::kLongestMessage;
        // A cut message is cap characters plus one "…", so the shown text is never longer than cap
        // + 1; for example, the 700,000-character row must come out at exactly cap + 1.
        QVERIFY(shown.size() <= cap + 1);
        QCOMPARE(shown, message.size() > cap ? message.left(cap) + QStringLiteral("…") : message);
        // Besides the character cap, the label draws no more than kMaxLines lines.
        QVERIFY(test::bannerTextOf(errorBanner(form))->shownLines().size() <=
                ErrorBanner::kMaxLines);
        // The label is found by its object name under the banner.
        const auto* label =
            errorBanner(form)->findChild<QLabel*>(QStringLiteral("errorBannerText"));
        QCOMPARE(label->textFormat(), Qt::PlainText);  // markup shown as written, never followed
        // The button stays on screen, and a repaint of the whole window does not stall on the
        // long text (the bound leaves room for a busy machine).
        const QRect button(loginButton(form)->mapTo(&app, QPoint()), loginButton(form)->size());
        QVERIFY2(app.rect().contains(button),
                 qPrintable(QStringLiteral("%1,%2").arg(button.y()).arg(button.height())));
        // repaint() paints at once rather than scheduling like update(), so the timer measures the
        // whole paint.
        QElapsedTimer t;
        t.start();
        app.repaint();
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
    }

    // A long message from the service: at most three lines with "…", the whole text in the
    // tooltip and copied whole, and "登 录" in full view, at the smallest window (one column)
    // and in the two-column layout.
    void longMessageKeepsTheButtonInReach_data() {
        QTest::addColumn<QSize>("window");
        // 800 x 700 is the smallest window, and at 900 or less the page uses one column.
        QTest::newRow("800 x 700, one column") << QSize(800, 700);
        QTest::newRow("1000 x 700, two columns") << QSize(1000, 700);
    }
    void longMessageKeepsTheButtonInReach() {
        QFETCH(QSize, window);
        // A 22-character sentence repeated 18 times gives 396 characters, far more than three
        // lines in either layout.
        const QString longMessage =
            QStringLiteral("服务器暂时无法处理您的登录请求，请稍后再试。").repeated(18);
        test::ClientFixture c;
        devservice::ScriptedAnswer refused;
        // HTTP 200 with a nonzero code: unlike the 401 above, the refusal here is carried only by
        // the body's code.
        refused.status = 200;
        // The sentence has no quotes, so it needs no escaping.
        refused.body = QStringLiteral(R"({"code":9001,"message":"%1"})").arg(longMessage).toUtf8();
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), refused);
        MyApp& app = c.root();
        app.resize(window);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        LoginForm* form = loginForm(loginPage(app));
        submit(form, kPassword);
        // The banner's message() holds the whole text; only the label's drawn lines are cut.
        QTRY_VERIFY(errorBanner(form)->message().contains(longMessage));
        // Waits until the request is over and the button is enabled again, so the layout has left
        // its busy state.
        QTRY_VERIFY(loginButton(form)->isEnabled());
        QTest::qWait(50);

        const QString whole = errorBanner(form)->message();
        ClampedTextLabel* text = test::bannerTextOf(errorBanner(form));
        const QStringList lines = text->shownLines();
        // Exactly kMaxLines lines, so the text was clamped rather than merely short.
        QCOMPARE(lines.size(), ErrorBanner::kMaxLines);
        QVERIFY2(lines.last().endsWith(QStringLiteral("…")), qPrintable(lines.last()));
        QCOMPARE(text->toolTip(), whole);
        QCOMPARE(text->accessibleName(), whole);
        // With three lines the label must stay below four line spacings, so the box does not keep
        // the height of the unclamped text.
        QVERIFY2(text->height() < (ErrorBanner::kMaxLines + 1) * text->fontMetrics().lineSpacing(),
                 qPrintable(QString::number(text->height())));
        // "登 录" whole on screen: inside the window and not scrolled out of its box.
        QPushButton* button = loginButton(form);
        const QRect inWindow(button->mapTo(&app, QPoint()), button->size());
        QVERIFY2(app.rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1 in %2").arg(inWindow.bottom()).arg(app.height())));
        // If a scroll area or any other ancestor clipped part of the button, its visible region
        // would be smaller than its rect.
        QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
        // Everything selected and copied: the whole message, not the cut one.
        text->setFocus(Qt::MouseFocusReason);
        QTest::keySequence(text, QKeySequence::SelectAll);
        QTest::keySequence(text, QKeySequence::Copy);
        // The clipboard holds the whole message, so the selection covers the full text and not
        // just the cut lines on screen.
        QCOMPARE(QGuiApplication::clipboard()->text(), whole);
    }

    // A refused sign-in leaves the focus on "登 录": the next Space tries again and never
    // lands on "立即注册".
    void focusStaysOnTheButtonThroughARequest() {
        test::ClientFixture c;
        // With the account registered, the refusal comes from the wrong password.
        c.f.registerAccount(kUser, kPassword);
        MyApp& app = c.root();
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // The window is activated so that QApplication::focusWidget() reports real focus.
        app.activateWindow();
        LoginForm* form = loginForm(loginPage(app));
        test::type(usernameField(form), kUser);
        test::type(passwordField(form), QStringLiteral("wrong one"));
        loginButton(form)->setFocus();
        QTest::keyClick(loginButton(form), Qt::Key_Space);
        QTRY_VERIFY(errorBanner(form)->isVisibleTo(form));
        // The button is disabled while the request runs, and in Qt a disabled focus widget passes
        // focus on. The next control in tab order is the register link, so this checks that focus
        // returns to the button.
        QTRY_COMPARE(QApplication::focusWidget(), loginButton(form));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Two requests means the second Space signed in again instead of activating something
        // else.
        QTRY_COMPARE(loginRequests(c), 2);
        // A Space on the register link would have pushed "/register".
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(),
                 QStringLiteral("/"));  // not registration
    }

    // Preferences that take no writes (here a folder where the file should be): the sign-in
    // says so and is undone, nothing half signed in stays behind.
    void signInWithUnwritablePreferences() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        MyApp& app = c.root();
        app.show();
        // The path where the preferences are written.
        const QString file = c.preferences->filePath();
        // Removed first so that mkdir can put a folder at that path whether or not the file exists
        // yet.
        QFile::remove(file);  // written yet or not
        // mkdir fails if anything is already at the path, so the QVERIFY proves a folder now sits
        // where the file should be.
        QVERIFY(QDir().mkdir(file));
        LoginForm* form = loginForm(loginPage(app));
        submit(form, kPassword);
        QTRY_VERIFY(errorBanner(form)->isVisibleTo(form));
        QCOMPARE(errorBanner(form)->message(),
                 QStringLiteral("无法保存登录信息，请检查磁盘空间和文件夹权限"));
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
        QVERIFY(!c.container.read(authProvider)->state().isAuthenticated());
        // hasValidToken() is asynchronous, so await resolves it, and QTRY keeps asking until the
        // tokens are gone.
        QTRY_VERIFY(!await(c.graph.tokenManager->hasValidToken()));  // no tokens left behind
        // The button is enabled again, so the user can retry.
        QVERIFY(loginButton(form)->isEnabled());
    }

    // Leaving the login page while its sign-in runs: the registration page shows no spinner of
    // it, and the sign-in that completes later does not pull the user away.
    void leavingThePageAbandonsItsRequest() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        devservice::ScriptedAnswer slow;  // a sign-in the service accepts, slowly
        // A successful answer with tokens and a user, as the service would give for this account.
        slow.body =
            R"({"code":0,"data":{"access_token":"a","refresh_token":"r","token_type":"Bearer","user":{"id":"1","username":"player01"}}})";
        // 600 ms keeps the request pending long enough to click the register link while it runs.
        slow.delayMs = 600;
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), slow);
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        submit(form, kPassword);
        // The spinner on the login button proves the request is under way before the page is left.
        QTRY_VERIFY(spinnerOf(loginButton(form))->isVisible());
        QTest::mouseClick(registerLink(form), Qt::LeftButton);
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/register"));
        auto* page = qobject_cast<RegisterPage*>(test::shell::navigatorOf(app)->currentWidget());
        QVERIFY(page);
        QTest::qWait(50);
        // The registration page's own button shows no spinner from the abandoned sign-in.
        QVERIFY(!spinnerOf(registerButton(registerForm(page)))->isVisible());
        QTRY_COMPARE(loginRequests(c), 1);
        // The sign-in itself still completes and the user is signed in; only the page's navigation
        // is dropped.
        QTRY_VERIFY(c.container.read(authProvider)->state().isAuthenticated());
        // Gives any late navigation time to happen before the route is checked.
        QTest::qWait(100);
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(),
                 QStringLiteral("/register"));  // no jump
    }

    // The window hidden in the tray while the sign-in runs: once it completes the main scope
    // and the catalog are there, and the window shows them when it comes back.
    void signInCompletedWhileHiddenOpensTheCatalog() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        MyApp& app = c.root();
        app.show();
        submit(loginForm(loginPage(app)), kPassword);
        // The window is hidden right after the press, before the service has recorded the request.
        app.hide();  // the request is on its way
        // Zero here proves the request reached the service only after the window was hidden.
        QCOMPARE(loginRequests(c), 0);
        // Both the sign-in and the route change finish while the window is hidden.
        QTRY_VERIFY(c.container.read(authProvider)->state().isAuthenticated());
        QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/scripts"));
        // The window-state listener has switched to the main scope even though nothing is on
        // screen.
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("main"));
        app.show();
        QVERIFY(qobject_cast<MainShell*>(test::shell::navigatorOf(app)->currentWidget()));
    }

    void signInOpensTheCatalogInTheMainWindow() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        // The main window's saved size; after sign-in, c.window->sizeValue shows it was applied as
        // 1280 x 860.
        c.preferences->setDouble(QStringLiteral("main_window_width"), 1280);
        c.preferences->setDouble(QStringLiteral("main_window_height"), 860);
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        // Spaces around the name are trimmed before sending and saving, so the saved username
        // below equals kUser exactly.
        test::type(usernameField(form), QStringLiteral("  ") + kUser + QStringLiteral(" "));
        test::type(passwordField(form), kPassword);
        // Only "remember" is ticked, so the saved credentials must have rememberMe set and
        // autoLogin clear.
        QTest::mouseClick(rememberBox(form), Qt::LeftButton);
        QTest::mouseClick(loginButton(form), Qt::LeftButton);
        QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/scripts"));
        // One route: "/" was replaced by "/scripts", so going back cannot return to the login
        // page.
        QCOMPARE(test::shell::navigatorOf(app)->count(), 1);  // the login route was replaced
        QVERIFY(qobject_cast<MainShell*>(test::shell::navigatorOf(app)->currentWidget()));
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("main"));
        QCOMPARE(c.window->sizeValue, QSizeF(1280, 860));
        QVERIFY(c.container.read(authProvider)->state().isAuthenticated());
        const auto saved = await(c.authRepository->getSavedCredentials());
        QVERIFY(saved && saved->rememberMe && !saved->autoLogin);
        QCOMPARE(saved->username, kUser);
    }

    void buttonIsDisabledWithASpinnerWhileSigningIn() {
        test::ClientFixture c;
        devservice::ScriptedAnswer slow;
        // A refusal with code 3003 and a message, delayed 800 ms so that the busy state can be
        // checked.
        slow.body = R"({"code":3003,"message":"密码错误","data":null})";
        slow.delayMs = 800;
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), slow);
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        submit(form, kPassword);
        QTRY_VERIFY(!loginButton(form)->isEnabled());
        QVERIFY(spinnerOf(loginButton(form))->isVisible());
        // While busy, the button shows only the spinner and no text.
        QVERIFY(loginButton(form)->text().isEmpty());
        QTest::mouseClick(loginButton(form), Qt::LeftButton);  // a second press does nothing
        QTRY_VERIFY(loginButton(form)->isEnabled());
        // Still one request, so the click on the disabled button was ignored.
        QCOMPARE(loginRequests(c), 1);
        QCOMPARE(loginButton(form)->text(), QStringLiteral("登 录"));
        QVERIFY(!spinnerOf(loginButton(form))->isVisible());
        // The refusal stays on the page in the banner; editing removes it.
        QVERIFY(errorBanner(form)->isVisible());
        QVERIFY(errorBanner(form)->message().contains(QStringLiteral("密码错误")));
        // The typed name stays after a refusal.
        QCOMPARE(usernameField(form)->text(), kUser);
        // Typing in either field hides the banner, here the password field.
        QTest::keyClicks(passwordField(form)->lineEdit(), QStringLiteral("x"));
        QTRY_VERIFY(!errorBanner(form)->isVisible());
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
    }

    void enterInAFieldDoesNotSubmit() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        test::type(usernameField(form), kUser);
        test::type(passwordField(form), kPassword);
        // Both Return and Enter are tried, in both fields.
        QTest::keyClick(passwordField(form)->lineEdit(), Qt::Key_Return);
        QTest::keyClick(usernameField(form)->lineEdit(), Qt::Key_Enter);
        // A 300 ms wait gives any request time to arrive before the count is checked.
        QTest::qWait(300);
        QCOMPARE(loginRequests(c), 0);
        QVERIFY(!usernameField(form)->errorText());
    }

    void rememberedCredentialsWithoutAutomaticSignIn() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        // The fields are name, password, rememberMe and autoLogin, so this saves remembered
        // credentials without automatic sign-in.
        await(c.authRepository->saveCredentials({kUser, kPassword, true, false}));
        MyApp& app = c.root();
        LoginForm* form = loginForm(loginPage(app));
        // The fields are filled once the saved credentials have loaded, hence the polling.
        QTRY_COMPARE(usernameField(form)->text(), kUser);
        QCOMPARE(passwordField(form)->text(), kPassword);
        QVERIFY(rememberBox(form)->isChecked());
        QVERIFY(!autoLoginBox(form)->isChecked());
        // Waits past the automatic sign-in delay with a margin, to show that no sign-in fires.
        QTest::qWait(LoginPage::kAutoLoginDelayMs + 300);
        QCOMPARE(loginRequests(c), 0);
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
    }

    void automaticSignInAboutHalfASecondLater() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        // Both flags set, so the page signs in by itself after LoginPage::kAutoLoginDelayMs.
        await(c.authRepository->saveCredentials({kUser, kPassword, true, true}));
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        QTRY_COMPARE(usernameField(form)->text(), kUser);
        QVERIFY(autoLoginBox(form)->isChecked());
        // Checked right after the fields fill: the automatic sign-in waits for its delay.
        QCOMPARE(loginRequests(c), 0);  // not at once
        QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/scripts"));
        QCOMPARE(loginRequests(c), 1);
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("main"));
    }

    void refusedAutomaticSignInKeepsTheInputs() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        // A wrong saved password, so the automatic sign-in is refused.
        await(c.authRepository->saveCredentials({kUser, QStringLiteral("wrong one"), true, true}));
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        QTRY_VERIFY(errorBanner(form)->isVisible());
        QCOMPARE(usernameField(form)->text(), kUser);
        QCOMPARE(passwordField(form)->text(), QStringLiteral("wrong one"));
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
        // The window-state listener stays in the login scope after the refusal.
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("login"));
    }

    void boxesToggleOnlyThemselves() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        // Ticking automatic sign-in does not also tick "remember"; the two boxes are independent.
        QTest::mouseClick(autoLoginBox(form), Qt::LeftButton);
        QVERIFY(autoLoginBox(form)->isChecked());
        QVERIFY(!rememberBox(form)->isChecked());
        rememberBox(form)->setFocus();
        // Space on the focused box toggles it like a click.
        QTest::keyClick(rememberBox(form), Qt::Key_Space);
        QVERIFY(rememberBox(form)->isChecked());
        // Both boxes are 18 x 18, their border included, in the client's style sheet.
        qApp->setStyleSheet(AppTheme::lightTheme());
        // The guard clears the style sheet when the test ends, so later tests run without it.
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        for (QCheckBox* box : {rememberBox(form), autoLoginBox(form)}) {
            QStyleOptionButton option;
            // The option copies the box's state and rectangle so the style can compute the
            // indicator rectangle from it.
            option.initFrom(box);
            QCOMPARE(
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).size(),
                QSize(18, 18));
        }
    }

    void layoutSwitchesAbove900() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        AuthScaffold* scaffold = scaffoldOf(loginPage(app));
        app.resize(1000, 700);
        QTRY_VERIFY(scaffold->isWide());
        // At exactly 900 the layout is narrow, and at 901 it is wide, so the switch needs a width
        // strictly above 900.
        app.resize(900, 700);
        QTRY_VERIFY(!scaffold->isWide());
        app.resize(901, 700);
        QTRY_VERIFY(scaffold->isWide());
        // The card stays within 400 beside the brand panel.
        QVERIFY(cardOf(scaffold)->width() <= 400);
        // QRect::topRight().x is left + width − 1, so a button whose right edge sits 24 pixels
        // from the right gives width − 24 − 1; its top is 24 pixels down.
        QCOMPARE(closeButtonOf(scaffold)->geometry().topRight(),
                 QPoint(scaffold->width() - 24 - 1, 24));
    }

    void linksOpenRegistrationAndThePasswordReset() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        LoginForm* form = loginForm(loginPage(app));
        QTest::mouseClick(registerLink(form), Qt::LeftButton);
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/register"));
        // Registration is pushed on top of "/" rather than replacing it.
        QCOMPARE(test::shell::navigatorOf(app)->routeNames(),
                 QStringList({QStringLiteral("/"), QStringLiteral("/register")}));
        QVERIFY(qobject_cast<RegisterPage*>(test::shell::navigatorOf(app)->currentWidget()));
        // The pop returns to the login page, and form still points at its widget, which stayed in
        // the stack.
        test::shell::navigatorOf(app)->pop();
        QTest::mouseClick(forgotLink(form), Qt::LeftButton);
        // The reset dialog is a child of the window, so findChild reaches it.
        auto* reset = app.findChild<ForgotPasswordDialog*>();
        QVERIFY(reset);
        QTRY_VERIFY(reset->isOpen());
        QCOMPARE(test::find<QLabel>(reset, QStringLiteral("resetTitle"))->text(),
                 QStringLiteral("找回密码"));
    }

    void closeButtonEndsTheProcessWithoutAsking() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        QTest::mouseClick(closeButtonOf(scaffoldOf(loginPage(app))), Qt::LeftButton);
        // The process helper records exit code 0 with no confirmation dialog in between.
        QTRY_COMPARE(c.processes->exitCode, std::optional<int>(0));
    }

    // Every control is reached with Tab, in reading order, and the first field has the focus.
    void tabReachesEveryControlInOrder() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        app.activateWindow();
        // Waits for the window to be active so that focus moves with Tab are real.
        QVERIFY(QTest::qWaitForWindowActive(&app));
        LoginForm* form = loginForm(loginPage(app));
        QTRY_COMPARE(QApplication::focusWidget(), usernameField(form)->lineEdit());
        // The password field's visibility button is a stop of its own between the password and the
        // boxes.
        const QList<QWidget*> order = {passwordField(form)->lineEdit(),
                                       test::visibilityButtonOf(passwordField(form)),
                                       rememberBox(form),
                                       autoLoginBox(form),
                                       loginButton(form),
                                       registerLink(form),
                                       forgotLink(form),
                                       closeButtonOf(scaffoldOf(loginPage(app)))};
        for (QWidget* expected : order) {
            // Each Tab is sent to whatever has focus now, so one wrong stop makes the rest of the
            // list fail.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // Space on the focused button signs in, like a click.
        loginButton(form)->setFocus();
        // Space on the button runs the same checks as a click, and with empty fields the username
        // message appears.
        QTest::keyClick(loginButton(form), Qt::Key_Space);
        QTRY_COMPARE(usernameField(form)->errorText(),
                     std::optional<QString>(QStringLiteral("请输入用户名")));
    }

    void unknownRouteShowsTheLoginPage() {
        test::ClientFixture c;
        MyApp& app = c.root();
        // A route name the navigator does not know.
        test::shell::navigatorOf(app)->push(QStringLiteral("/scirpts"));
        QVERIFY(qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()));
        // The login page is shown, but the pushed name is kept as the route name.
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/scirpts"));
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in order, and the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
