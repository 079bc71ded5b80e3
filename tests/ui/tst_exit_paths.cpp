// Every way out of the real client ends the process with exit code 0 and without a crash in the
// exit handlers: the tray's "退出", the close flow's exit (what "直接退出" does), the installer
// started after a verified update (optional and forced), a second start handing over to the first,
// and quitting after a sign-out. The client runs as its own process against a local service and is
// driven through its own controls.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "client_process.h"
#include "crypto_utils.h"
#include "service_fixture.h"
#include "test_support.h"

using tarnwick::test::ClientProcess;
using tarnwick::test::ServiceFixture;

namespace {
const QString kUser = QStringLiteral("exit01");
const QString kPassword = QStringLiteral("secret1");

enum class Way { TrayQuit, CloseAndQuit, Installer, ForcedInstaller, SecondStart, SignOutQuit };

devservice::Options serviceOptions(Way way) {
    devservice::Options o = ServiceFixture::quietOptions();
    const bool update = way == Way::Installer || way == Way::ForcedInstaller;
    o.latestCode = update ? 1000 : 1;  // the client is build 1: an update, or none
    o.forceUpdate = way == Way::ForcedInstaller;
    return o;
}

bool signIn(ClientProcess& client, const QString& user = kUser) {
    return client.command(QStringLiteral("fill 用户名 ") + user, 60000) &&
           client.command(QStringLiteral("fill 密码 ") + kPassword) &&
           client.command(QStringLiteral("click 登录")) &&
           // The main frame is up once its person button can be pressed.
           client.command(QStringLiteral("click 个人中心"), 90000);
}

// A new account `user` with assistant 1001 in its library, on the service.
bool addAssistantForNewUser(ServiceFixture& service, const QString& user) {
    service.registerAccount(user, kPassword);
    service.signIn(user, kPassword);
    auto& http = service.api->http();
    const QString me = tarnwick::test::await(http.get(QStringLiteral("/api/v1/auth/me")))
                           .data()[QStringLiteral("data")][QStringLiteral("id")]
                           .toString();
    const QJsonObject add{{QStringLiteral("user_id"), me},
                          {QStringLiteral("assistant_id"), QStringLiteral("1001")}};
    return tarnwick::test::await(http.post(QStringLiteral("/api/v1/users/me/assistants"), add))
               .status == 200;
}

// The folder the client keeps `user`'s assistants in, emptied.
QDir emptiedScriptsFolder(const QString& user) {
    const QDir folder(
        QFileInfo(QStringLiteral(TARNWICK_CLIENT_PATH))
            .dir()
            .filePath(QStringLiteral("scripts/") + tarnwick::crypto_utils::md5Hash(user)));
    QDir(folder.path()).removeRecursively();
    return folder;
}
}  // namespace

Q_DECLARE_METATYPE(Way)

class TestExitPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWayOutEndsWithZero_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("tray 退出") << Way::TrayQuit;
        QTest::newRow("main window closed: the close flow's exit") << Way::CloseAndQuit;
        QTest::newRow("installer started") << Way::Installer;
        QTest::newRow("forced update installed") << Way::ForcedInstaller;
        QTest::newRow("second start hands over") << Way::SecondStart;
        QTest::newRow("sign-out, then quit") << Way::SignOutQuit;
    }
    void everyWayOutEndsWithZero() {
        QFETCH(Way, way);
        ServiceFixture service(serviceOptions(way));
        service.registerAccount(kUser, kPassword);
        QTemporaryDir config, temp;
        ClientProcess::Setup setup = ClientProcess::setupFor(config.path());
        setup.gatewayUrl = service.service->baseUrl();
        setup.tempDir = temp.path();
        setup.driven = true;
        ClientProcess client(setup);
        QVERIFY2(client.waitFor("first-frame"), client.story().constData());

        switch (way) {
            case Way::TrayQuit:
                QVERIFY(client.command(QStringLiteral("tray quit")));
                break;
            case Way::CloseAndQuit:
                // The main window's close button runs the close flow. An offscreen desktop has no
                // notification area, so the flow skips the confirmation and carries out "exit"
                // at once: the very step "直接退出" runs. On a desktop with a tray the
                // confirmation comes up and its "直接退出" is pressed.
                QVERIFY(signIn(client));
                QVERIFY(client.command(QStringLiteral("click 关闭")));
                if (ClientProcess::onDesktop())
                    QVERIFY2(client.command(QStringLiteral("click 直接退出")),
                             client.story().constData());
                break;
            case Way::Installer:
            case Way::ForcedInstaller: {
                // The update dialog comes after the first frame; the installer starts by itself
                // once the download is verified, and the client ends.
                QVERIFY(client.command(QStringLiteral("click 立即更新")));
                QCOMPARE(client.exitCode(60000), 0);
                QFile log(
                    QDir(temp.path()).filePath(QStringLiteral("tarnwick-demo-installer.log")));
                QTRY_VERIFY(log.exists());
                break;
            }
            case Way::SecondStart: {
                ClientProcess::Setup second = setup;
                second.driven = false;
                ClientProcess other(second);
                QCOMPARE(other.exitCode(), 0);
                QVERIFY(client.waitFor("window-raised", tarnwick::test::kClientWaitMs));
                QVERIFY(client.command(QStringLiteral("tray quit")));
                break;
            }
            case Way::SignOutQuit:
                QVERIFY(signIn(client));
                QVERIFY(client.command(QStringLiteral("click 退出登录")));
                QVERIFY(client.command(QStringLiteral("click 确定")));
                // Back on the sign-in window, whose close button quits.
                QVERIFY(client.command(QStringLiteral("fill 用户名 ") + kUser));
                QVERIFY(client.command(QStringLiteral("click 关闭")));
                break;
        }
        const int code = client.exitCode();
        QVERIFY2(code == 0, client.errors.constData());
        QVERIFY2(!client.errors.contains("退出时仍有窗口未释放"), client.errors.constData());
        QVERIFY2(!client.errors.contains("AddressSanitizer"), client.errors.constData());
        // The log file, where the test put it: the start-up line first, the end last.
        QFile logFile(QDir(config.path()).filePath(QStringLiteral("logs/tarnwick.log")));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(logFile.readAll()).trimmed();
        QVERIFY2(logged.section(u'\n', 0, 0).contains(QStringLiteral("[INFO] 启动: 塔恩维克 ")),
                 qPrintable(logged));
        QVERIFY2(logged.endsWith(QStringLiteral("[INFO] 退出: 代码 0")), qPrintable(logged));
        if (way == Way::CloseAndQuit || way == Way::SignOutQuit)
            QVERIFY2(logged.contains(QStringLiteral("[INFO] 登录成功 (账号 ")), qPrintable(logged));
    }

    // The log where a user's client writes it (Windows: %LOCALAPPDATA%\Tarnwick\logs; Linux:
    // the XDG data folder) holds what support asks for after a failed sign-in and a start that
    // did not happen: the masked account and the cause; under Windows the administrator prompt
    // refused (PowerShell's code 1223) as well.
    void failedSignInAndRefusedStartReachTheUsersLog() {
        const QString user = QStringLiteral("trail01");
        ServiceFixture service;
        QVERIFY(addAssistantForNewUser(service, user));
        const QDir folder = emptiedScriptsFolder(user);

        QTemporaryDir config, temp, data;
        ClientProcess::Setup setup = ClientProcess::setupFor(config.path());
        setup.gatewayUrl = service.service->baseUrl();
        setup.tempDir = temp.path();
        setup.driven = true;
        setup.logInDataFolder = true;
#ifdef Q_OS_WIN
        // The prefix's own user folder, as Windows names it to every program.
        const QString logPath = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) +
                                QStringLiteral("/Tarnwick/logs/tarnwick.log");
        QVERIFY(!qEnvironmentVariable("LOCALAPPDATA").isEmpty());
        qputenv("TARNWICK_POWERSHELL_ANSWER", "1223");
#else
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const QString logPath = data.filePath(QStringLiteral("Tarnwick/logs/tarnwick.log"));
#endif
        // Earlier runs and other programs of the suite may write to the same file under Windows:
        // only what was added from this run's start on is looked at.
        const qint64 before = QFileInfo(logPath).size();
        const auto logged = [&logPath, before] {
            QFile file(logPath);
            if (!file.open(QIODevice::ReadOnly)) return QString();
            if (file.size() >= before) file.seek(before);
            return QString::fromUtf8(file.readAll());
        };
        const auto failedSignIn = QStringLiteral("[INFO] 登录失败: ");
        const auto refusedStart = QStringLiteral("[ERROR] 启动辅助失败: ");
        {
            ClientProcess client(setup);
            qunsetenv("TARNWICK_POWERSHELL_ANSWER");
            qunsetenv("XDG_DATA_HOME");
            QVERIFY2(client.waitFor("first-frame"), client.story().constData());
            QVERIFY(client.command(QStringLiteral("fill 用户名 ") + user, 60000));
            QVERIFY(client.command(QStringLiteral("fill 密码 wrong-password")));
            QVERIFY(client.command(QStringLiteral("click 登录")));
            QVERIFY(signIn(client, user));
#ifdef Q_OS_WIN
            QVERIFY(client.command(QStringLiteral("click 我的辅助")));
            QVERIFY(client.command(QStringLiteral("click 重新下载"), 60000));
            // An error line reaches the disk at once, with every line before it.
            QTRY_VERIFY_WITH_TIMEOUT(logged().contains(refusedStart),
                                     tarnwick::test::kClientWaitMs);
#endif
            QVERIFY(client.command(QStringLiteral("tray quit")));
            QCOMPARE(client.exitCode(), 0);
        }
        QDir(folder.path()).removeRecursively();
        const QString run = logged();
        QVERIFY2(run.contains(QStringLiteral("[INFO] 启动: 塔恩维克 ")), qPrintable(run));
        const qsizetype failure = run.indexOf(failedSignIn);
        QVERIFY2(failure >= 0, qPrintable(run));
        QVERIFY2(run.indexOf(QStringLiteral("[INFO] 登录成功 (账号 "), failure) > failure,
                 qPrintable(run));
        QVERIFY2(!run.contains(user) && !run.contains(QStringLiteral("wrong-password")),
                 qPrintable(run));
#ifdef Q_OS_WIN
        QVERIFY2(run.contains(QStringLiteral("[INFO] 启动辅助: PowerShell 结束，代码 1223")),
                 qPrintable(run));
        QVERIFY2(run.contains(refusedStart), qPrintable(run));
#endif
        QVERIFY2(run.trimmed().endsWith(QStringLiteral("[INFO] 退出: 代码 0")), qPrintable(run));
    }

    // The client quits while an assistant downloads: what arrived stays in the user's folder
    // with its journal, and the next download after the client started again asks only for the
    // rest.
    void quitDuringADownloadResumesAfterTheRestart() {
        const QString user = QStringLiteral("resume01");
        ServiceFixture service;
        QVERIFY(addAssistantForNewUser(service, user));
        const QString route = QStringLiteral("/files/assistants/1001/assistant-1001.exe");
        devservice::ScriptedAnswer stall;  // the first 60 bytes, then nothing
        stall.passThrough = true;
        stall.stallAfterBytes = 60;
        service.service->script(QStringLiteral("GET"), route, stall);

        const QDir folder = emptiedScriptsFolder(user);
        QTemporaryDir config, temp;
        ClientProcess::Setup setup = ClientProcess::setupFor(config.path());
        setup.gatewayUrl = service.service->baseUrl();
        setup.tempDir = temp.path();
        setup.driven = true;
        const auto partial = [&folder] {
            const QStringList names =
                folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
            return names.isEmpty() ? QString() : folder.filePath(names.first());
        };
        {
            ClientProcess client(setup);
            QVERIFY2(client.waitFor("first-frame"), client.story().constData());
            QVERIFY(signIn(client, user));
            QVERIFY(client.command(QStringLiteral("click 我的辅助")));
            QVERIFY(client.command(QStringLiteral("click 重新下载"), 60000));
            QTRY_VERIFY_WITH_TIMEOUT(!partial().isEmpty() && QFileInfo(partial()).size() == 60 &&
                                         QFileInfo::exists(partial() + QStringLiteral(".json")),
                                     tarnwick::test::kClientWaitMs);
            QVERIFY(client.command(QStringLiteral("tray quit")));
            QCOMPARE(client.exitCode(), 0);
        }
        QCOMPARE(QFileInfo(partial()).size(), qint64(60));
        service.service->clearRequests();
        {
            ClientProcess client(setup);
            QVERIFY2(client.waitFor("first-frame"), client.story().constData());
            QVERIFY(signIn(client, user));
            QVERIFY(client.command(QStringLiteral("click 我的辅助")));
            QVERIFY(client.command(QStringLiteral("click 重新下载"), 60000));
            QTRY_VERIFY_WITH_TIMEOUT(
                partial().isEmpty() && folder.entryList(QDir::Files).size() == 1,
                tarnwick::test::kClientWaitMs);
            const auto asked = service.service->requestsTo(QStringLiteral("GET"), route);
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked[0].header("Range"), QByteArray("bytes=60-"));
            QVERIFY(!asked[0].header("If-Range").isEmpty());
            QVERIFY(client.command(QStringLiteral("tray quit")));
            QCOMPARE(client.exitCode(), 0);
        }
        QFile file(folder.filePath(folder.entryList(QDir::Files).first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        file.close();
        QCOMPARE(
            QString::fromLatin1(QCryptographicHash::hash(whole, QCryptographicHash::Md5).toHex()),
            QString::fromLatin1(
                QCryptographicHash::hash(tarnwick::test::await(service.api->http().get(route)).body,
                                         QCryptographicHash::Md5)
                    .toHex()));
        QDir(folder.path()).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestExitPaths)
#include "tst_exit_paths.moc"
