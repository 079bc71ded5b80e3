// The account-code flow against the local service: loading the captcha for either form, the
// send step's rules, sending and proving a code, the password reset, and a flow that ends while
// an answer is on its way.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "account/account_code_flow.h"
#include "graph_fixture.h"
#include "infrastructure_providers.h"
#include "repositories/auth_repository_impl.h"
#include "service_fixture.h"
#include "services/auth_api_service.h"
#include "services/captcha_api_service.h"
#include "services/user_api_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

// QFETCH needs these enums registered as metatypes to use them as data columns.
Q_DECLARE_METATYPE(tarnwick::AccountCodePurpose)
Q_DECLARE_METATYPE(tarnwick::ContactKind)

namespace {
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");
// Eleven digits; the rows below use a number starting "12" and a ten-digit one as bad numbers.
const QString kPhone = QStringLiteral("13800138000");

using test::answer;

// A container around one local service, with a clock that stands still.
struct Flows {
    // The platform gets its own temporary directory and in-memory preferences, and the frozen
    // clock keeps any countdown where it started.
    Flows() {
        graph = createProviderOverrides(
            container,
            test::testPlatform(f, dir.path(), std::make_shared<test::MemoryPreferences>()));
        container.overrideWithValue<Clock>(clockProvider, clock);
    }
    ~Flows() { test::shutDown(graph); }
    // The flow of `purpose`, observed for the test.
    std::shared_ptr<AccountCodeFlow> flow(AccountCodePurpose purpose) {
        // The flow lives only while its subscription does, so each subscription is kept until the
        // fixture is destroyed.
        auto [value, subscription] = container.watch(purpose == AccountCodePurpose::passwordReset
                                                         ? passwordResetCodeFlowProvider
                                                         : contactCodeFlowProvider);
        _subscriptions.push_back(std::move(subscription));
        return value;
    }
    int captchaLoads() const {
        return f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"))
            .size();
    }
    // The service's answer for the captcha the flow holds now; with no captcha loaded the lookup
    // uses an empty id.
    QString answerTo(const AccountCodeFlow& flow) const {
        return f.service->captchaAnswer(flow.state().captchaId.value_or(QString()));
    }

    // Members are built in declaration order, so the service and directory exist before the
    // constructor builds the graph from them.
    test::ServiceFixture f;
    QTemporaryDir dir;
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
    ProviderContainer container;
    ServiceGraph graph;

private:
    // Released with the other members after the destructor body has shut the graph down.
    std::vector<ProviderSubscription> _subscriptions;
};

// The binding's own calls, as the binding dialogs hand them to the flow.
AccountCodeFlow::CodeSender phoneSender(std::shared_ptr<UserApiService> users) {
    // The user service takes the captcha first and the contact second, the reverse of the sender's
    // order.
    return [users](QString contact, CaptchaAnswer captcha) {
        return users->sendPhoneCode(std::move(captcha), std::move(contact));
    };
}

// Runs the send to the end and stores its outcome in shared storage, so the test can poll for the
// result while the task is still pending.
QCoro::Task<> keep(QCoro::Task<AccountCodeFlow::SendOutcome> task,
                   std::shared_ptr<std::optional<AccountCodeFlow::SendOutcome>> out) {
    *out = co_await std::move(task);
}
}  // namespace

class TestAccountCodeFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captchaLoads_data() {
        QTest::addColumn<AccountCodePurpose>("purpose");
        QTest::addColumn<bool>("keepsIdentifierOnFailure");
        QTest::newRow("password reset") << AccountCodePurpose::passwordReset << false;
        // Only the binding keeps its old captcha id when a reload fails.
        QTest::newRow("contact binding") << AccountCodePurpose::contactBinding << true;
    }
    // A load shows itself as loading, then holds the identifier and the decoded picture; a
    // failed one holds no picture, and only the binding keeps the identifier it had.
    void captchaLoads() {
        QFETCH(AccountCodePurpose, purpose);
        QFETCH(bool, keepsIdentifierOnFailure);
        Flows s;
        const auto flow = s.flow(purpose);
        QSignalSpy changes(flow.get(), &AccountCodeFlow::stateChanged);
        // Starting the load marks the state as loading at once, before anything is awaited, which
        // is the first change counted.
        QCoro::Task<> loading = flow->loadCaptcha();
        QVERIFY(flow->state().isCaptchaLoading);
        QCOMPARE(changes.size(), 1);
        await(std::move(loading));
        QCOMPARE(changes.size(), 2);
        QVERIFY(!flow->state().isCaptchaLoading);
        QVERIFY(flow->state().captchaId.has_value());
        QVERIFY(!s.answerTo(*flow).isEmpty());  // the service knows it
        // Decoded from the Base64 of the answer: the service draws a PNG.
        QVERIFY(flow->state().captchaImage.value_or(QByteArray()).startsWith("\x89PNG"));
        const std::optional<QString> loadedId = flow->state().captchaId;

        // The next captcha request gets a server error instead of a picture.
        s.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/captcha"),
                            answer(500, R"({"code":9001,"message":"x"})"));
        changes.clear();
        await(flow->loadCaptcha());
        QCOMPARE(changes.size(), 2);  // loading, then the outcome
        QVERIFY(!flow->state().isCaptchaLoading);
        QCOMPARE(flow->state().captchaImage, std::nullopt);
        QCOMPARE(flow->state().captchaId,
                 keepsIdentifierOnFailure ? loadedId : std::optional<QString>());
    }

    void sendRules_data() {
        QTest::addColumn<AccountCodePurpose>("purpose");
        QTest::addColumn<ContactKind>("kind");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("captchaLoaded");
        QTest::addColumn<QString>("contactError");
        QTest::addColumn<QString>("captchaError");
        const auto reset = AccountCodePurpose::passwordReset;
        const auto binding = AccountCodePurpose::contactBinding;
        const auto phone = ContactKind::phone;
        const auto email = ContactKind::email;
        QTest::newRow("reset: no number") << reset << phone << ""
                                          << "1234" << true << "请输入手机号"
                                          << "";
        // The contact is checked first: with a bad number the captcha is never looked at, so none
        // needs to be loaded.
        QTest::newRow("reset: bad number, captcha not looked at")
            << reset << phone << "12800138000"
            << "" << false << "请输入正确的手机号"
            << "";
        QTest::newRow("reset: no answer") << reset << phone << kPhone << "" << true << ""
                                          << "请输入图形验证码";
        QTest::newRow("reset: no captcha loaded")
            << reset << phone << kPhone << "1234" << false << ""
            << "图形验证码未加载，请刷新";
        // Reset rows by e-mail expect only a contact error even with no captcha loaded.
        QTest::newRow("reset: no address") << reset << email << ""
                                           << "" << false << "请输入邮箱地址"
                                           << "";
        QTest::newRow("reset: bad address") << reset << email << "player@"
                                            << "" << false << "请输入正确的邮箱地址"
                                            << "";
        QTest::newRow("binding: no address") << binding << email << ""
                                             << "" << true << "请输入邮箱"
                                             << "";
        QTest::newRow("binding: bad address") << binding << email << "player@example"
                                              << "" << true << "请输入正确的邮箱"
                                              << "";
        // Binding asks for the captcha even for an e-mail address, unlike the reset by e-mail.
        QTest::newRow("binding: address without answer") << binding << email << "player@example.com"
                                                         << "" << true << ""
                                                         << "请输入图形验证码";
        QTest::newRow("binding: no captcha loaded") << binding << email << "player@example.com"
                                                    << "1234" << false << ""
                                                    << "图形验证码未加载，请刷新";
        QTest::newRow("binding: bad number") << binding << phone << "1380013800"
                                             << "1234" << true << "请输入正确的手机号"
                                             << "";
    }
    // A failing rule stops the send before the service: its message in the state, nothing sent.
    void sendRules() {
        QFETCH(AccountCodePurpose, purpose);
        QFETCH(ContactKind, kind);
        QFETCH(QString, contact);
        QFETCH(QString, answer);
        QFETCH(bool, captchaLoaded);
        QFETCH(QString, contactError);
        QFETCH(QString, captchaError);
        Flows s;
        const auto flow = s.flow(purpose);
        if (captchaLoaded) await(flow->loadCaptcha());
        // Clears the captcha load, so any request seen afterwards comes from the send.
        s.f.service->clearRequests();
        const CodeRequest request{kind, contact, answer};
        // Only the binding uses the sender; the reset sends through the flow's own call.
        const AccountCodeFlow::CodeSender send =
            phoneSender(s.container.read(userApiServiceProvider));
        const auto outcome = purpose == AccountCodePurpose::passwordReset
                                 ? await(flow->sendResetCode(request))
                                 : await(flow->sendCode(request, send));
        QCOMPARE(outcome, AccountCodeFlow::SendOutcome::invalid);
        // An empty expected message in the table means no error at all.
        const auto optional = [](const QString& t) {
            return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
        };
        QCOMPARE(flow->state().contactError, optional(contactError));
        QCOMPARE(flow->state().captchaError, optional(captchaError));
        QCOMPARE(flow->state().countdownSeconds, 0);
        QCOMPARE(flow->state().sentContact, std::nullopt);
        // Nothing reached the service: the rules are checked before any request.
        QVERIFY(s.f.service->requests().isEmpty());
    }

    // Binding a phone: a wrong answer is refused with a new captcha; the right one sends to the
    // number with "+86" and starts the countdown; the code then binds it.
    void bindAPhone() {
        Flows s;
        s.f.registerAccount(kUser, kPassword);
        s.f.signIn(kUser, kPassword);
        const auto flow = s.flow(AccountCodePurpose::contactBinding);
        const auto users = s.container.read(userApiServiceProvider);
        const AccountCodeFlow::CodeSender send = phoneSender(users);
        await(flow->loadCaptcha());
        const std::optional<QString> firstId = flow->state().captchaId;

        const CodeRequest wrong{ContactKind::phone, kPhone, QStringLiteral("0000x")};
        // A wrong answer counts as refused, not invalid: the request reached the service.
        QCOMPARE(await(flow->sendCode(wrong, send)), AccountCodeFlow::SendOutcome::refused);
        QCOMPARE(flow->state().captchaError,
                 std::optional<QString>(QStringLiteral("图形验证码错误或已失效")));
        QCOMPARE(flow->state().contactError, std::nullopt);
        QVERIFY(!flow->state().isSending);
        QCOMPARE(flow->state().countdownSeconds, 0);
        // The new captcha loads after the refusal returns, so the test waits until the id differs
        // from the first one.
        QTRY_VERIFY(!flow->state().isCaptchaLoading && flow->state().captchaId != firstId);

        // The right answer is the service's answer for the reloaded captcha, not for the first
        // one.
        const CodeRequest right{ContactKind::phone, kPhone, s.answerTo(*flow)};
        QCOMPARE(await(flow->sendCode(right, send)), AccountCodeFlow::SendOutcome::sent);
        QCOMPARE(flow->state().captchaError, std::nullopt);
        // The bare number becomes "+86" plus the number, so the code is looked up under the
        // prefixed form.
        QCOMPARE(flow->state().sentContact, std::optional<QString>(QStringLiteral("+86") + kPhone));
        // The frozen clock keeps the countdown at its starting 60.
        QCOMPARE(flow->state().countdownSeconds, 60);
        QVERIFY(!flow->state().isSending);
        const QString code = s.f.service->lastCodeSentTo(QStringLiteral("+86") + kPhone);
        QCOMPARE(code.size(), 6);

        const AccountCodeFlow::CodeSubmitter bind = [users](QString contact, QString typed) {
            return users->bindPhone(std::move(contact), std::move(typed));
        };
        QVERIFY(await(flow->submitCode(code, bind)).isSuccess());
        QVERIFY(!flow->state().isSubmitting);
        const auto bound = s.f.service->requestsTo(QStringLiteral("POST"),
                                                   QStringLiteral("/api/v1/users/me/bind-phone"));
        QCOMPARE(bound.size(), 1);
        // The bind request carries the prefixed number, quoted as a JSON string.
        QVERIFY(bound.last().body.contains("\"+8613800138000\""));
    }

    // The reset: by e-mail without a captcha, a refusal under the address; by phone with "+86",
    // then the new password, which signs in.
    void resetAPassword() {
        Flows s;
        s.f.registerAccount(kUser, kPassword);
        s.f.signIn(kUser, kPassword);
        // The number bound as written without "+86": the service's resend pause is per number
        // as written, and the reset writes it with the prefix.
        const auto users = s.container.read(userApiServiceProvider);
        // The phone is bound through the services directly, not the flow, so it is stored as
        // written without the prefix.
        const auto captcha = await(s.container.read(captchaApiServiceProvider)->getCaptcha());
        QVERIFY(captcha.isSuccess());
        const CaptchaAnswer bindAnswer{captcha.value().captchaId,
                                       s.f.service->captchaAnswer(captcha.value().captchaId)};
        QVERIFY(await(users->sendPhoneCode(bindAnswer, kPhone)).isSuccess());
        QVERIFY(await(users->bindPhone(kPhone, s.f.service->lastCodeSentTo(kPhone))).isSuccess());
        // Clearing the tokens makes the reset run signed out, as from a sign-in screen.
        await(s.graph.tokenManager->clearTokens());

        const auto flow = s.flow(AccountCodePurpose::passwordReset);
        await(flow->loadCaptcha());
        const int loads = s.captchaLoads();
        // An address with no account; the answer text is set but the e-mail reset sends no
        // captcha.
        const CodeRequest nobody{ContactKind::email, QStringLiteral("nobody@example.com"),
                                 QStringLiteral("ignored")};
        QCOMPARE(await(flow->sendResetCode(nobody)), AccountCodeFlow::SendOutcome::refused);
        QVERIFY(!flow->state().contactError.value_or(QString()).isEmpty());
        QCOMPARE(flow->state().captchaError, std::nullopt);
        // A refused e-mail reset neither sends nor reloads a captcha, unlike a refused captcha
        // answer.
        QCOMPARE(s.captchaLoads(), loads);  // no captcha asked for, none reloaded
        const auto sent = s.f.service->requestsTo(QStringLiteral("POST"),
                                                  QStringLiteral("/api/v1/auth/send-reset-code"));
        // The e-mail reset sends an empty captcha code and no phone field.
        QVERIFY(sent.last().body.contains("\"captcha_code\":\"\""));
        QVERIFY(!sent.last().body.contains("\"phone\""));

        const CodeRequest byPhone{ContactKind::phone, kPhone, s.answerTo(*flow)};
        QCOMPARE(await(flow->sendResetCode(byPhone)), AccountCodeFlow::SendOutcome::sent);
        QCOMPARE(flow->state().contactError, std::nullopt);
        QCOMPARE(flow->state().countdownSeconds, 60);
        const QString fresh = QStringLiteral("new pass 1");
        // Built from the code sent to the prefixed number, an empty second field, that number and
        // the new password.
        const PasswordReset reset{s.f.service->lastCodeSentTo(QStringLiteral("+86") + kPhone),
                                  QString(), QStringLiteral("+86") + kPhone, fresh};
        QVERIFY(await(flow->resetPassword(reset)).isSuccess());
        QVERIFY(!flow->state().isSubmitting);
        AuthApiService auth(s.graph.apiClient);
        // Signing in with the new password proves the reset took effect on the service.
        const SignInRequest signIn{
            kUser, fresh, {QStringLiteral("dev-1"), QStringLiteral("pc"), QStringLiteral("pc")}};
        QVERIFY(await(auth.login(signIn)).isSuccess());
    }

    // The form closes while a send is on its way: its answer changes nothing, no countdown
    // starts, and the next form finds the initial state.
    void endDropsWhatIsOnItsWay() {
        Flows s;
        const auto flow = s.flow(AccountCodePurpose::passwordReset);
        // A successful answer that the script's last argument holds back, so it is still on its
        // way when the flow ends.
        s.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/send-reset-code"),
                            answer(200, R"({"code":0,"message":"ok","data":null})", 300));
        auto outcome = std::make_shared<std::optional<AccountCodeFlow::SendOutcome>>();
        const CodeRequest request{ContactKind::email, QStringLiteral("player@example.com"),
                                  QString()};
        // The wrapper lets the send run on while the test goes on synchronously.
        QCoro::Task<> sending = keep(flow->sendResetCode(request), outcome);
        QVERIFY(flow->state().isSending);
        // Ending resets the state at once, before the answer arrives.
        flow->end();
        QCOMPARE(flow->state(), AccountCodeFlowState());
        // The spy starts after the reset, so only changes caused by the late answer would count.
        QSignalSpy changes(flow.get(), &AccountCodeFlow::stateChanged);
        QTRY_VERIFY(outcome->has_value());
        // The late answer yields "dropped" and leaves the state as it was.
        QCOMPARE(**outcome, AccountCodeFlow::SendOutcome::dropped);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(flow->state(), AccountCodeFlowState());
    }
};

// Generates main() to run every private slot as a test.
QTEST_MAIN(TestAccountCodeFlow)
#include "tst_account_code_flow.moc"
