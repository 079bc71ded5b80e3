// Binding a phone or an e-mail address, unbinding and changing the e-mail, on the real dialogs
// against the local service: each step and its rules, going back from the code step, the
// captcha's states, and the service's refusals. The countdown's table is tst_code_countdown.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "account/account_code_flow.h"
#include "account/bind.h"
#include "account/bind_state.h"
#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/captcha_input_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/binding_dialogs.h"
#include "dialogs/verification_code_dialog.h"
#include "root/my_app.h"
#include "shell/navigator.h"
#include "theme/app_theme.h"
#include "ui_find.h"
#include "verification_parts.h"

using namespace tarnwick;
using test::await;

namespace {
// Used only to sign in through the fixture.
const QString kUser = QStringLiteral("player01");
// The default password; changeTheEmail types it again to confirm the unbind.
const QString kPassword = QStringLiteral("Secret 123");
// Eleven digits; the service receives it with "+86" in front, and the dialog masks it as
// 138****8000.
const QString kPhone = QStringLiteral("13800138000");

using test::answer;

// A signed-in client with its window open on the catalog.
struct Account {
    // The password is a parameter so unbindTakesThePasswordAsTyped can sign in with one that ends
    // in a space.
    explicit Account(const QString& password = kPassword) {
        app = c.openSignedIn(kUser, password);
        // Tests check signedIn before using app, which is null when signing in failed.
        signedIn = app != nullptr;
    }
    QString toast() const { return test::toastText(); }
    // Read from the fixture's container each call.
    std::shared_ptr<Auth> auth() { return c.container.read(authProvider); }

    // Declared before app, so app is destroyed first and the fixture it was built on still exists
    // while it goes.
    test::ClientFixture c;
    bool signedIn = false;
    std::unique_ptr<MyApp> app;
};

// Runs an entry function to its end, keeping its answer.
QCoro::Task<> keep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    *out = co_await std::move(task);
}

// The open verification dialog, with its captcha loaded.
VerificationCodeDialog* openDialog(Account& a) {
    VerificationCodeDialog* dialog = nullptr;
    // Assigns inside the predicate so the dialog found is kept; a timeout returns null rather than
    // failing, and callers then QVERIFY the result.
    if (!QTest::qWaitFor([&] { return (dialog = a.app->findChild<VerificationCodeDialog*>()); },
                         test::kClientWaitMs))
        return nullptr;
    // The captcha loads after the dialog appears; waiting for the image means a send made next
    // carries a captcha identifier.
    if (!QTest::qWaitFor(
            [&] {
                return test::captchaBoxShows(test::verification::captchaField(dialog)) ==
                       QLatin1String("image");
            },
            test::kClientWaitMs))
        return nullptr;
    return dialog;
}

AccountCodeFlowState flowState(Account& a) {
    // A copy of the state at the time of the call, so checks after a change call it again.
    return a.c.container.read(contactCodeFlowProvider)->state();
}

QString captchaAnswer(Account& a) {
    // Read afresh each call, so after a refresh it answers for the new captcha; with none loaded
    // the answer is empty.
    const auto id = a.c.container.read(contactCodeFlowProvider)->state().captchaId;
    return id ? a.c.f.service->captchaAnswer(*id) : QString();
}

}  // namespace

// Fills in the contact and the captcha's answer and sends, as the first step's button does.
void sendTo(Account& a, VerificationCodeDialog* dialog, const QString& contact) {
    // The contact goes first: the captcha is only judged once the contact passes its own rules.
    test::type(test::verification::targetField(dialog)->lineEdit(), contact);
    test::type(test::verification::captchaField(dialog)->lineEdit(), captchaAnswer(a));
    // pressPrimary returns once the send has ended, so the step shown can be checked right after.
    QVERIFY(test::verification::pressPrimary(dialog));
}

class TestAccountDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One stylesheet for the whole application, set once before the first test function.
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    // Runs after each test function, showing an empty toast with no parent before the next
    // function starts.
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    // What binding a phone number and binding an e-mail address each show and take.
    void eachChannelShowsItsOwn_data() {
        // One row per contact kind; each column is compared with the dialog's labels or its
        // first-step line edit.
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<int>("inputHints");
        // The rows are UTF-8 char literals, turned into QString here.
        const auto s = [](const char* text) { return QString::fromUtf8(text); };
        // The phone field takes at most 11 characters and asks for a dialling keypad.
        QTest::newRow("phone") << true << s("绑定手机号") << s("用于账号安全验证和重要操作通知")
                               << s("请输入手机号") << s("请输入11位手机号")
                               << s("验证手机号可保障账号安全，用于重要操作验证") << 11
                               << int(Qt::ImhDialableCharactersOnly);
        QTest::newRow("e-mail") << false << s("绑定邮箱") << s("用于账号安全验证和密码找回")
                                << s("请输入邮箱地址") << s("例如 name@example.com")
                                << s("验证邮箱可保障账号安全，用于密码找回")
                                << QLineEdit().maxLength() << int(Qt::ImhEmailCharactersOnly);
    }
    void eachChannelShowsItsOwn() {
        QFETCH(bool, phone);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, label);
        QFETCH(QString, hint);
        QFETCH(QString, tip);
        QFETCH(int, maxLength);
        QFETCH(int, inputHints);
        Account a;
        QVERIFY(a.signedIn);
        // Shared with the detached task, which writes the dialog's answer whenever the dialog
        // closes.
        auto result = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container,
                                          phone ? ContactKind::phone : ContactKind::email),
                           result),
                      {});
        VerificationCodeDialog* dialog = openDialog(a);
        QVERIFY(dialog);
        QCOMPARE(dialog->card()->accessibleName(), title);
        // A missing label reads "(none)", so the QCOMPARE shows a readable mismatch instead of
        // dereferencing null.
        const auto text = [dialog](const char* name) {
            auto* l = dialog->findChild<QLabel*>(QString::fromUtf8(name));
            return l ? l->text() : QStringLiteral("(none)");
        };
        QCOMPARE(text("accountDialogTitle"), title);
        QCOMPARE(text("accountDialogSubtitle"), subtitle);
        QCOMPARE(text("tipText"), tip);
        // The label is a child of the contact field, found by its object name.
        auto* labelShown = test::verification::targetField(dialog)->findChild<QLabel*>(
            QStringLiteral("fieldLabel"));
        QVERIFY(labelShown);
        QCOMPARE(labelShown->text(), label);
        QLineEdit* edit = test::verification::targetField(dialog)->lineEdit();
        QCOMPARE(edit->placeholderText(), hint);
        QCOMPARE(edit->maxLength(), maxLength);
        // The flags are compared as int against the int column.
        QCOMPARE(int(edit->inputMethodHints()), inputHints);
        dialog->reject();
        // QTRY because keep writes the answer only after the event loop has run the closing
        // dialog's task.
        QTRY_COMPARE(*result, std::optional<bool>(false));
    }

    void bindAPhoneStepByStep() {
        Account a;
        QVERIFY(a.signedIn);
        auto result = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container, ContactKind::phone), result),
                      {});
        VerificationCodeDialog* dialog = openDialog(a);
        QVERIFY(dialog);  // opening loaded a captcha at once
        QCOMPARE(test::verification::stepShown(dialog), VerificationCodeDialog::Step::inputTarget);
        BusyButton* primary = test::verification::primaryButton(dialog);
        QCOMPARE(primary->text(), QStringLiteral("下一步"));

        // The contact's rules, in order; the captcha is not looked at before the contact passes.
        QTest::mouseClick(primary, Qt::LeftButton);
        // An empty contact is refused with the field's own error.
        QCOMPARE(test::verification::targetField(dialog)->errorText(),
                 std::optional<QString>(QStringLiteral("请输入手机号")));
        // Eleven digits, yet refused below as malformed, so length alone does not pass the rule.
        test::type(test::verification::targetField(dialog)->lineEdit(),
                   QStringLiteral("12800138000"));
        QTest::mouseClick(primary, Qt::LeftButton);
        QCOMPARE(test::verification::targetField(dialog)->errorText(),
                 std::optional<QString>(QStringLiteral("请输入正确的手机号")));
        // Still no captcha error: the click stopped at the contact.
        QCOMPARE(flowState(a).captchaError, std::nullopt);
        // The error goes as soon as the number passes; at most 11 characters are taken.
        test::type(test::verification::targetField(dialog)->lineEdit(),
                   kPhone + QStringLiteral("99"));
        // Thirteen characters typed, eleven kept, which is exactly kPhone.
        QCOMPARE(test::verification::targetField(dialog)->text(), kPhone);
        QCOMPARE(test::verification::targetField(dialog)->errorText(), std::nullopt);
        QTest::mouseClick(primary, Qt::LeftButton);
        // With a valid contact and an empty answer the captcha's own error appears, without a
        // request.
        QCOMPARE(flowState(a).captchaError,
                 std::optional<QString>(QStringLiteral("请输入图形验证码")));

        // A wrong answer: refused, a new captcha, the answer emptied, the message under it.
        const auto firstId = a.c.container.read(contactCodeFlowProvider)->state().captchaId;
        test::type(test::verification::captchaField(dialog)->lineEdit(), QStringLiteral("0000x"));
        QTest::mouseClick(primary, Qt::LeftButton);
        // QTRY since the refusal comes back from the service.
        QTRY_COMPARE(flowState(a).captchaError,
                     std::optional<QString>(QStringLiteral("图形验证码错误或已失效")));
        QCOMPARE(test::verification::captchaField(dialog)->text(), QString());
        // Compared with the identifier kept before the wrong answer, to show the refusal loaded
        // another captcha.
        QTRY_VERIFY(a.c.container.read(contactCodeFlowProvider)->state().captchaId != firstId);
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(dialog)),
                     QStringLiteral("image"));

        // The right answer: the code step, the countdown, the toast; "+86" went to the service.
        test::type(test::verification::captchaField(dialog)->lineEdit(), captchaAnswer(a));
        // Enter in the captcha field acts as the primary button.
        QTest::keyClick(test::verification::captchaField(dialog)->lineEdit(),
                        Qt::Key_Return);  // Enter = 下一步
        QTRY_COMPARE(test::verification::stepShown(dialog),
                     VerificationCodeDialog::Step::inputCode);
        QCOMPARE(a.toast(), QStringLiteral("验证码已发送至您的手机"));
        // The first three and last four digits stay; the four between are masked.
        QCOMPARE(test::verification::maskedTarget(dialog), QStringLiteral("138****8000"));
        QCOMPARE(test::verification::resendLink(dialog)->text(), QStringLiteral("60秒后重发"));
        // The resend link is disabled while the countdown runs.
        QVERIFY(!test::verification::resendLink(dialog)->isEnabled());
        QCOMPARE(primary->text(), QStringLiteral("确认"));
        // The service recorded the number with the country code, so the lookup uses "+86" plus the
        // digits.
        const QString code = a.c.f.service->lastCodeSentTo(QStringLiteral("+86") + kPhone);
        QCOMPARE(code.size(), 6);

        // Five digits: refused here, nothing sent.
        AppTextField* codeField = test::verification::codeField(dialog);
        test::type(codeField->lineEdit(), code.left(5));
        QTest::mouseClick(primary, Qt::LeftButton);
        // Five characters fail the length check in the dialog itself.
        QCOMPARE(codeField->errorText(),
                 std::optional<QString>(QStringLiteral("验证码长度不正确")));
        // No bind request went out for the short code.
        QVERIFY(
            a.c.f.service
                ->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/bind-phone"))
                .isEmpty());
        // A wrong code: the service's refusal as an error toast; the step and the code stay.
        const QString wrong =
            code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        // Differs from the sent code by construction, so it cannot match by chance.
        test::type(codeField->lineEdit(), wrong);
        // Created before the click so it sees the toast that the refusal raises.
        test::ToastWatch toasts;
        QTest::mouseClick(primary, Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("验证码错误或已过期"));
        QCOMPARE(test::verification::stepShown(dialog), VerificationCodeDialog::Step::inputCode);
        QCOMPARE(codeField->text(), wrong);
        // The bind state keeps the same message the toast showed.
        QCOMPARE(a.c.container.read(bindStateProvider)->state().phoneError,
                 std::optional<QString>(QStringLiteral("验证码错误或已过期")));

        // The right code: closed with true, "验证成功！", and the account has the number.
        test::type(codeField->lineEdit(), code);
        QTest::mouseClick(primary, Qt::LeftButton);
        // The dialog closes on success; the detached task then writes true.
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, true);
        QCOMPARE(a.toast(), QStringLiteral("验证成功！"));
        // The cached user is fetched again so the stored number can be checked; it carries "+86".
        await(a.auth()->refreshUserInfo());
        QCOMPARE(a.auth()->state().user->phone,
                 std::optional<QString>(QStringLiteral("+86") + kPhone));
    }

    // "修改" in the code step: back to the first step with the countdown gone; a new send starts a
    // fresh 60 seconds.
    void goingBackFromTheCodeStep() {
        Account a;
        const std::shared_ptr<Bind> bind = a.c.container.read(bindProvider);
        // Built directly, not through showBindDialog, so no answer is kept; subtitle empty. The
        // send callback takes the captcha before the contact, the bind callback the contact before
        // the code.
        VerificationCodeDialog::Options options{
            ContactKind::phone, QStringLiteral("绑定手机号"), QString(),
            [bind](QString contact, CaptchaAnswer captcha) {
                return bind->sendPhoneCode(std::move(captcha), std::move(contact));
            },
            [bind](QString contact, QString code) {
                return bind->bindPhone(std::move(contact), std::move(code));
            }};
        // Parented to the application window, which owns it.
        auto* dialog = new VerificationCodeDialog(a.app.get(), a.c.container, options);
        dialog->open();
        // The same captcha wait as openDialog, which cannot be used here as it looks the dialog up
        // itself.
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(dialog)),
                     QStringLiteral("image"));
        sendTo(a, dialog, kPhone);
        QCOMPARE(test::verification::stepShown(dialog), VerificationCodeDialog::Step::inputCode);
        // The countdown starts at 60 seconds on a successful send.
        QCOMPARE(flowState(a).countdownSeconds, 60);

        // The code emptied, the contact kept.
        test::type(test::verification::codeField(dialog)->lineEdit(), QStringLiteral("123"));
        QTest::mouseClick(test::verification::changeLink(dialog), Qt::LeftButton);
        QCOMPARE(test::verification::stepShown(dialog), VerificationCodeDialog::Step::inputTarget);
        // Going back stops the countdown entirely.
        QCOMPARE(flowState(a).countdownSeconds, 0);
        QCOMPARE(test::verification::codeField(dialog)->text(), QString());
        QCOMPARE(test::verification::targetField(dialog)->text(), kPhone);
        // A new send after "修改" starts a fresh 60 seconds (a new captcha: the first one is used).
        const auto usedId = flowState(a).captchaId;
        // Clicking the image loads another captcha, since the first one was spent by the earlier
        // send.
        QTest::mouseClick(test::find<QToolButton>(dialog, QStringLiteral("captchaImage")),
                          Qt::LeftButton);
        // Both must hold: loading has ended and the identifier changed.
        QTRY_VERIFY(!flowState(a).isCaptchaLoading && flowState(a).captchaId != usedId);
        test::type(test::verification::captchaField(dialog)->lineEdit(), captchaAnswer(a));
        // The second send is answered with a plain success body from the script.
        a.c.f.service->script(QStringLiteral("POST"),
                              QStringLiteral("/api/v1/users/me/send-phone-code"),
                              answer(200, R"({"code":0,"message":"ok","data":null})"));
        QVERIFY(test::verification::pressPrimary(dialog));
        QCOMPARE(test::verification::stepShown(dialog), VerificationCodeDialog::Step::inputCode);
        // A fresh 60, not what was left of the first countdown.
        QCOMPARE(flowState(a).countdownSeconds, 60);
        QCOMPARE(test::verification::resendLink(dialog)->text(), QStringLiteral("60秒后重发"));
        dialog->reject();
    }

    // The image box: a picture, bytes that are not one, and no captcha at all.
    void captchaStates() {
        Account a;
        // Identifier "c1" with image bytes that do not form a picture, as the next comment says.
        a.c.f.service->script(
            QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"),
            answer(200, R"({"code":0,"message":"ok","data":{"captcha_id":"c1",)"
                        R"("image":"bm90IGEgcGljdHVyZQ==","expire_seconds":300}})"));
        auto result = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container, ContactKind::email), result),
                      {});
        VerificationCodeDialog* dialog = nullptr;
        // openDialog would wait for an image that never comes here, so only the dialog is awaited.
        QTRY_VERIFY((dialog = a.app->findChild<VerificationCodeDialog*>()));
        // "not a picture": the refresh box, never a broken image.
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(dialog)),
                     QStringLiteral("refresh"));
        // A failed load: the refresh box too; the identifier of the earlier load stays, so a send
        // still goes out with it.
        a.c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"),
                              answer(500, R"({"code":9001,"message":"x"})"));
        QTest::mouseClick(test::captchaRefreshOf(test::verification::captchaField(dialog)),
                          Qt::LeftButton);
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(dialog)),
                     QStringLiteral("refresh"));
        // The failed load left the identifier from the scripted load in place.
        QCOMPARE(flowState(a).captchaId, std::optional<QString>(QStringLiteral("c1")));
        test::type(test::verification::targetField(dialog)->lineEdit(),
                   QStringLiteral("player@example.com"));
        // The answer's value does not matter; only the identifier carried by the send is checked.
        test::type(test::verification::captchaField(dialog)->lineEdit(), QStringLiteral("1234"));
        QVERIFY(test::verification::pressPrimary(dialog));
        const auto sent = a.c.f.service->requestsTo(
            QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/send-email-code"));
        // Exactly one send, and its body carries "c1".
        QCOMPARE(sent.size(), 1);
        QVERIFY(sent.last().body.contains("\"captcha_id\":\"c1\""));
        // The service's own again: a picture.
        QTest::mouseClick(test::captchaRefreshOf(test::verification::captchaField(dialog)),
                          Qt::LeftButton);
        // The 500 answered only the earlier refresh; this load gets the service's own captcha.
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(dialog)),
                     QStringLiteral("image"));
        // "取消": closed without a result.
        QTest::mouseClick(test::verification::cancelButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, false);

        // A dialog whose captcha never loaded refuses to send without an identifier.
        a.c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"),
                              answer(500, R"({"code":9001,"message":"x"})"));
        // Waits for the first dialog to go, so the lookup below cannot return it.
        QTRY_VERIFY(!a.app->findChild<VerificationCodeDialog*>());
        const auto again = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container, ContactKind::email), again),
                      {});
        QTRY_VERIFY((dialog = a.app->findChild<VerificationCodeDialog*>()));
        QTRY_COMPARE(test::captchaBoxShows(test::verification::captchaField(dialog)),
                     QStringLiteral("refresh"));
        // The new dialog's flow starts with no identifier, and its load failed.
        QCOMPARE(flowState(a).captchaId, std::nullopt);
        test::type(test::verification::targetField(dialog)->lineEdit(),
                   QStringLiteral("player@example.com"));
        test::type(test::verification::captchaField(dialog)->lineEdit(), QStringLiteral("1234"));
        QVERIFY(test::verification::pressPrimary(dialog));
        // Refused before any request, with a message asking for a refresh.
        QCOMPARE(flowState(a).captchaError,
                 std::optional<QString>(QStringLiteral("图形验证码未加载，请刷新")));
        dialog->reject();
    }

    // The code field takes any 6 characters, digits or not, typed or pasted; from a pasted
    // sentence it keeps the code.
    void codeFieldInput_data() {
        // The text entered, whether it is pasted, and what the field keeps.
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("digits") << QStringLiteral("123456") << false << QStringLiteral("123456");
        QTest::newRow("letters and digits")
            << QStringLiteral("12ab3C") << false << QStringLiteral("12ab3C");
        // Seven characters typed, the first six kept.
        QTest::newRow("at most six")
            << QStringLiteral("AB12CD9") << false << QStringLiteral("AB12CD");
        // Pasting drops the space and joins the six digits.
        QTest::newRow("pasted with a space")
            << QStringLiteral("654 321") << true << QStringLiteral("654321");
        QTest::newRow("pasted sentence, digits")
            << QStringLiteral("您的验证码：654 321，5分钟内有效") << true
            << QStringLiteral("654321");
        QTest::newRow("pasted sentence, letters")
            << QStringLiteral("Your code is X7K2QP, valid for 5 minutes") << true
            << QStringLiteral("X7K2QP");
    }
    void codeFieldInput() {
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(QString, kept);
        Account a;
        auto result = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container, ContactKind::phone), result),
                      {});
        VerificationCodeDialog* dialog = openDialog(a);
        QVERIFY(dialog);
        sendTo(a, dialog, kPhone);
        QCOMPARE(test::verification::stepShown(dialog), VerificationCodeDialog::Step::inputCode);
        QLineEdit* code = test::verification::codeField(dialog)->lineEdit();
        // The paste shortcut goes to the focused widget, so the field takes focus first.
        code->setFocus();
        if (pasted) {
            // Uses the real system clipboard.
            QGuiApplication::clipboard()->setText(input);
            QTest::keySequence(code, QKeySequence::Paste);
        } else {
            QTest::keyClicks(code, input);
        }
        QCOMPARE(code->text(), kept);
        // Six characters go to the service as they are; it alone judges them.
        QTest::mouseClick(test::verification::primaryButton(dialog), Qt::LeftButton);
        // Exactly one bind request, whatever the characters.
        QTRY_COMPARE(
            a.c.f.service
                ->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/bind-phone"))
                .size(),
            1);
        // The kept text appears quoted in the body, as a JSON string value.
        QVERIFY(
            a.c.f.service
                ->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/users/me/bind-phone"))
                .first()
                .body.contains(QByteArray("\"" + kept.toUtf8() + "\"")));
        // No error in the dialog; judging the code is left to the service.
        QCOMPARE(test::verification::codeField(dialog)->errorText(), std::nullopt);
        dialog->reject();
        // The answer is written before the next row builds a new account.
        QTRY_VERIFY(result->has_value());
    }

    // Refusals of the service, each where the dialog shows it.
    void refusals_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("onSend");  // under the captcha; else an error toast on submit
        // Send-route rows: the refusal stays on the first step, under the captcha.
        QTest::newRow("today's limit")
            << "/api/v1/users/me/send-phone-code" << QByteArray(R"({"code":4304,"message":"x"})")
            << "该手机号今日发送次数已达上限" << true;
        QTest::newRow("too often")
            << "/api/v1/users/me/send-phone-code" << QByteArray(R"({"code":4302,"message":"x"})")
            << "请求过于频繁，请稍后再试" << true;
        // Bind-route rows: the send goes through and the refusal comes on submit.
        QTest::newRow("number taken")
            << "/api/v1/users/me/bind-phone" << QByteArray(R"({"code":4102,"message":"x"})")
            << "该手机号已被其他账号绑定" << false;
        QTest::newRow("expired code")
            << "/api/v1/users/me/bind-phone" << QByteArray(R"({"code":4101,"message":"x"})")
            << "验证码错误或已过期" << false;
    }
    void refusals() {
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, onSend);
        Account a;
        // HTTP 200 with a nonzero code in the body; the body's message is "x", so the text shown
        // comes from the client's own mapping of the code.
        a.c.f.service->script(QStringLiteral("POST"), route, answer(200, body));
        auto result = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container, ContactKind::phone), result),
                      {});
        VerificationCodeDialog* dialog = openDialog(a);
        QVERIFY(dialog);
        sendTo(a, dialog, kPhone);
        if (onSend) {
            QCOMPARE(flowState(a).captchaError, std::optional<QString>(message));
            QCOMPARE(test::verification::stepShown(dialog),
                     VerificationCodeDialog::Step::inputTarget);
        } else {
            // Any six characters; the scripted answer refuses them regardless.
            test::type(test::verification::codeField(dialog)->lineEdit(), QStringLiteral("123456"));
            QVERIFY(test::verification::pressPrimary(dialog));
            QCOMPARE(a.toast(), message);
            QCOMPARE(test::verification::stepShown(dialog),
                     VerificationCodeDialog::Step::inputCode);
            // The button is idle again after the refusal, ready for another try.
            QVERIFY(!test::verification::primaryButton(dialog)->isBusy());
        }
        dialog->reject();
        QTRY_VERIFY(result->has_value());
        // A refusal never closes the dialog with true; cancelling gives false.
        QCOMPARE(**result, false);
    }

    // The password confirms as typed: one that ends in a space is not cut short.
    void unbindTakesThePasswordAsTyped() {
        const QString spaced = QStringLiteral("pass word ");
        // The service account is created with the trailing-space password.
        Account a(spaced);
        QVERIFY(a.signedIn);
        // No address given, so the subtitle below ends without one.
        auto* unbind = new UnbindEmailDialog(a.app.get(), a.c.container, std::nullopt);
        unbind->open();
        QCOMPARE(test::find<QLabel>(unbind, QStringLiteral("accountDialogSubtitle"))->text(),
                 QStringLiteral("请输入密码以确认解绑当前邮箱"));
        // Spaces only count as empty and are refused before any request.
        test::type(test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit(),
                   QStringLiteral("   "));
        QVERIFY(test::verification::pressBusy(
            test::find<BusyButton>(unbind, QStringLiteral("确认解绑"))));
        QCOMPARE(test::field(unbind, QStringLiteral("请输入登录密码"))->errorText(),
                 std::optional<QString>(QStringLiteral("请输入密码")));
        // The same password without its trailing space is sent and refused by the service.
        test::type(test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit(),
                   QStringLiteral("pass word"));
        QVERIFY(test::verification::pressBusy(
            test::find<BusyButton>(unbind, QStringLiteral("确认解绑"))));
        QCOMPARE(test::field(unbind, QStringLiteral("请输入登录密码"))->errorText(),
                 std::optional<QString>(QStringLiteral("密码错误")));  // cut short: refused
        // Exactly as signed up, trailing space included, it is accepted.
        test::type(test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit(), spaced);
        QVERIFY(test::verification::pressBusy(
            test::find<BusyButton>(unbind, QStringLiteral("确认解绑"))));
        QCOMPARE(a.toast(), QStringLiteral("邮箱已解绑"));
    }

    // Change the e-mail: unbind with the password, the user refreshed, then bind a new one.
    void changeTheEmail() {
        Account a;
        // Bound first, through the bind dialog.
        auto bound = std::make_shared<std::optional<bool>>();
        startDetached(keep(showBindDialog(a.app.get(), a.c.container, ContactKind::email), bound),
                      {});
        VerificationCodeDialog* dialog = openDialog(a);
        QVERIFY(dialog);
        sendTo(a, dialog, QStringLiteral("player@example.com"));
        QCOMPARE(a.toast(), QStringLiteral("验证码已发送至您的邮箱，如未收到，请检查垃圾邮件"));
        // An e-mail keeps its first two characters before the masked part.
        QCOMPARE(test::verification::maskedTarget(dialog), QStringLiteral("pl***@example.com"));
        // The code the service recorded for that address.
        test::type(test::verification::codeField(dialog)->lineEdit(),
                   a.c.f.service->lastCodeSentTo(QStringLiteral("player@example.com")));
        QVERIFY(test::verification::pressPrimary(dialog));
        QTRY_COMPARE(*bound, std::optional<bool>(true));
        await(a.auth()->refreshUserInfo());
        QCOMPARE(a.auth()->state().user->email,
                 std::optional<QString>(QStringLiteral("player@example.com")));

        auto changed = std::make_shared<std::optional<bool>>();
        // The masked address is passed in by the caller and shown as given, which is why it
        // differs from the dialog's own masking above.
        startDetached(keep(showChangeEmailDialog(a.app.get(), a.c.container,
                                                 QStringLiteral("pla***@example.com")),
                           changed),
                      {});
        UnbindEmailDialog* unbind = nullptr;
        QTRY_VERIFY((unbind = a.app->findChild<UnbindEmailDialog*>()));
        QCOMPARE(test::find<QLabel>(unbind, QStringLiteral("accountDialogSubtitle"))->text(),
                 QStringLiteral("请输入密码以确认解绑当前邮箱 pla***@example.com"));
        // QTRY because focus reaches the password field only after the dialog opens.
        QTRY_COMPARE(QApplication::focusWidget(),
                     test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit());
        // The password field hides what is typed.
        QVERIFY(test::field(unbind, QStringLiteral("请输入登录密码"))->isObscured());
        // An empty password is refused without a request, so a plain click suffices and no busy
        // wait is needed.
        QTest::mouseClick(test::find<QPushButton>(unbind, QStringLiteral("确认解绑")),
                          Qt::LeftButton);
        QCOMPARE(test::field(unbind, QStringLiteral("请输入登录密码"))->errorText(),
                 std::optional<QString>(QStringLiteral("请输入密码")));
        test::type(test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit(),
                   QStringLiteral("wrong password"));
        QVERIFY(test::verification::pressBusy(
            test::find<BusyButton>(unbind, QStringLiteral("确认解绑"))));
        // Only that some error shows; its text is not checked here.
        QVERIFY(test::field(unbind, QStringLiteral("请输入登录密码"))->errorText().has_value());
        QVERIFY(unbind->isOpen());
        // Enter submits with the right password; the bind dialog follows at once.
        test::type(test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit(), kPassword);
        // Created before Enter so the unbind toast is caught.
        test::ToastWatch toasts;
        QTest::keyClick(test::field(unbind, QStringLiteral("请输入登录密码"))->lineEdit(),
                        Qt::Key_Return);
        QTRY_COMPARE(toasts.last(), QStringLiteral("邮箱已解绑"));
        VerificationCodeDialog* next = nullptr;
        // The bind dialog opens on its own once the unbind succeeds.
        QTRY_VERIFY((next = a.app->findChild<VerificationCodeDialog*>()) && next->isOpen());
        // Checked without refreshing here, so the change flow itself refreshed the user after
        // unbinding.
        QCOMPARE(a.auth()->state().user->email.value_or(QString()), QString());  // refreshed
        // Cancelling the bind leaves the account without an e-mail.
        QTest::mouseClick(test::verification::cancelButton(next), Qt::LeftButton);
        // Cancelling the bind ends the whole change with false.
        QTRY_COMPARE(*changed, std::optional<bool>(false));
        await(a.auth()->refreshUserInfo());
        QCOMPARE(a.auth()->state().user->email.value_or(QString()), QString());
    }
};

// Creates the QApplication the widgets need and runs each private slot as a test function.
QTEST_MAIN(TestAccountDialogs)
#include "tst_account_dialogs.moc"
