// The 60-second resend countdown of the code-entry dialogs, one table over both: the password
// reset (by phone and by e-mail) and the contact binding (phone and e-mail). The clock is a fake
// one handed in through the container and moved by hand; the sends go to the local service.

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "account/account_code_flow.h"
#include "client_fixture.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/captcha_input_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/binding_dialogs.h"
#include "dialogs/forgot_password_dialog.h"
#include "dialogs/reset_method_card.h"
#include "dialogs/verification_code_dialog.h"
#include "infrastructure_providers.h"
#include "theme/app_theme.h"
#include "ui_find.h"
#include "verification_parts.h"

using namespace tarnwick;
using test::await;

namespace {
enum class Form { resetByPhone, resetByEmail, bindPhone, bindEmail };

devservice::ScriptedAnswer accepted() {
    devservice::ScriptedAnswer a;
    a.status = 200;
    a.body = R"({"code":0,"message":"ok","data":null})";
    a.contentType = "application/json";
    return a;
}

// One open dialog, in its code step, as the table sees it.
struct Opened {
    DialogFrame* dialog = nullptr;
    AccountCodeFlow* flow = nullptr;
    QPushButton* resend = nullptr;
    QString idleText;  // the resend link when it may be pressed
};

QCoro::Task<> run(QCoro::Task<bool> task) {
    co_await std::move(task);
}

// Opens `form` over `window`, fills in its first step and sends, the service accepting.
Opened openAndSend(Form form, QWidget* window, test::ClientFixture& c) {
    const bool reset = form == Form::resetByPhone || form == Form::resetByEmail;
    const bool phone = form == Form::resetByPhone || form == Form::bindPhone;
    const QString contact =
        phone ? QStringLiteral("13800138000") : QStringLiteral("player@example.com");
    const QString route = reset   ? QStringLiteral("/api/v1/auth/send-reset-code")
                          : phone ? QStringLiteral("/api/v1/users/me/send-phone-code")
                                  : QStringLiteral("/api/v1/users/me/send-email-code");
    // Accepted twice: the first send and the resend.
    c.f.service->script(QStringLiteral("POST"), route, accepted());
    c.f.service->script(QStringLiteral("POST"), route, accepted());
    Opened o;
    if (reset) {
        startDetached(showForgotPasswordDialog(window, c.container), {});
        ForgotPasswordDialog* d = nullptr;
        if (!QTest::qWaitFor([&] { return (d = window->findChild<ForgotPasswordDialog*>()); },
                             test::kClientWaitMs))
            return o;
        QTest::mouseClick(test::find<ResetMethodCard>(d, phone ? QStringLiteral("通过手机号找回")
                                                               : QStringLiteral("通过邮箱找回")),
                          Qt::LeftButton);
        // The dialog's flow, alive while the dialog watches it.
        AccountCodeFlow* flow = c.container.read(passwordResetCodeFlowProvider).get();
        if (!QTest::qWaitFor([&] { return flow->state().captchaId.has_value(); },
                             test::kClientWaitMs))
            return o;
        test::type(test::field(d, phone ? QStringLiteral("手机号") : QStringLiteral("邮箱地址"))
                       ->lineEdit(),
                   contact);
        test::type(test::find<CaptchaInputField>(d)->lineEdit(),
                   c.f.service->captchaAnswer(*flow->state().captchaId));
        test::find<BusyButton>(d, QStringLiteral("发送验证码"))->click();
        if (!QTest::qWaitFor([&] { return d->step() == ForgotPasswordDialog::Step::inputCode; },
                             test::kClientWaitMs))
            return o;
        o = {d, flow, test::find<QPushButton>(d, QStringLiteral("resendLink")),
             QStringLiteral("重新发送")};
    } else {
        // The binding calls are the signed-in user's.
        if (!c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123"))) return o;
        startDetached(run(showBindDialog(window, c.container,
                                         phone ? ContactKind::phone : ContactKind::email)),
                      {});
        VerificationCodeDialog* d = nullptr;
        if (!QTest::qWaitFor([&] { return (d = window->findChild<VerificationCodeDialog*>()); },
                             test::kClientWaitMs))
            return o;
        // The dialog's flow, alive while the dialog watches it.
        AccountCodeFlow* flow = c.container.read(contactCodeFlowProvider).get();
        if (!QTest::qWaitFor([&] { return flow->state().captchaId.has_value(); },
                             test::kClientWaitMs))
            return o;
        test::type(test::verification::targetField(d)->lineEdit(), contact);
        test::type(test::verification::captchaField(d)->lineEdit(),
                   c.f.service->captchaAnswer(*flow->state().captchaId));
        if (!test::verification::pressPrimary(d)) return o;
        if (test::verification::stepShown(d) != VerificationCodeDialog::Step::inputCode) return o;
        o = {d, flow, test::verification::resendLink(d), QStringLiteral("重新获取")};
    }
    return o;
}
}  // namespace

Q_DECLARE_METATYPE(Form)

class TestCodeCountdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    void countdown_data() {
        QTest::addColumn<Form>("form");
        QTest::newRow("password reset by phone") << Form::resetByPhone;
        QTest::newRow("password reset by e-mail") << Form::resetByEmail;
        QTest::newRow("binding a phone") << Form::bindPhone;
        QTest::newRow("binding an e-mail") << Form::bindEmail;
    }
    void countdown() {
        QFETCH(Form, form);
        test::ClientFixture c;
        auto clock = std::make_shared<test::FakeClock>();
        c.container.overrideWithValue<Clock>(clockProvider, clock);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        const Opened o = openAndSend(form, &window, c);
        QVERIFY(o.dialog);
        QPushButton* resend = o.resend;

        // Sent: 60 seconds, the link disabled.
        QCOMPARE(resend->text(), QStringLiteral("60秒后重发"));
        QVERIFY(!resend->isEnabled());
        clock->advance(1);
        o.flow->tick();
        QCOMPARE(resend->text(), QStringLiteral("59秒后重发"));
        // A late tick, 29 seconds on: the seconds come from the clock, not from the ticks.
        clock->advance(29);
        o.flow->tick();
        QCOMPARE(resend->text(), QStringLiteral("30秒后重发"));
        // The one-second timer ticks by itself.
        clock->advance(5);
        QTRY_COMPARE(resend->text(), QStringLiteral("25秒后重发"));
        clock->advance(24);
        o.flow->tick();
        QCOMPARE(resend->text(), QStringLiteral("1秒后重发"));
        QVERIFY(!resend->isEnabled());
        // At 0: the link may be pressed, and pressing it sends again and restarts at 60.
        clock->advance(1);
        o.flow->tick();
        QCOMPARE(resend->text(), o.idleText);
        QVERIFY(resend->isEnabled());
        QCOMPARE(o.flow->state().countdownSeconds, 0);
        QTest::mouseClick(resend, Qt::LeftButton);
        QTRY_COMPARE(resend->text(), QStringLiteral("60秒后重发"));
        QVERIFY(!resend->isEnabled());
        o.dialog->reject();
    }
};

QTEST_MAIN(TestCodeCountdown)
#include "tst_code_countdown.moc"
