// "忘记密码？" on the real dialog against the local service: the four steps, their rules and
// texts, the step indicator, and signing in with the new password. The countdown's table is
// tst_code_countdown.

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/captcha_input_field.h"
#include "controls/toast_helper.h"
#include "dialogs/forgot_password_dialog.h"
#include "dialogs/reset_method_card.h"
#include "dialogs/step_indicator.h"
#include "infrastructure_providers.h"
#include "pages/sign_in/login_form.h"
#include "pages/sign_in/login_page.h"
#include "root/my_app.h"
#include "services/captcha_api_service.h"
#include "services/user_api_service.h"
#include "shell/navigator.h"
#include "shell_parts.h"
#include "sign_in_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");
const QString kPhone = QStringLiteral("13800138000");

// An account with a bound phone number, signed out again, and the login window.
struct Forgotten {
    Forgotten() {
        auto auth = c.container.read(authProvider);
        ready = c.signIn(kUser, kPassword);
        const auto captcha = await(c.container.read(captchaApiServiceProvider)->getCaptcha());
        ready = ready && captcha.isSuccess();
        if (!ready) return;
        const auto users = c.container.read(userApiServiceProvider);
        const CaptchaAnswer answer{captcha.value().captchaId,
                                   c.f.service->captchaAnswer(captcha.value().captchaId)};
        // Bound as the bare number: the service keeps its resend pause per number as written,
        // and the reset below writes it with "+86".
        ready = await(users->sendPhoneCode(answer, kPhone)).isSuccess() &&
                await(users->bindPhone(kPhone, c.f.service->lastCodeSentTo(kPhone))).isSuccess();
        await(auth->logout());
        app = c.startWindow();
        app->resize(1000, 700);
        app->show();
        app->activateWindow();
    }
    LoginPage* login() const {
        return qobject_cast<LoginPage*>(test::shell::navigatorOf(*app)->currentWidget());
    }
    ForgotPasswordDialog* open() {
        QTest::mouseClick(test::sign_in::forgotLink(login()), Qt::LeftButton);
        ForgotPasswordDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = app->findChild<ForgotPasswordDialog*>()); },
                             test::kClientWaitMs))
            return nullptr;
        return dialog;
    }
    QString toast() const { return test::toastText(); }
    // The reset's own state, as the open dialog shows it.
    AccountCodeFlowState flow() { return c.container.read(passwordResetCodeFlowProvider)->state(); }

    test::ClientFixture c;
    bool ready = false;
    std::unique_ptr<MyApp> app;
};

QString error(AppTextField* field) {
    return field->errorText().value_or(QString());
}

// The dialog's parts, found by what the user reads on them.
AppTextField* emailField(const QWidget* d) {
    return test::field(d, QStringLiteral("邮箱地址"));
}
AppTextField* phoneField(const QWidget* d) {
    return test::field(d, QStringLiteral("手机号"));
}
AppTextField* codeField(const QWidget* d) {
    return test::field(d, QStringLiteral("验证码"));
}
AppTextField* passwordField(const QWidget* d) {
    return test::field(d, QStringLiteral("新密码"));
}
AppTextField* confirmField(const QWidget* d) {
    return test::field(d, QStringLiteral("确认新密码"));
}
CaptchaInputField* captchaField(const QWidget* d) {
    return test::find<CaptchaInputField>(d);
}
ResetMethodCard* phoneOption(const QWidget* d) {
    return test::find<ResetMethodCard>(d, QStringLiteral("通过手机号找回"));
}
ResetMethodCard* emailOption(const QWidget* d) {
    return test::find<ResetMethodCard>(d, QStringLiteral("通过邮箱找回"));
}
BusyButton* sendButton(const QWidget* d) {
    return test::find<BusyButton>(d, QStringLiteral("发送验证码"));
}
QPushButton* verifyButton(const QWidget* d) {
    return test::find<QPushButton>(d, QStringLiteral("验证"));
}
BusyButton* resetButton(const QWidget* d) {
    return test::find<BusyButton>(d, QStringLiteral("重置密码"));
}
// Its text counts down, so it goes by its object name.
QPushButton* resendLink(const QWidget* d) {
    return test::find<QPushButton>(d, QStringLiteral("resendLink"));
}
QPushButton* backLink(const QWidget* d) {
    return test::find<QPushButton>(d, QStringLiteral("backLink"));
}
QLabel* sentToLabel(const QWidget* d) {
    return test::find<QLabel>(d, QStringLiteral("authHint"));
}
StepIndicator* indicator(const QWidget* d) {
    return test::find<StepIndicator>(d);
}
QString title(const QWidget* d) {
    return test::find<QLabel>(d, QStringLiteral("resetTitle"))->text();
}
QString subtitle(const QWidget* d) {
    return test::find<QLabel>(d, QStringLiteral("accountDialogSubtitle"))->text();
}
// Circle 1..3 of the indicator: "active", "completed" or "idle" as drawn, the text in it, and
// the label under it.
QString circleState(const StepIndicator* i, int n) {
    return test::findAt<QLabel>(i, QStringLiteral("stepCircle"), n - 1)
        ->property("state")
        .toString();
}
QString circleText(const StepIndicator* i, int n) {
    return test::findAt<QLabel>(i, QStringLiteral("stepCircle"), n - 1)->text();
}
QString stepLabel(const StepIndicator* i, int n) {
    return test::findAt<QLabel>(i, QStringLiteral("stepLabel"), n - 1)->text();
}

// Presses a busy button, the keyboard focus staying in the field, and waits until the request it
// started has its answer.
void pressAndWait(BusyButton* button) {
    button->click();
    QVERIFY(QTest::qWaitFor([button] { return !button->isBusy(); }, test::kClientWaitMs));
}
}  // namespace

class TestPasswordReset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    void byPhoneThenSignInWithTheNewPassword() {
        Forgotten f;
        QVERIFY(f.ready);
        f.c.f.service->clearRequests();
        ForgotPasswordDialog* d = f.open();
        QVERIFY(d);
        // The captcha loads at once, before any method is chosen.
        QTRY_COMPARE(
            f.c.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"))
                .size(),
            1);
        QCOMPARE(title(d), QStringLiteral("找回密码"));
        QCOMPARE(subtitle(d), QStringLiteral("请选择验证方式"));
        QVERIFY(!indicator(d)->isVisible());
        QCOMPARE(phoneOption(d)->accessibleName(), QStringLiteral("通过手机号找回"));
        QCOMPARE(emailOption(d)->accessibleName(), QStringLiteral("通过邮箱找回"));

        QTest::mouseClick(phoneOption(d), Qt::LeftButton);
        QCOMPARE(title(d), QStringLiteral("手机找回"));
        QCOMPARE(subtitle(d), QStringLiteral("请输入您的注册手机号"));
        QVERIFY(indicator(d)->isVisible());
        QCOMPARE(circleState(indicator(d), 1), QStringLiteral("active"));
        QCOMPARE(stepLabel(indicator(d), 1), QStringLiteral("验证手机"));
        QCOMPARE(circleState(indicator(d), 2), QStringLiteral("idle"));

        // The number's rules; a failing number leaves the captcha unchecked.
        QTest::mouseClick(sendButton(d), Qt::LeftButton);
        QCOMPARE(error(phoneField(d)), QStringLiteral("请输入手机号"));
        for (const QString& bad : {QStringLiteral("1380013800"), QStringLiteral("12800138000")}) {
            test::type(phoneField(d)->lineEdit(), bad);
            QTest::mouseClick(sendButton(d), Qt::LeftButton);
            QCOMPARE(error(phoneField(d)), QStringLiteral("请输入正确的手机号"));
            QCOMPARE(f.flow().captchaError, std::nullopt);
        }
        test::type(phoneField(d)->lineEdit(), kPhone + QStringLiteral("5"));
        QCOMPARE(phoneField(d)->text(), kPhone);  // at most 11
        QTest::mouseClick(sendButton(d), Qt::LeftButton);
        QCOMPARE(f.flow().captchaError, std::optional<QString>(QStringLiteral("请输入图形验证码")));
        // A wrong answer: a new captcha, the answer emptied, the refusal under it.
        QTRY_VERIFY(f.flow().captchaId.has_value());
        test::type(captchaField(d)->lineEdit(), QStringLiteral("00x0"));
        pressAndWait(sendButton(d));
        QCOMPARE(f.flow().captchaError,
                 std::optional<QString>(QStringLiteral("图形验证码错误或已失效")));
        QCOMPARE(captchaField(d)->text(), QString());
        QTRY_COMPARE(test::captchaBoxShows(captchaField(d)), QStringLiteral("image"));

        // The right answer: the code step; the number went with "+86" and is shown without.
        test::type(captchaField(d)->lineEdit(), f.c.f.service->captchaAnswer(*f.flow().captchaId));
        QTest::keyClick(captchaField(d)->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(d->step(), ForgotPasswordDialog::Step::inputCode);
        QCOMPARE(f.toast(), QStringLiteral("验证码已发送至您的手机"));
        const auto sent = f.c.f.service->requestsTo(QStringLiteral("POST"),
                                                    QStringLiteral("/api/v1/auth/send-reset-code"));
        QVERIFY(sent.last().body.contains("\"+8613800138000\""));
        QCOMPARE(title(d), QStringLiteral("验证身份"));
        QCOMPARE(subtitle(d), QStringLiteral("我们已向您的手机发送了验证码"));
        QCOMPARE(sentToLabel(d)->text(), QStringLiteral("验证码已发送至 ") + kPhone);
        QCOMPARE(resendLink(d)->text(), QStringLiteral("60秒后重发"));
        QVERIFY(!resendLink(d)->isEnabled());
        QCOMPARE(circleText(indicator(d), 1), QStringLiteral("✓"));
        QCOMPARE(circleState(indicator(d), 1), QStringLiteral("completed"));
        QCOMPARE(circleState(indicator(d), 2), QStringLiteral("active"));

        // The code is checked here for its length only.
        test::type(codeField(d)->lineEdit(), QStringLiteral("12345"));
        QTest::mouseClick(verifyButton(d), Qt::LeftButton);
        QCOMPARE(error(codeField(d)), QStringLiteral("验证码长度不正确"));
        const QString code = f.c.f.service->lastCodeSentTo(QStringLiteral("+86") + kPhone);
        test::type(codeField(d)->lineEdit(), code);
        QTest::mouseClick(verifyButton(d), Qt::LeftButton);
        QCOMPARE(d->step(), ForgotPasswordDialog::Step::inputPassword);
        QCOMPARE(title(d), QStringLiteral("设置新密码"));
        QCOMPARE(circleState(indicator(d), 3), QStringLiteral("active"));
        QCOMPARE(circleText(indicator(d), 2), QStringLiteral("✓"));

        // The password's rules, in order.
        QTest::mouseClick(resetButton(d), Qt::LeftButton);
        QCOMPARE(error(passwordField(d)), QStringLiteral("请输入新密码"));
        test::type(passwordField(d)->lineEdit(), QStringLiteral("12345"));
        QTest::mouseClick(resetButton(d), Qt::LeftButton);
        QCOMPARE(error(passwordField(d)), QStringLiteral("密码至少需要6个字符"));
        QCOMPARE(error(confirmField(d)), QString());
        const QString fresh = QStringLiteral(" new pass ");  // spaces are kept
        test::type(passwordField(d)->lineEdit(), fresh);
        QTest::mouseClick(resetButton(d), Qt::LeftButton);
        QCOMPARE(error(confirmField(d)), QStringLiteral("请再次输入新密码"));
        test::type(confirmField(d)->lineEdit(), QStringLiteral("other pass"));
        QTest::mouseClick(resetButton(d), Qt::LeftButton);
        QCOMPARE(error(confirmField(d)), QStringLiteral("两次输入的密码不一致"));
        // Refused once (an expired code, as the service words it): under the new password.
        devservice::ScriptedAnswer expired;
        expired.status = 200;
        expired.body = R"({"code":4101,"message":"验证码错误或已过期"})";
        expired.contentType = "application/json";
        f.c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/reset-password"),
                              expired);
        test::type(confirmField(d)->lineEdit(), fresh);
        pressAndWait(resetButton(d));
        QVERIFY(error(passwordField(d)).contains(QStringLiteral("验证码错误或已过期")));
        QCOMPARE(d->step(), ForgotPasswordDialog::Step::inputPassword);

        // Enter presses "重置密码" again: reset, the toast, and the new password signs in.
        test::ToastWatch toasts;
        QTest::keyClick(confirmField(d)->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(toasts.last(), QStringLiteral("密码重置成功，请使用新密码登录"));
        QTRY_VERIFY(!f.app->findChild<ForgotPasswordDialog*>());
        LoginForm* form = test::sign_in::loginForm(f.login());
        test::type(test::sign_in::usernameField(form)->lineEdit(), kUser);
        test::type(test::sign_in::passwordField(form)->lineEdit(), fresh);
        QTest::mouseClick(test::sign_in::loginButton(form), Qt::LeftButton);
        QTRY_COMPARE(test::shell::navigatorOf(*f.app)->currentRouteName(),
                     QStringLiteral("/scripts"));
    }

    void byEmailWithoutCaptcha() {
        Forgotten f;
        ForgotPasswordDialog* d = f.open();
        QTest::mouseClick(emailOption(d), Qt::LeftButton);
        QCOMPARE(title(d), QStringLiteral("邮箱找回"));
        QCOMPARE(subtitle(d), QStringLiteral("请输入您的注册邮箱"));
        QCOMPARE(stepLabel(indicator(d), 1), QStringLiteral("验证邮箱"));
        QVERIFY(!captchaField(d)->isVisible());
        QTest::mouseClick(sendButton(d), Qt::LeftButton);
        QCOMPARE(error(emailField(d)), QStringLiteral("请输入邮箱地址"));
        test::type(emailField(d)->lineEdit(), QStringLiteral("player@"));
        QTest::mouseClick(sendButton(d), Qt::LeftButton);
        QCOMPARE(error(emailField(d)), QStringLiteral("请输入正确的邮箱地址"));
        // No account has this address: the service's words under the field.
        test::type(emailField(d)->lineEdit(), QStringLiteral("nobody@example.com"));
        pressAndWait(sendButton(d));
        QVERIFY(!error(emailField(d)).isEmpty());
        QCOMPARE(d->step(), ForgotPasswordDialog::Step::inputAccount);
        const auto sent = f.c.f.service->requestsTo(QStringLiteral("POST"),
                                                    QStringLiteral("/api/v1/auth/send-reset-code"));
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.last().body.contains("\"captcha_code\":\"\""));
        QVERIFY(!sent.last().body.contains("\"phone\""));
    }

    // Any 6 characters move on to the new password, digits or not, without a service call: the
    // service judges the code only with the new password.
    void anySixCharactersMoveOn() {
        Forgotten f;
        QVERIFY(f.ready);
        ForgotPasswordDialog* d = f.open();
        QVERIFY(d);
        QTest::mouseClick(phoneOption(d), Qt::LeftButton);
        test::type(phoneField(d)->lineEdit(), kPhone);
        QTRY_VERIFY(f.flow().captchaId.has_value());
        test::type(captchaField(d)->lineEdit(), f.c.f.service->captchaAnswer(*f.flow().captchaId));
        pressAndWait(sendButton(d));
        QCOMPARE(d->step(), ForgotPasswordDialog::Step::inputCode);
        test::type(codeField(d)->lineEdit(), QStringLiteral("AB12cd"));
        QCOMPARE(codeField(d)->text(), QStringLiteral("AB12cd"));
        QTest::mouseClick(verifyButton(d), Qt::LeftButton);
        QCOMPARE(error(codeField(d)), QString());
        QCOMPARE(d->step(), ForgotPasswordDialog::Step::inputPassword);
        QVERIFY(
            f.c.f.service
                ->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/reset-password"))
                .isEmpty());
        // The step circles show "✓" or a number; a reader hears the step and where it stands.
        QStringList names;
        for (const QLabel* circle :
             indicator(d)->findChildren<QLabel*>(QStringLiteral("stepCircle")))
            names << circle->accessibleName();
        QCOMPARE(names, (QStringList{QStringLiteral("第1步 验证手机：已完成"),
                                     QStringLiteral("第2步 验证码：已完成"),
                                     QStringLiteral("第3步 重置密码：进行中")}));
    }

    // Closing while a send is on its way: nothing changes afterwards, nothing crashes.
    void closedWhileSending() {
        Forgotten f;
        devservice::ScriptedAnswer slow;
        slow.status = 200;
        slow.body = R"({"code":0,"message":"ok","data":null})";
        slow.contentType = "application/json";
        slow.delayMs = 400;
        f.c.f.service->script(QStringLiteral("POST"),
                              QStringLiteral("/api/v1/auth/send-reset-code"), slow);
        ForgotPasswordDialog* d = f.open();
        QTest::mouseClick(emailOption(d), Qt::LeftButton);
        test::type(emailField(d)->lineEdit(), QStringLiteral("player@example.com"));
        BusyButton* send = sendButton(d);
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(send->isBusy());
        QVERIFY(!send->isEnabled());
        QPointer<ForgotPasswordDialog> gone(d);
        QTest::mouseClick(backLink(d), Qt::LeftButton);
        QTRY_VERIFY(gone.isNull());
        QTest::qWait(600);  // the answer arrives to nobody
        QCOMPARE(f.toast(), QString());
    }
};

QTEST_MAIN(TestPasswordReset)
#include "tst_password_reset.moc"
