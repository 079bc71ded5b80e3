// Pictures of the sign-in pages and the main frame at 1000 × 700 (the login page also at 900),
// written next to the build for review and for the README.

#include <QApplication>
#include <QPainter>
#include <QTest>

#include "client_fixture.h"
#include "controls/app_text_field.h"
#include "pages/auth_scaffold.h"
#include "pages/auth_widgets.h"
#include "pages/login_page.h"
#include "pages/register_page.h"
#include "routes/my_app.h"
#include "shell/customer_service_dialog.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/top_bar.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {
QString shot(const char* name) {
    return QStringLiteral(TARNWICK_SCREENSHOT_DIR "/") + QLatin1String(name) +
           QStringLiteral(".png");
}

void settle(MyApp& app, QSize size) {
    app.resize(size);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTest::qWait(200);
}

void type(AppTextField* field, const QString& text) {
    QTest::keyClicks(field->lineEdit(), text);
}
}  // namespace

class TestPageScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    void loginWideAndNarrow() {
        test::ClientFixture c;
        MyApp app(c.container);
        settle(app, QSize(1000, 700));
        auto* page = qobject_cast<LoginPage*>(app.navigator()->currentWidget());
        QVERIFY(page->scaffold()->isWide());
        QVERIFY(app.grab().save(shot("login_wide")));
        app.resize(900, 700);
        QTest::qWait(200);
        QVERIFY(!page->scaffold()->isWide());
        QVERIFY(app.grab().save(shot("login_narrow_900")));
    }

    void loginWithErrorBanner() {
        test::ClientFixture c;
        MyApp app(c.container);
        settle(app, QSize(1000, 700));
        LoginForm* form = qobject_cast<LoginPage*>(app.navigator()->currentWidget())->form();
        type(form->usernameField(), QStringLiteral("nobody01"));
        type(form->passwordField(), QStringLiteral("secret1"));
        QTest::mouseClick(form->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(form->errorBanner()->isVisible());
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("login_error")));
    }

    void registrationWithMismatchAndStrength() {
        test::ClientFixture c;
        MyApp app(c.container);
        settle(app, QSize(1000, 700));
        app.navigator()->push(QStringLiteral("/register"));
        auto* page = qobject_cast<RegisterPage*>(app.navigator()->currentWidget());
        QTest::qWait(100);
        type(page->form()->usernameField(), QStringLiteral("player_01"));
        type(page->form()->passwordField(), QStringLiteral("abc12345"));
        type(page->form()->confirmField(), QStringLiteral("abc1234"));
        QTest::qWait(100);
        QVERIFY(app.grab().save(shot("register")));
    }

    void mainShellWithCustomerService() {
        test::ClientFixture c;
        MyApp app(c.container);
        settle(app, QSize(1000, 700));
        app.navigator()->replace(QStringLiteral("/scripts"));
        QTest::qWait(100);
        auto* shell = qobject_cast<MainShell*>(app.navigator()->currentWidget());
        QVERIFY(shell);
        QVERIFY(app.grab().save(shot("main_shell")));
        shell->topBar()->openCustomerService();
        CustomerServiceDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = app.findChild<CustomerServiceDialog*>()) != nullptr);
        QTRY_VERIFY(!dialog->isWaiting());
        QTest::qWait(100);
        // The dialog is drawn inside the window, over its scrim.
        QVERIFY(app.grab().save(shot("main_shell_customer_service")));
    }
};

QTEST_MAIN(TestPageScreenshots)
#include "tst_page_screenshots.moc"
