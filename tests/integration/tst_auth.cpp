// The sign-in state against the local service: sign-in, remembered credentials, registration,
// restore, sign-out, expiry and user refresh, with secrets in the real keyring.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app_logger.h"
#include "auth/auth_provider.h"
#include "config/system_config_notifier.h"
#include "device_utils.h"
#include "graph_fixture.h"
#include "infrastructure_providers.h"
#include "log_file.h"
#include "qt_app_paths.h"
#include "repositories/auth_repository_impl.h"
#include "service_fixture.h"
#include "services/assistant_api_service.h"
#include "services/auth_api_service.h"
#include "services/captcha_api_service.h"
#include "services/client_api_service.h"
#include "services/user_api_service.h"
#include "settings_preferences.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kUser = QStringLiteral("player01");
const QString kOther = QStringLiteral("player02");
const QString kPassword = QStringLiteral("Secret 123");
const QString kLibrary = QStringLiteral("/api/v1/users/me/assistants");
const QString kRefresh = QStringLiteral("/api/v1/auth/refresh");
DeviceDescription thisDevice() {
    return {QStringLiteral("dev-1"), QStringLiteral("Windows电脑"), QStringLiteral("pc")};
}

devservice::ScriptedAnswer json(int status, const char* body, int delayMs = 0) {
    devservice::ScriptedAnswer a;
    a.status = status;
    a.body = body;
    a.delayMs = delayMs;
    return a;
}

// A call of the signed-in user's session, sent at once; `done` turns true when it has ended.
QCoro::Task<> sessionCall(std::shared_ptr<ApiClient> api, std::shared_ptr<bool> done) {
    const QString path = kLibrary;
    const QList<QPair<QString, QString>> noQuery;
    try {
        co_await api->http().get(path, noQuery);
    } catch (...) {
        // Refused or failed: what matters here is what it did to the tokens.
    }
    *done = true;
}

// The client as start-up wires it, around one local service.
struct Client {
    explicit Client(devservice::Options options = test::ServiceFixture::quietOptions())
        : f(std::move(options)) {
        preferences =
            std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
        DeviceUtils::release();
        graph = createProviderOverrides(container, test::testPlatform(f, dir.path(), preferences));
        repository = graph.authRepository;
        _listener = makeListener<TokenExpiredEvent>(
            [this](const TokenExpiredEvent& e) { events << e.reason; });
        graph.eventBus->on(_listener);
    }
    ~Client() {
        graph.eventBus->off(_listener);
        test::shutDown(graph);
        DeviceUtils::release();
    }

    // Reads Auth and keeps it observed for the test.
    Auth& auth() {
        if (!_auth) {
            auto [value, sub] = container.watch(authProvider);
            _auth = value;
            _subscription = std::move(sub);
        }
        return *_auth;
    }
    bool signIn(bool rememberMe = false, bool autoLogin = false) {
        const Credentials credentials{kUser, kPassword, rememberMe, autoLogin};
        return await(auth().login(credentials, thisDevice()));
    }

    QTemporaryDir dir;
    test::ServiceFixture f;
    std::shared_ptr<SettingsPreferences> preferences;
    ProviderContainer container;
    ServiceGraph graph;  // as start-up builds it
    std::shared_ptr<AuthRepositoryImpl> repository;
    QStringList events;  // reasons of TokenExpiredEvent on the graph's bus, in order

private:
    std::shared_ptr<Auth> _auth;
    ProviderSubscription _subscription;
    Listener<TokenExpiredEvent> _listener;
};
}  // namespace

class TestAuth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInStoresEverythingAndStartsTheTimer() {
        Client c;
        // Needs an account on the local service before signing in; the same holds for every test
        // that signs in.
        c.f.registerAccount(kUser, kPassword);
        QList<AuthStatus> seen;
        // Records each status the state passes through, so the first entry shows that a sign-in
        // goes through loading before it ends authenticated.
        connect(&c.auth(), &Auth::stateChanged, this, [&] { seen << c.auth().state().status; });
        QVERIFY(c.signIn(true, true));
        QCOMPARE(seen.first(), AuthStatus::loading);
        QCOMPARE(c.auth().state().status, AuthStatus::authenticated);
        QCOMPARE(c.auth().state().user->username, kUser);
        QVERIFY(await(c.graph.tokenManager->hasValidToken()));
        QVERIFY(c.graph.apiClient->refreshTimer() && c.graph.apiClient->refreshTimer()->isActive());
        // Dereferencing the optional assumes the sign-in wrote the "user" preference; the value is
        // the user as JSON, and only its username is checked.
        const QString stored = *c.preferences->getString(QStringLiteral("user"));
        QCOMPARE(QJsonDocument::fromJson(stored.toUtf8())
                     .object()
                     .value(QStringLiteral("username"))
                     .toString(),
                 kUser);
        // With both flags true, the keyring keeps the name, the password and both flags exactly as
        // they were typed.
        const auto saved = await(c.repository->getSavedCredentials());
        QVERIFY(saved);
        QCOMPARE(*saved, (Credentials{kUser, kPassword, true, true}));
        // The user is fetched again in the background.
        QTRY_COMPARE(
            c.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"))
                .size(),
            1);
    }

    // A failed sign-in must not wipe what an earlier remembered sign-in saved.
    void wrongPasswordKeepsRememberedCredentials() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        QVERIFY(c.signIn(true, false));
        // Only name and password are given here, and the device is empty ({}), because the service
        // refuses the password before the device matters.
        const Credentials wrong{kUser, QStringLiteral("wrong-pass")};
        QVERIFY(await(c.auth().login(wrong, {})) == false);
        QCOMPARE(c.auth().state().status, AuthStatus::guest);
        QCOMPARE(c.auth().state().errorMessage, std::optional<QString>(QStringLiteral("密码错误")));
        QCOMPARE(c.auth().state().user->username, kUser);  // the previous user stays in the state
        // The saved password is still the one from the first sign-in, not the wrong one that was
        // just tried.
        QCOMPARE(await(c.repository->getSavedCredentials())->password, kPassword);
        c.auth().clearError();
        QCOMPARE(c.auth().state().errorMessage, std::nullopt);
    }

    // A refused sign-in leaves its line in the log file where the client writes it: the user's
    // data folder (%LOCALAPPDATA%\\Tarnwick\\logs on Windows, under Wine the prefix's; the XDG
    // data folder on Linux), or the folder TARNWICK_LOG_DIR names. Neither password is in it.
    void refusedSignInIsInTheLogFile() {
        // The environment is saved and put back at the end, and isNull tells "was unset" from "was
        // set empty", so the test leaves TARNWICK_LOG_DIR as it found it.
        const QByteArray movedBefore = qgetenv("TARNWICK_LOG_DIR");
        qunsetenv("TARNWICK_LOG_DIR");
        QTemporaryDir data;
#ifdef Q_OS_WIN
        const QString expected =
            qEnvironmentVariable("LOCALAPPDATA") + QStringLiteral("/Tarnwick/logs");
#else
        // On Linux the XDG data folder is pointed at a temporary folder, so the expected log
        // folder is known and no real user folder is touched.
        const QByteArray dataBefore = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString expected = data.filePath(QStringLiteral("Tarnwick/logs"));
#endif
        // logDir is read while the override is in place; the variable is restored right after,
        // because nothing later needs it.
        const QString folder = QtAppPaths().logDir();
#ifndef Q_OS_WIN
        qputenv("XDG_DATA_HOME", dataBefore);
        if (dataBefore.isNull()) qunsetenv("XDG_DATA_HOME");
#endif
        // Both sides are compared in native separators and lower case, since Windows paths differ
        // in case and separator but name the same folder.
        QCOMPARE(folder.toLower(), QDir::toNativeSeparators(expected).toLower());
        const QString path = QDir(folder).filePath(LogFile::fileName());
        QFile::remove(path);  // a run before this one (the Wine prefix stays)
        {
            // The scope and the Client both end at this block's close, so the sign-in's log line
            // has been written before the file is read.
            const test::LogFileScope log(folder);
            Client c;
            c.f.registerAccount(kUser, kPassword);
            const Credentials wrong{kUser, QStringLiteral("wrong-pass-5519")};
            QVERIFY(!await(c.auth().login(wrong, {})));
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QString text = QString::fromUtf8(file.readAll());
        // The account is masked to its first and last character: "player01" is logged as "p***1".
        QVERIFY2(text.contains(QStringLiteral("[INFO] 登录失败: 密码错误 (账号 p***1)")),
                 qPrintable(text));
        // Neither the tried password nor the full account name may appear anywhere in the file.
        QVERIFY(!text.contains(QStringLiteral("wrong-pass-5519")) && !text.contains(kUser));
        file.close();
        QVERIFY(QFile::remove(path));

        // Moved by the environment.
        qputenv("TARNWICK_LOG_DIR", QFile::encodeName(data.filePath(QStringLiteral("moved"))));
        // When TARNWICK_LOG_DIR is set, logDir returns that folder as it stands, only in native
        // separators.
        QCOMPARE(QtAppPaths().logDir(),
                 QDir::toNativeSeparators(data.filePath(QStringLiteral("moved"))));
        qputenv("TARNWICK_LOG_DIR", movedBefore);
        if (movedBefore.isNull()) qunsetenv("TARNWICK_LOG_DIR");
    }

    // Both rows fail before any request; the first has an empty password as well, so the name
    // check runs before the password check.
    void localChecksComeFirst_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QString() << QString() << QStringLiteral("请输入用户名");
        QTest::newRow("no password") << kUser << QString() << QStringLiteral("请输入密码");
    }
    void localChecksComeFirst() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Client c;
        const Credentials typed{username, password};
        QVERIFY(!await(c.auth().login(typed, {})));
        QCOMPARE(c.auth().state().errorMessage, std::optional<QString>(message));
        // No login POST reached the service, so these messages come from checks in the client.
        QVERIFY(
            c.f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"))
                .isEmpty());
    }

    // A remembered sign-in followed by one without remembering must leave nothing behind.
    void signInWithoutRememberMeForgetsEarlierCredentials() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        QVERIFY(c.signIn(true, true));
        QVERIFY(c.signIn(false, false));
        QCOMPARE(await(c.repository->getSavedCredentials()), std::nullopt);
        // Besides the keyring, the remember-me flag in preferences is removed as well.
        QVERIFY(!c.preferences->contains(QStringLiteral("cred_remember_me")));
    }

    void autoLogin() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        QVERIFY(c.signIn(true, true));
        // With credentials remembered and automatic sign-in on, autoLogin succeeds.
        QVERIFY(await(c.auth().autoLogin(thisDevice())));

        // Credentials eight days old: nothing is sent and the state stays.
        await(c.graph.secureDataService->write(
            QStringLiteral("remember_me_expires"),
            QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate).left(19)));
        // Requests are cleared so that only what the expired autoLogin sends is counted.
        c.f.service->clearRequests();
        // The whole state is kept and compared afterwards, so any field the refused autoLogin
        // touched would show.
        const AuthState before = c.auth().state();
        QVERIFY(!await(c.auth().autoLogin(thisDevice())));
        QCOMPARE(c.auth().state(), before);
        QVERIFY(
            c.f.service->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"))
                .isEmpty());
    }

    // Each failing row breaks one rule; an empty message means the registration must succeed.
    void registration_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("underscore") << QStringLiteral("abc_def") << QStringLiteral("secret1")
                                    << QStringLiteral("用户名只能包含字母和数字");
        // Seventeen characters, one over the limit of sixteen.
        QTest::newRow("17 characters")
            << QStringLiteral("abcdefghij1234567") << QStringLiteral("secret1")
            << QStringLiteral("用户名不能超过16个字符");
        // Five characters, one under the minimum of six.
        QTest::newRow("5 characters") << QStringLiteral("abcde") << QStringLiteral("secret1")
                                      << QStringLiteral("用户名至少需要6个字符");
        // The name is exactly sixteen letters and digits (ten letters, six digits), so it passes
        // every name rule and the password rule is reached.
        QTest::newRow("short password")
            << QStringLiteral("abcdefghij123456") << QStringLiteral("12345")
            << QStringLiteral("密码至少需要6个字符");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("请输入用户名");
        // This name is registered by the test itself, so it passes the local checks and is refused
        // by the service.
        QTest::newRow("taken") << QStringLiteral("taken01") << QStringLiteral("secret1")
                               << QStringLiteral("用户已存在");
        QTest::newRow("valid") << QStringLiteral("newbie01") << QStringLiteral("secret1")
                               << QString();
    }
    void registration() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, message);
        Client c;
        c.f.registerAccount(QStringLiteral("taken01"), QStringLiteral("secret1"));
        // Drops what the fixture's account setup recorded, so the register request counts only
        // this row's attempt.
        c.f.service->clearRequests();
        const NewAccount account{username, password};
        const bool ok = await(c.auth().registerUser(account));
        // ok must be true exactly for the row with no expected message.
        QCOMPARE(ok, message.isEmpty());
        if (ok) {
            QCOMPARE(c.auth().state().status, AuthStatus::authenticated);
            QCOMPARE(c.auth().state().user->username, username);
            QVERIFY(await(c.graph.tokenManager->hasValidToken()));
            // Registration signs in with the device identity and does not remember anything.
            const auto login = c.f.service->requestsTo(QStringLiteral("POST"),
                                                       QStringLiteral("/api/v1/auth/login"));
            QCOMPARE(login.size(), 1);
            const QJsonObject body = QJsonDocument::fromJson(login.first().body).object();
            // The login that follows registration carries the id DeviceUtils reports and the
            // device name the tests use.
            QCOMPARE(body.value(QStringLiteral("device_id")).toString(),
                     await(DeviceUtils::getDeviceId()));
            QCOMPARE(body.value(QStringLiteral("device_name")).toString(),
                     QStringLiteral("Windows电脑"));
            QCOMPARE(await(c.repository->getSavedCredentials()), std::nullopt);
        } else {
            QCOMPARE(c.auth().state().errorMessage, std::optional<QString>(message));
            QCOMPARE(c.auth().state().status, AuthStatus::guest);
            // Only "taken01" passes the local checks, so every other failing row must not have
            // sent a register request.
            if (username != QLatin1String("taken01"))
                QVERIFY(c.f.service
                            ->requestsTo(QStringLiteral("POST"),
                                         QStringLiteral("/api/v1/auth/register"))
                            .isEmpty());
        }
    }

    void registrationWhoseSignInFails() {
        Client c;
        // Sign-ins are answered with a 503 and a service error, while registration itself still
        // goes through.
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"),
                            json(503, R"({"code":9003,"message":"服务维护中"})"));
        const NewAccount account{QStringLiteral("newbie02"), QStringLiteral("secret1")};
        QVERIFY(!await(c.auth().registerUser(account)));
        // The user hears that the account exists and why the sign-in did not follow.
        QCOMPARE(c.auth().state().errorMessage,
                 std::optional<QString>(QStringLiteral("注册成功，请登录（服务维护中）")));
        // The account exists all the same.
        AuthApiService api(c.graph.apiClient);
        // Registering the same account again through a fresh AuthApiService on the same client is
        // refused as an existing user, which proves the first registration took effect.
        QCOMPARE(await(api.registerUser(account)).failure().message(),
                 QStringLiteral("用户已存在"));
    }

    void signOutOfflineStillClearsEverything() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        QVERIFY(c.signIn(true, true));
        // The service is stopped before sign-out, so the sign-out request cannot be answered.
        c.f.service->stop();
        await(c.auth().logout());
        // QTRY waits until the state has settled as guest even though the service never answered.
        QTRY_COMPARE(c.auth().state().status, AuthStatus::guest);
        QCOMPARE(c.auth().state().user, std::nullopt);
        QCOMPARE(await(c.graph.tokenManager->getAccessToken()), std::nullopt);
        // The stored user goes with the sign-out, unlike an expiry, which keeps it.
        QVERIFY(!c.preferences->contains(QStringLiteral("user")));
        QVERIFY(c.graph.apiClient->refreshTimer() == nullptr);
        // The remembered name and password stay; the automatic sign-in does not.
        const auto saved = await(c.repository->getSavedCredentials());
        QVERIFY(saved && saved->password == kPassword);
        QVERIFY(!saved->autoLogin);
    }

    void lateRefreshDoesNotBringTheUserBack() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        // Signs in without remembering, since only the user refresh matters here.
        QVERIFY(c.signIn());
        // Waits for the background user fetch the sign-in starts, so the scripted answer below
        // applies only to the explicit refresh.
        QTRY_COMPARE(
            c.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"))
                .size(),
            1);
        // The refresh is answered after 800 ms with a different user, giving the sign-out time to
        // finish first.
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/auth/me"),
                            json(200, R"({"code":0,"data":{"id":"1","username":"ghost01"}})", 800));
        // The refresh is started but not awaited, so the sign-out runs while its answer is still
        // pending.
        auto refresh = c.auth().refreshUserInfo();
        await(c.auth().logout());
        QTRY_COMPARE(c.auth().state().status, AuthStatus::guest);
        // Awaiting the refresh lets its late answer land, and the checks after it show that the
        // answer was dropped.
        await(std::move(refresh));
        QCOMPARE(c.auth().state().status, AuthStatus::guest);
        QCOMPARE(c.auth().state().user, std::nullopt);
    }

    // An answer that arrives for a session that has ended (signed out, or another user signed
    // in) is dropped: a late renewal neither brings the signed-out user back nor replaces or
    // clears the next user's tokens, and a late refusal renews and re-sends nothing.
    void lateAnswerOfAnEndedSession_data() {
        QTest::addColumn<QString>("late");
        QTest::addColumn<bool>("otherSignsIn");
        QTest::newRow("renewed after the sign-out") << QStringLiteral("renewed") << false;
        QTest::newRow("renewal refused after the sign-out") << QStringLiteral("refused") << false;
        QTest::newRow("renewed after another user signed in") << QStringLiteral("renewed") << true;
        QTest::newRow("renewal refused after another user signed in")
            << QStringLiteral("refused") << true;
        QTest::newRow("token refused after another user signed in")
            << QStringLiteral("token refused") << true;
    }
    // Either a call's token is refused late, after the sign-out, or a call's refusal starts a
    // renewal whose answer is held 3500 ms, long after the 1000 ms sign-out; in both cases a
    // second user may sign in before the late answer.
    void lateAnswerOfAnEndedSession() {
        QFETCH(QString, late);
        QFETCH(bool, otherSignsIn);
        Client c;
        c.f.registerAccount(kUser, kPassword);
        c.f.registerAccount(kOther, kPassword);
        QVERIFY(c.signIn());
        const auto done = std::make_shared<bool>(false);
        // An optional is used because the task is created inside one branch but awaited only at
        // the end.
        std::optional<QCoro::Task<>> call;
        if (late == QLatin1String("token refused")) {
            // The call is answered, late, with a refusal of its token.
            c.f.service->script(QStringLiteral("GET"), kLibrary,
                                json(200, R"({"code":2002,"message":"登录已过期"})", 3000));
            call.emplace(sessionCall(c.graph.apiClient, done));
            // Waits until the service has received the call, so the sign-out starts while the call
            // is open.
            QTRY_COMPARE(c.f.service->requestsTo(QStringLiteral("GET"), kLibrary).size(), 1);
            await(c.auth().logout());
        } else {
            // The sign-out is on its way when the call's token is refused; the renewal that
            // follows is held open until the session has ended.
            c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"),
                                json(200, R"({"code":0,"message":"ok","data":null})", 1000));
            c.f.service->script(QStringLiteral("GET"), kLibrary,
                                json(200, R"({"code":2002,"message":"登录已过期"})"));
            c.f.service->script(
                QStringLiteral("POST"), kRefresh,
                late == QLatin1String("renewed")
                    ? json(
                          200,
                          R"({"code":0,"message":"ok","data":{"access_token":"late-access",)"
                          R"("refresh_token":"late-refresh","expires_at":"2099-01-01T00:00:00Z"}})",
                          3500)
                    : json(401, R"({"code":2003,"message":"登录无效"})", 3500));
            // The sign-out is started but not awaited, and the call is only sent once its request
            // has reached the service.
            auto signOut = c.auth().logout();
            QTRY_COMPARE(
                c.f.service
                    ->requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"))
                    .size(),
                1);
            call.emplace(sessionCall(c.graph.apiClient, done));
            // The renewal request has gone out; its answer is held, so awaiting the sign-out ends
            // the session first.
            QTRY_COMPARE(c.f.service->requestsTo(QStringLiteral("POST"), kRefresh).size(), 1);
            await(std::move(signOut));
        }
        QTRY_COMPARE(c.auth().state().status, AuthStatus::guest);
        QCOMPARE(await(c.graph.tokenManager->getAccessToken()), std::nullopt);
        // Both stay nullopt when no other user signs in, so the checks below also expect no tokens
        // at all.
        std::optional<QString> nextAccess, nextRefresh;
        if (otherSignsIn) {
            const Credentials other{kOther, kPassword, false, false};
            QVERIFY(await(c.auth().login(other, thisDevice())));
            nextAccess = await(c.graph.tokenManager->getAccessToken());
            nextRefresh = await(c.graph.tokenManager->getRefreshToken());
            QVERIFY(nextAccess && nextRefresh);
        }
        // Only now does the ended session's answer arrive.
        QVERIFY2(!*done, "the late answer came before the session had ended");
        await(std::move(*call));
        // The short wait gives any renewal, re-send or expiry event the late answer might start a
        // chance to show.
        QTest::qWait(100);

        // No TokenExpiredEvent may have been reported for the ended session.
        QCOMPARE(c.events, QStringList());
        QCOMPARE(await(c.graph.tokenManager->getAccessToken()), nextAccess);
        QCOMPARE(await(c.graph.tokenManager->getRefreshToken()), nextRefresh);
        // The call is never sent again, in any case.
        QCOMPARE(c.f.service->requestsTo(QStringLiteral("GET"), kLibrary).size(), 1);
        // A late token refusal starts no renewal; in the other cases the single renewal is the one
        // sent before the sign-out ended.
        QCOMPARE(c.f.service->requestsTo(QStringLiteral("POST"), kRefresh).size(),
                 late == QLatin1String("token refused") ? 0 : 1);
        if (otherSignsIn) {
            QCOMPARE(c.auth().state().status, AuthStatus::authenticated);
            QCOMPARE(c.auth().state().user->username, kOther);
        } else {
            // The next start does not find the signed-out user either.
            const auto stored = await(c.repository->getStoredUser());
            QVERIFY(stored.isSuccess());
            QCOMPARE(stored.value(), std::nullopt);
        }
    }

    void restoreWithoutTokensEndsInGuest() {
        Client c;
        // Only a stored user is written, with no tokens, before Auth is first read.
        c.preferences->setString(QStringLiteral("user"),
                                 QStringLiteral(R"({"id":"7","username":"player01"})"));
        Auth& auth = c.auth();
        // Restoring from the stored user alone first reports the user as authenticated.
        QTRY_COMPARE(auth.state().status, AuthStatus::authenticated);
        // The timer's first check finds no token and no refresh token.
        QTRY_COMPARE(c.events, QStringList{QStringLiteral("no_refresh_token")});
        QTRY_COMPARE(auth.state().status, AuthStatus::guest);
    }

    void damagedStoredUserStaysGuest() {
        Client c;
        c.preferences->setString(QStringLiteral("user"), QStringLiteral("{not json"));
        Auth& auth = c.auth();
        // Gives restore time to run; with unreadable JSON the state must never leave guest.
        QTest::qWait(100);
        QCOMPARE(auth.state().status, AuthStatus::guest);
        const auto stored = await(c.repository->getStoredUser());
        QVERIFY(stored.isFailure());
        // The repository reports the damaged value as a failure whose message begins with the
        // read-error prefix.
        QVERIFY(stored.failure().message().startsWith(QStringLiteral("读取用户信息失败: ")));
    }

    void expiryWhileNotSignedInChangesNothing() {
        Client c;
        Auth& auth = c.auth();
        // Counts every state change after Auth exists; an expiry without a sign-in must cause
        // none.
        QSignalSpy spy(&auth, &Auth::stateChanged);
        c.graph.eventBus->emit<TokenExpiredEvent>(
            TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QTest::qWait(50);
        QCOMPARE(spy.count(), 0);
    }

    void expiryWhileSignedInReturnsToGuest() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        QVERIFY(c.signIn());
        c.graph.eventBus->emit<TokenExpiredEvent>(
            TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QTRY_COMPARE(c.auth().state().status, AuthStatus::guest);
        // The expiry stops and removes the refresh timer.
        QVERIFY(c.graph.apiClient->refreshTimer() == nullptr);
        QVERIFY(c.preferences->contains(QStringLiteral("user")));  // the stored user stays
    }

    void signInSelectsThePerUserScriptStore() {
        Client c;
        c.f.registerAccount(kUser, kPassword);
        QVERIFY(c.signIn());
        // Signing in records the user's name in current_username.
        QCOMPARE(c.preferences->getString(QStringLiteral("current_username")),
                 std::optional<QString>(kUser));
        await(c.auth().logout());
        // Both sign-out and expiry remove it again.
        QTRY_VERIFY(!c.preferences->contains(QStringLiteral("current_username")));
        QVERIFY(c.signIn());
        c.graph.eventBus->emit<TokenExpiredEvent>(
            TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QTRY_VERIFY(!c.preferences->contains(QStringLiteral("current_username")));
    }

    // Every service the container hands out talks through the graph's one client, the one
    // whose tokens the sign-in stores and whose bus reports an expired sign-in.
    void servicesShareTheGraphsClient() {
        Client c;
        const std::shared_ptr<ApiClient>& client = c.graph.apiClient;
        // Pointers are compared, so each service must hold the very same client object.
        QCOMPARE(c.container.read(apiClientProvider).get(), client.get());
        QCOMPARE(c.container.read(captchaApiServiceProvider)->client().get(), client.get());
        QCOMPARE(c.container.read(userApiServiceProvider)->client().get(), client.get());
        QCOMPARE(c.container.read(clientApiServiceProvider)->client().get(), client.get());
        QCOMPARE(c.graph.authApiService->client().get(), client.get());
        QCOMPARE(c.graph.assistantApiService->client().get(), client.get());
        QCOMPARE(c.container.read(eventBusProvider).get(), c.graph.eventBus.get());
    }

    void releasedAuthUnsubscribes() {
        Client c;
        {
            // The watch lives only in this block; while it lives, Client's listener and Auth's are
            // both on the bus.
            auto [auth, sub] = c.container.watch(authProvider);
            QCOMPARE(c.graph.eventBus->listenerCount<TokenExpiredEvent>(),
                     size_t(2));  // test + Auth
        }
        // Once the subscription is gone, the container drops Auth.
        QTRY_VERIFY(!c.container.exists(authProvider));
        // Flushes pending deferred deletions before counting, so removal tied to them has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Only the Client's own listener is left.
        QCOMPARE(c.graph.eventBus->listenerCount<TokenExpiredEvent>(), size_t(1));
    }

    void systemConfigFetchedOnce() {
        devservice::Options o = test::ServiceFixture::quietOptions();
        // The service's options set that key to nullopt; with it, the client ends with four
        // entries.
        o.config[QStringLiteral("system.customer_service.url")] = std::nullopt;
        Client c(o);
        auto config = c.container.read(systemConfigProvider);
        // The fetch runs asynchronously, so right after the first read nothing has arrived.
        QVERIFY(config->state().isEmpty());  // nothing has arrived yet
        QTRY_COMPARE(config->state().size(), 4);
        QVERIFY(!config->value(QStringLiteral("system.user_agreement")).isEmpty());
        // After a short wait, a second read returns the same object and the service has seen only
        // one config request.
        QTest::qWait(20);
        QCOMPARE(c.container.read(systemConfigProvider).get(), config.get());
        QCOMPARE(
            c.f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"))
                .size(),
            1);
    }

    void systemConfigFailures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("logLine");
        // A non-zero code is logged with the service's message and the code.
        QTest::newRow("error code") << QByteArray(R"({"code":9001,"message":"维护"})")
                                    << QStringLiteral("[ERROR] 获取系统配置失败: 维护 (9001)");
        // One null value fails the whole answer, including the valid "a" entry, and is logged as a
        // generic server error with HTTP 200.
        QTest::newRow("null value")
            << QByteArray(
                   R"({"code":0,"data":{"configs":[{"config_key":"a","config_value":"1"},{"config_key":"b","config_value":null}]}})")
            << QStringLiteral("[ERROR] 获取系统配置失败: %1\n")
                   .arg(QStringLiteral("服务器响应异常（HTTP 200），请稍后重试"));
        // An object where a list is expected fails in the same way.
        QTest::newRow("configs not a list")
            << QByteArray(R"({"code":0,"data":{"configs":{}}})")
            << QStringLiteral("[ERROR] 获取系统配置失败: %1\n")
                   .arg(QStringLiteral("服务器响应异常（HTTP 200），请稍后重试"));
    }
    void systemConfigFailures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        Client c;
        // Only the body is scripted; the status is left at the answer's default.
        devservice::ScriptedAnswer a;
        a.body = body;
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"),
                            a);
        // The recorder is created before the first read, so the fetch's log line is captured.
        test::LogRecorder log;
        auto config = c.container.read(systemConfigProvider);
        QTRY_VERIFY(log.text().contains(logLine));
        // A failed fetch leaves the config empty; no partial entries are kept.
        QVERIFY(config->state().isEmpty());
    }

    void duplicateConfigKeysKeepTheLater() {
        Client c;
        devservice::ScriptedAnswer a;
        a.body =
            R"({"code":0,"data":{"configs":[{"config_key":"k","config_value":"1"},{"config_key":"k","config_value":"2"}]}})";
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"),
                            a);
        auto config = c.container.read(systemConfigProvider);
        // Of two entries for "k", the later one wins: "1" then "2" gives "2".
        QTRY_COMPARE(config->value(QStringLiteral("k")), QStringLiteral("2"));
    }
};

// Runs the tests without a GUI application, since none of them shows a window.
QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
