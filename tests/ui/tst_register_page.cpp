// The registration page on real widgets against the local service: the rules, the inline
// messages, the enabling rule, the strength meter, the policy links and registering.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "config/system_config_notifier.h"
#include "control_parts.h"
#include "controls/app_text_field.h"
#include "controls/error_banner.h"
#include "controls/spinner.h"
#include "controls/toast_helper.h"
#include "pages/sign_in/auth_scaffold.h"
#include "pages/sign_in/login_page.h"
#include "pages/sign_in/password_strength_indicator.h"
#include "pages/sign_in/register_form.h"
#include "pages/sign_in/register_page.h"
#include "root/my_app.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/window_state_listener.h"
#include "shell_parts.h"
#include "sign_in_parts.h"
#include "theme/app_colors.h"

using namespace tarnwick;
using namespace tarnwick::test::sign_in;

namespace {
// A username and password registered on the service before the page opens in
// refusedRegistrationShowsTheBannerUntilAnEdit, so that registering kUser again is refused;
// kPassword is used only for that earlier registration.
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

// Shows the app window and pushes "/register" over the starting route, so the navigator holds two
// routes; the tests below count on that when they check route names and counts after leaving the
// page.
struct Page {
    // app is a reference to the fixture's root, so a Page must not outlive the ClientFixture it
    // was built from.
    explicit Page(test::ClientFixture& c) : app(c.root()) {
        app.show();
        test::shell::navigatorOf(app)->push(QStringLiteral("/register"));
        // qobject_cast gives null if the pushed route shows some other widget; every test then
        // uses page and form without a check, so "/register" has to show a RegisterPage.
        page = qobject_cast<RegisterPage*>(test::shell::navigatorOf(app)->currentWidget());
        form = registerForm(page);
    }
    // Sets all three inputs by typing, then ticks or unticks the terms box only when its state
    // differs from the wanted one, because each click flips it.
    void fill(const QString& username, const QString& password, const QString& confirm,
              bool terms) {
        for (auto [field, text] :
             {std::pair{usernameField(form), username}, std::pair{passwordField(form), password},
              std::pair{confirmField(form), confirm}}) {
            // Clearing first lets fill be called again on the same page, as
            // registeringOpensTheCatalogSignedIn does, without adding to the earlier text; an
            // empty string then leaves the field empty.
            field->lineEdit()->clear();
            // keyClicks sends real key events, so the form's text-change handling runs as it would
            // for a user typing.
            QTest::keyClicks(field->lineEdit(), text);
        }
        if (termsBox(form)->isChecked() != terms)
            QTest::mouseClick(termsBox(form), Qt::LeftButton, {}, QPoint(8, 8));
    }
    // Returns what test::toastText reports; the policy-link tests compare it with the message each
    // failure should produce.
    QString toast() const { return test::toastText(); }

    MyApp& app;
    RegisterPage* page = nullptr;
    RegisterForm* form = nullptr;
};

// When the field reports error text, reads the last QLabel among its children as the visible error
// line; otherwise returns an empty string, so rows that expect "" match a field with no error.
QString errorLine(AppTextField* field) {
    return field->errorText() ? field->findChildren<QLabel*>().last()->text() : QString();
}

// The colour drawn at the filled start of the meter's bar (the 6-pixel strip beside the label).
QColor barColour(QWidget* indicator) {
    // Searches descendants in findChildren order and returns at the first one that is 6 pixels
    // high and is not a label; if none is found, the default invalid QColor is returned and the
    // colour comparisons fail.
    for (QWidget* child : indicator->findChildren<QWidget*>()) {
        if (child->height() != 6 || qobject_cast<QLabel*>(child)) continue;
        // grab renders the strip as it is drawn, and (4, 3) is 4 pixels in on the middle row of
        // the 6-pixel strip.
        return child->grab().toImage().pixelColor(4, 3);
    }
    return {};
}
}  // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// with the same name minus that suffix.
class TestRegisterPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row: what is typed and ticked, then the messages and whether the button is enabled.
    void inlineChecksAndEnabling_data() {
        // An empty expected line in the two message columns means errorLine must find no error
        // text on that field.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<QString>("usernameLine");
        QTest::addColumn<QString>("confirmLine");
        QTest::addColumn<bool>("enabled");
        // badName is expected under the username for every name that breaks the rule; mismatch is
        // expected under the confirmation when it differs from the password.
        const QString badName = QStringLiteral("用户名必须是6-16位字母或数字");
        const QString mismatch = QStringLiteral("两次输入的密码不一致");
        // The baseline row: an 8-character name of letters and digits, matching 6-character
        // passwords and a ticked box enable the button.
        QTest::newRow("all valid") << "player01"
                                   << "abcdef"
                                   << "abcdef" << true << ""
                                   << "" << true;
        QTest::newRow("terms not ticked") << "player01"
                                          << "abcdef"
                                          << "abcdef" << false << ""
                                          << "" << false;
        // An empty name shows no message yet still keeps the button disabled, so an empty field
        // blocks submission without a line.
        QTest::newRow("empty name: no line, disabled") << ""
                                                       << "abcdef"
                                                       << "abcdef" << true << ""
                                                       << "" << false;
        // This row and the next two bracket the name rule: 5 characters is too short, 17 too long,
        // and an underscore is neither a letter nor a digit.
        QTest::newRow("short name") << "abcde"
                                    << "abcdef"
                                    << "abcdef" << true << badName << "" << false;
        QTest::newRow("17 characters") << "abcdefghij1234567"
                                       << "abcdef"
                                       << "abcdef" << true << badName << "" << false;
        QTest::newRow("underscore") << "abc_def"
                                    << "abcdef"
                                    << "abcdef" << true << badName << "" << false;
        // A 5-character password disables the button without any message, while the 6-character
        // "abcdef" in the other rows passes.
        QTest::newRow("5-character password, no length line") << "player01"
                                                              << "abcde"
                                                              << "abcde" << true << ""
                                                              << "" << false;
        QTest::newRow("empty confirmation: no line") << "player01"
                                                     << "abcdef"
                                                     << "" << true << ""
                                                     << "" << false;
        // A single differing last character is enough for the mismatch message.
        QTest::newRow("mismatch") << "player01"
                                  << "abcdef"
                                  << "abcdeg" << true << "" << mismatch << false;
        // The trailing space is kept when comparing, so "abcdef " does not match "abcdef".
        QTest::newRow("confirmation is not trimmed")
            << "player01"
            << "abcdef"
            << "abcdef " << true << "" << mismatch << false;
    }
    void inlineChecksAndEnabling() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, terms);
        QFETCH(QString, usernameLine);
        QFETCH(QString, confirmLine);
        QFETCH(bool, enabled);
        test::ClientFixture c;
        Page p(c);
        // All fields are empty and the box is unticked before anything is typed, so the button
        // must start disabled.
        QVERIFY(!registerButton(p.form)->isEnabled());  // starts disabled
        p.fill(username, password, confirm, terms);
        registerButton(p.form)->setFocus();  // no field keeps the focus: errors show
        QCOMPARE(errorLine(usernameField(p.form)), usernameLine);
        QCOMPARE(errorLine(confirmField(p.form)), confirmLine);
        QCOMPARE(errorLine(passwordField(p.form)), QString());  // never an error
        // The meter is shown only while the password is non-empty; isVisibleTo checks this
        // relative to the form.
        QCOMPARE(strengthIndicator(p.form)->isVisibleTo(p.form), !password.isEmpty());
        QCOMPARE(registerButton(p.form)->isEnabled(), enabled);
        // isFormValid agrees with the button in every row, so the button's enabled state follows
        // the page's validity.
        QCOMPARE(p.page->isFormValid(), enabled);
    }

    // On this page the focus border wins over the error border; elsewhere the error wins.
    void focusedFieldShowsTheFocusBorderOverItsError() {
        test::ClientFixture c;
        Page p(c);
        AppTextField* name = usernameField(p.form);
        // The error is set directly rather than by typing, so its text is fixed and independent of
        // the name rule.
        name->setErrorText(QStringLiteral("用户名至少需要6个字符"));
        // Focusing the password field leaves the username field unfocused, which is the case where
        // its error border shows; QTRY_COMPARE waits for the style to update.
        passwordField(p.form)->lineEdit()->setFocus();
        QTRY_COMPARE(test::borderStateOf(name), QStringLiteral("error"));
        name->lineEdit()->setFocus();
        QTRY_COMPARE(test::borderStateOf(name), QStringLiteral("focused"));
        QCOMPARE(errorLine(name), QStringLiteral("用户名至少需要6个字符"));  // still said below
    }

    void clearingTheTermsBoxDisablesAgain() {
        test::ClientFixture c;
        Page p(c);
        p.fill(QStringLiteral("player01"), QStringLiteral("abcdef"), QStringLiteral("abcdef"),
               true);
        QVERIFY(registerButton(p.form)->isEnabled());
        // The words beside the box do not tick it.
        QTest::mouseClick(termsText(p.form), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(termsBox(p.form)->isChecked());
        // Clicking the box itself unticks it, and the button becomes disabled again even though
        // all three fields are still valid.
        QTest::mouseClick(termsBox(p.form), Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(!registerButton(p.form)->isEnabled());
    }

    void strengthMeterFollowsThePassword() {
        test::ClientFixture c;
        Page p(c);
        // "abc123" is letters and digits; its label is expected to come with the warning colour on
        // the bar.
        QTest::keyClicks(passwordField(p.form)->lineEdit(), QStringLiteral("abc123"));
        QCOMPARE(strengthIndicator(p.form)->labelText(), QStringLiteral("强度: 中"));
        QCOMPARE(barColour(strengthIndicator(p.form)), AppColors::warning.colour());
        // keyClicks appends, so the password becomes "abc123!", and the added symbol moves it to
        // the level drawn in the success colour.
        QTest::keyClicks(passwordField(p.form)->lineEdit(), QStringLiteral("!"));
        QCOMPARE(strengthIndicator(p.form)->labelText(), QStringLiteral("强度: 强"));
        QCOMPARE(barColour(strengthIndicator(p.form)), AppColors::success.colour());
        // Cleared before typing, so the meter sees only the three letters "abc", the level drawn
        // in the error colour.
        passwordField(p.form)->lineEdit()->clear();
        QTest::keyClicks(passwordField(p.form)->lineEdit(), QStringLiteral("abc"));
        QCOMPARE(strengthIndicator(p.form)->labelText(), QStringLiteral("强度: 弱"));
        QCOMPARE(barColour(strengthIndicator(p.form)), AppColors::error.colour());
        passwordField(p.form)->lineEdit()->clear();
        // Emptying the password hides the meter, the same rule checked in inlineChecksAndEnabling.
        QVERIFY(!strengthIndicator(p.form)->isVisibleTo(p.form));
    }

    void eyeButtonsShowWhatAPressDoes() {
        test::ClientFixture c;
        Page p(c);
        AppTextField* password = passwordField(p.form);
        // The password field starts obscured; one press on its eye button reveals it.
        QVERIFY(password->isObscured());
        QTest::mouseClick(test::visibilityButtonOf(password), Qt::LeftButton);
        QVERIFY(!password->isObscured());
        QVERIFY(confirmField(p.form)->isObscured());  // each field has its own flag
        // Rebuilding the page keeps the flag it was told.
        QTest::keyClicks(usernameField(p.form)->lineEdit(), QStringLiteral("a"));
        QVERIFY(!password->isObscured());
    }

    void registeringOpensTheCatalogSignedIn() {
        test::ClientFixture c;
        Page p(c);
        p.fill(QStringLiteral("  newplayer1 "), QStringLiteral("secret1"),
               QStringLiteral("secret1"), true);
        // A name with spaces around it breaks the rule; the trimmed form is what is sent.
        QVERIFY(!registerButton(p.form)->isEnabled());
        p.fill(QStringLiteral("newplayer1"), QStringLiteral("secret1"), QStringLiteral("secret1"),
               true);
        // The button is enabled here only because the second fill gave a name without surrounding
        // spaces.
        QTest::mouseClick(registerButton(p.form), Qt::LeftButton);
        // QTRY waits for registration and the sign-in after it to complete; the register route is
        // then no longer on the stack, since only two routes remain.
        QTRY_COMPARE(test::shell::navigatorOf(p.app)->currentRouteName(),
                     QStringLiteral("/scripts"));
        QCOMPARE(test::shell::navigatorOf(p.app)->count(), 2);  // the login page stays underneath
        QVERIFY(qobject_cast<MainShell*>(test::shell::navigatorOf(p.app)->currentWidget()));
        // The window-state listener switches to the "main" scope once the main shell is showing.
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("main"));
        const AuthState& state = c.container.read(authProvider)->state();
        QVERIFY(state.isAuthenticated());
        // state.user is dereferenced only after isAuthenticated has passed.
        QCOMPARE(state.user->username, QStringLiteral("newplayer1"));
    }

    // The account is created but the sign-in after it fails: the login page says so, with the
    // name filled in, and signing in there works.
    void registeredButNotSignedInGoesToTheLoginPage() {
        test::ClientFixture c;
        devservice::ScriptedAnswer down;
        down.status = 503;
        down.body = R"({"code":9003,"message":"服务维护中"})";
        // Only the login request is scripted to fail with 503; the registration request reaches
        // the local service as usual, so the account is created.
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), down);
        Page p(c);
        p.fill(QStringLiteral("newplayer2"), QStringLiteral("secret1"), QStringLiteral("secret1"),
               true);
        QTest::mouseClick(registerButton(p.form), Qt::LeftButton);
        // The whole stack becomes the single "/" route, with nothing from the register flow left
        // below it.
        QTRY_COMPARE(test::shell::navigatorOf(p.app)->routeNames(),
                     QStringList{QStringLiteral("/")});
        auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(p.app)->currentWidget());
        QVERIFY(login);
        QCOMPARE(usernameField(loginForm(login))->text(), QStringLiteral("newplayer2"));
        QTRY_VERIFY(errorBanner(loginForm(login))->isVisibleTo(loginForm(login)));
        // The banner joins a registration-success text with the message from the 503 body, shown
        // in parentheses.
        QCOMPARE(errorBanner(loginForm(login))->message(),
                 QStringLiteral("注册成功，请登录（服务维护中）"));
        QVERIFY(!c.container.read(authProvider)->state().isAuthenticated());

        // Only the password is typed, because the login page already carries the registered name.
        QTest::keyClicks(passwordField(loginForm(login))->lineEdit(), QStringLiteral("secret1"));
        QTest::mouseClick(loginButton(loginForm(login)), Qt::LeftButton);
        QTRY_COMPARE(test::shell::navigatorOf(p.app)->currentRouteName(),
                     QStringLiteral("/scripts"));
    }

    // A registration that completes after the user went back to the login page still ends on
    // the main frame, signed in.
    void registrationCompletedAfterLeavingEndsOnTheMainFrame() {
        test::ClientFixture c;
        Page p(c);
        p.fill(QStringLiteral("newplayer3"), QStringLiteral("secret1"), QStringLiteral("secret1"),
               true);
        devservice::ScriptedAnswer slow;
        // A successful registration answer, delayed by 500 ms so the user can leave the page
        // before it arrives.
        slow.body =
            R"({"code":0,"data":{"user":{"id":"77","username":"newplayer3","email":"","status":"active","created_at":"2026-12-15T08:00:00+08:00"},"message":"注册成功"}})";
        slow.delayMs = 500;
        // The account exists on the service; the client's own request is answered slowly.
        c.f.registerAccount(QStringLiteral("newplayer3"), QStringLiteral("secret1"));
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"), slow);
        // The login link is pressed straight after the register button, while the delayed answer
        // is still pending.
        QTest::mouseClick(registerButton(p.form), Qt::LeftButton);
        QTest::mouseClick(loginLink(p.form), Qt::LeftButton);  // back to the login page
        // Leaving happens at once, before the delayed registration answer comes back.
        QCOMPARE(test::shell::navigatorOf(p.app)->currentRouteName(), QStringLiteral("/"));
        // QTRY waits for the delayed answer and the sign-in that follows it to move the app to
        // "/scripts".
        QTRY_COMPARE(test::shell::navigatorOf(p.app)->currentRouteName(),
                     QStringLiteral("/scripts"));
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("main"));
        QVERIFY(c.container.read(authProvider)->state().isAuthenticated());
    }

    void refusedRegistrationShowsTheBannerUntilAnEdit() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        Page p(c);
        p.fill(kUser, QStringLiteral("secret1"), QStringLiteral("secret1"), true);
        QTest::mouseClick(registerButton(p.form), Qt::LeftButton);
        // The service refuses kUser because it was registered at the start of this test.
        QTRY_VERIFY(errorBanner(p.form)->isVisible());
        QVERIFY(errorBanner(p.form)->message().contains(QStringLiteral("用户已存在")));
        QCOMPARE(usernameField(p.form)->text(), kUser);  // inputs keep their contents
        // The button is enabled again after the refusal, so the user can retry without retyping.
        QVERIFY(registerButton(p.form)->isEnabled());
        QCOMPARE(test::shell::navigatorOf(p.app)->currentRouteName(), QStringLiteral("/register"));
        // Any edit hides the banner; here one character added to the confirmation, which then no
        // longer matches the password.
        QTest::keyClicks(confirmField(p.form)->lineEdit(), QStringLiteral("x"));
        QVERIFY(!errorBanner(p.form)->isVisible());
    }

    void buttonShowsASpinnerWhileRegistering() {
        test::ClientFixture c;
        devservice::ScriptedAnswer slow;
        // A refusal, delayed by 600 ms, so the page stays open and the button can be watched both
        // while the request is pending and after it returns.
        slow.body = R"({"code":3002,"message":"用户已存在","data":null})";
        slow.delayMs = 600;
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/register"), slow);
        Page p(c);
        p.fill(QStringLiteral("player02"), QStringLiteral("secret1"), QStringLiteral("secret1"),
               true);
        QTest::mouseClick(registerButton(p.form), Qt::LeftButton);
        // While the request is pending, the button is disabled and shows its spinner.
        QTRY_VERIFY(!registerButton(p.form)->isEnabled());
        QVERIFY(spinnerOf(registerButton(p.form))->isVisible());
        // Once the refusal arrives, the button is enabled again and the spinner is hidden.
        QTRY_VERIFY(registerButton(p.form)->isEnabled());
        QVERIFY(!spinnerOf(registerButton(p.form))->isVisible());
    }

    void errorFromTheLoginPageIsNotCarriedOver() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        auto auth = c.container.read(authProvider);
        // The lambda captures nothing and takes the shared_ptr by value, so the coroutine frame
        // holds its own copy and the Auth stays alive until test::await has run the login to its
        // end.
        test::await([](std::shared_ptr<Auth> a) -> QCoro::Task<> {
            const Credentials nobody{QStringLiteral("nobody01"), QStringLiteral("x")};
            const DeviceDescription device{QStringLiteral("d"), QStringLiteral("n"),
                                           QStringLiteral("pc")};
            co_await a->login(nobody, device);
        }(auth));
        // Signing in with an unknown account leaves an error message in the shared auth state.
        QVERIFY(auth->state().errorMessage);
        test::shell::navigatorOf(app)->push(QStringLiteral("/register"));
        // Opening the register page clears that message, so the login page's failure is not shown
        // here.
        QTRY_VERIFY(!auth->state().errorMessage);
    }

    // The configuration is fetched as the page opens, so the first press finds the links.
    void policyLinksOpenFromTheConfiguration() {
        test::ClientFixture c;
        Page p(c);
        // The links open once the configuration has arrived.
        QTRY_VERIFY(!c.container.read(systemConfigProvider)->state().isEmpty());
        // Exactly one configuration request is made when the page opens.
        QTRY_COMPARE(
            c.f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"))
                .size(),
            1);
        // Emitting linkActivated with the link ids stands in for clicking the rich-text links in
        // the terms text.
        Q_EMIT termsText(p.form)->linkActivated(QStringLiteral("agreement"));
        // urlOpener records every URL it is asked to open; the default fixture configuration
        // supplies these two.
        QCOMPARE(
            c.urlOpener->opened,
            QList<QUrl>({QUrl(QStringLiteral("https://www.tarnwick.example/legal/agreement"))}));
        Q_EMIT termsText(p.form)->linkActivated(QStringLiteral("privacy"));
        QCOMPARE(c.urlOpener->opened.last(),
                 QUrl(QStringLiteral("https://www.tarnwick.example/legal/privacy")));
        // With refuse set, the opener reports failure and the page answers with a toast naming the
        // privacy policy.
        c.urlOpener->refuse = true;
        Q_EMIT termsText(p.form)->linkActivated(QStringLiteral("privacy"));
        QCOMPARE(p.toast(), QStringLiteral("无法打开隐私政策"));
        QVERIFY(!termsBox(p.form)->isChecked());  // links never tick the box
    }

    void policyLinkFailures_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // "<drop>": no entry
        QTest::addColumn<QString>("toast");
        // A missing entry and an empty one both give the same toast as a configuration that never
        // arrived.
        QTest::newRow("agreement missing") << "agreement"
                                           << "system.user_agreement"
                                           << "<drop>"
                                           << "功能开发中...";
        QTest::newRow("agreement empty") << "agreement"
                                         << "system.user_agreement"
                                         << ""
                                         << "功能开发中...";
        // A URL with no path counts as invalid and gets the invalid-address toast for that policy.
        QTest::newRow("agreement without a path") << "agreement"
                                                  << "system.user_agreement"
                                                  << "https://www.tarnwick.example"
                                                  << "用户协议地址无效";
        // A space inside the host keeps the URL from parsing.
        QTest::newRow("privacy does not parse") << "privacy"
                                                << "system.privacy_policy"
                                                << "http://exa mple.com/p"
                                                << "隐私政策地址无效";
        // Only web pages open: a file link could start a program, a script link run code.
        QTest::newRow("agreement as a file") << "agreement"
                                             << "system.user_agreement"
                                             << "file:///etc/passwd"
                                             << "用户协议地址无效";
        QTest::newRow("privacy as a script") << "privacy"
                                             << "system.privacy_policy"
                                             << "javascript:/alert(1)"
                                             << "隐私政策地址无效";
    }
    void policyLinkFailures() {
        QFETCH(QString, which);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, toast);
        devservice::Options o = test::ClientFixture::defaultOptions();
        // "<drop>" maps to std::nullopt, which removes the key from the service's configuration;
        // any other value is served as written.
        o.config[key] = value == QLatin1String("<drop>") ? std::nullopt : std::optional(value);
        test::ClientFixture c(o);
        Page p(c);
        QTRY_VERIFY(
            !c.f.service
                 ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"))
                 .isEmpty());
        // The wait only sees the request, so the extra 200 ms lets the answer arrive and be stored
        // before the link is pressed.
        QTest::qWait(200);
        Q_EMIT termsText(p.form)->linkActivated(which);
        QCOMPARE(p.toast(), toast);
        // No failure case may reach the opener.
        QVERIFY(c.urlOpener->opened.isEmpty());
    }

    // A configuration that failed to arrive is asked for again when a link is pressed.
    void policyLinkRetriesAFailedConfiguration() {
        test::ClientFixture c;
        devservice::ScriptedAnswer broken;
        broken.status = 500;
        broken.body = R"({"code":9001,"message":"维护"})";
        const QString path = QStringLiteral("/api/v1/client/system-config");
        // The configuration endpoint answers 500, so the fetch made when the page opens fails.
        c.f.service->script(QStringLiteral("GET"), path, broken);
        Page p(c);
        QTRY_COMPARE(c.f.service->requestsTo(QStringLiteral("GET"), path).size(), 1);
        QTest::qWait(200);
        Q_EMIT termsText(p.form)->linkActivated(QStringLiteral("agreement"));
        // With no configuration stored, the first press gives the same toast as a missing entry
        // and starts a second fetch.
        QCOMPARE(p.toast(), QStringLiteral("功能开发中..."));
        QTRY_COMPARE(c.f.service->requestsTo(QStringLiteral("GET"), path).size(), 2);
        QTest::qWait(200);
        // After the second fetch the stored configuration has the agreement URL, so this press
        // opens it.
        Q_EMIT termsText(p.form)->linkActivated(QStringLiteral("agreement"));
        QCOMPARE(
            c.urlOpener->opened,
            QList<QUrl>({QUrl(QStringLiteral("https://www.tarnwick.example/legal/agreement"))}));
    }

    void loginLinkReplacesTheRoute() {
        test::ClientFixture c;
        Page p(c);
        QTest::mouseClick(loginLink(p.form), Qt::LeftButton);
        QCOMPARE(test::shell::navigatorOf(p.app)->currentRouteName(), QStringLiteral("/"));
        // The register route is replaced by the login route rather than popped, so two "/" entries
        // remain, the starting login page still underneath.
        QCOMPARE(test::shell::navigatorOf(p.app)->routeNames(),
                 QStringList({QStringLiteral("/"), QStringLiteral("/")}));
    }

    void narrowAt900() {
        test::ClientFixture c;
        Page p(c);
        // At 900 pixels wide the scaffold uses its narrow layout; one pixel more switches it to
        // the wide one.
        p.app.resize(900, 700);
        QTRY_VERIFY(!scaffoldOf(p.page)->isWide());
        p.app.resize(901, 700);
        QTRY_VERIFY(scaffoldOf(p.page)->isWide());
    }
};

QTEST_MAIN(TestRegisterPage)
#include "tst_register_page.moc"
