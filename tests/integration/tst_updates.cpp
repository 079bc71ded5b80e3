// The client's own updates against the local service: the check, the installer download with
// its checks, cancel, install and skip.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app_constants.h"
#include "graph_fixture.h"
#include "infrastructure_providers.h"
#include "platform/taskbar_progress.h"
#include "service_fixture.h"
#include "test_support.h"
#include "update/update_notifier.h"
#include "updater/app_updater.h"

using namespace tarnwick;
using test::await;

namespace {
// Bundles one test's world: a local service, a temporary directory, and an updater built on test
// paths and a process runner that records starts. The updater is placed in a provider container,
// and the update notifier is read from that container, so every test step goes through the same
// objects the assertions inspect.
struct Updates {
    // The default quiet options serve the standard offer of 1.1.0 and its installer; tests that
    // need another offer pass their own options.
    explicit Updates(devservice::Options options = test::ServiceFixture::quietOptions())
        : f(std::move(options)) {
        // Both path roots are the temporary directory, so downloaded installers land in its
        // tarnwick_update subfolder, the folder the download tests look in.
        paths = std::make_shared<test::TestAppPaths>(dir.path(), dir.path());
        processes = std::make_shared<test::RecordingProcessRunner>();
        // The last duration is zero milliseconds, the first two thirty seconds each; tests never
        // wait on any of them.
        updater = std::make_shared<AppUpdater>(
            paths, processes,
            AppUpdater::Options{std::chrono::seconds(30), std::chrono::seconds(30),
                                std::chrono::milliseconds(0)});
        prefs = std::make_shared<test::MemoryPreferences>();
        // The test platform is built first, then its paths and process runner are swapped for the
        // ones held here, so the graph and the tests share the same recorder and folder.
        PlatformPieces platform = test::testPlatform(f, dir.path(), prefs);
        platform.paths = paths;
        platform.processes = processes;
        // The returned graph is kept only so the destructor can shut it down.
        graph = createProviderOverrides(container, platform);
        // An updater that does not wait after starting the installer.
        container.overrideWithValue(appUpdaterProvider, updater);
        // Read after the override above, so the notifier is built with this updater rather than
        // the container's default one.
        notifier = container.read(updateNotifierProvider);
    }
    // The graph is shut down before any member is destroyed, while the service fixture declared
    // first is still alive.
    ~Updates() { test::shutDown(graph); }
    // The installer route the default offer points at; tests use its path part to count or script
    // requests to that route.
    QString installerUrl() {
        return f.service->baseUrl() + QStringLiteral("/files/client/Tarnwick_Setup_1.1.0.exe");
    }

    // Declared first, so it is built before and destroyed after everything that talks to it.
    test::ServiceFixture f;
    QTemporaryDir dir;
    std::shared_ptr<test::TestAppPaths> paths;
    std::shared_ptr<test::RecordingProcessRunner> processes;
    std::shared_ptr<AppUpdater> updater;
    std::shared_ptr<test::MemoryPreferences> prefs;
    ProviderContainer container;
    ServiceGraph graph;
    std::shared_ptr<UpdateNotifier> notifier;
};

using test::answer;
}  // namespace

class TestUpdates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The client's version "1.0.0" and its build "build-x" are what the check request reports;
    // "build-x" yields version code 1.
    void initTestCase() {
        AppConstants::initialize(QStringLiteral("1.0.0"), QStringLiteral("build-x"));
    }

    // A numeric string gives its value, for example "15" gives 15; a non-numeric or empty string
    // falls back to 1.
    void versionCodes() {
        QCOMPARE(UpdateNotifier::versionCodeOf(QStringLiteral("15")), 15);
        QCOMPARE(UpdateNotifier::versionCodeOf(QStringLiteral("build-x")), 1);
        QCOMPARE(UpdateNotifier::versionCodeOf(QString()), 1);
    }

    // Only the first row keeps a name taken from the URL, and its query string is dropped. Every
    // other row (upper-case extension, .msi, no last segment, encoded separators, a drive prefix,
    // a name starting with dots) expects the fixed fallback Tarnwick_Update.exe.
    void installerNames_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("exe kept") << QStringLiteral("https://h/d/Tarnwick_Setup_2.0.exe?sig=1")
                                  << QStringLiteral("Tarnwick_Setup_2.0.exe");
        QTest::newRow("upper case EXE")
            << QStringLiteral("https://h/d/SETUP.EXE") << QStringLiteral("Tarnwick_Update.exe");
        QTest::newRow("msi") << QStringLiteral("https://h/d/setup.msi")
                             << QStringLiteral("Tarnwick_Update.exe");
        QTest::newRow("no name") << QStringLiteral("https://h/")
                                 << QStringLiteral("Tarnwick_Update.exe");
        // Found by fuzzing: decoded, these would climb out of the download folder on Windows or
        // write into a stream.
        QTest::newRow("encoded backslashes")
            << QStringLiteral("https://h/d/..%5C..%5CStartup%5Cevil.exe")
            << QStringLiteral("Tarnwick_Update.exe");
        QTest::newRow("drive") << QStringLiteral("https://h/d/C%3Aevil.exe")
                               << QStringLiteral("Tarnwick_Update.exe");
        QTest::newRow("hidden dot name")
            << QStringLiteral("https://h/d/..exe") << QStringLiteral("Tarnwick_Update.exe");
    }
    // The name is derived from the URL alone; no request is made.
    void installerNames() {
        QFETCH(QString, url);
        QTEST(AppUpdater::installerFileName(url), "name");
    }

    // Every pair of phases: which steps the notifier may take.
    void phaseTransitions_data() {
        // The table covers all 16 ordered pairs of the four phases, and only three are refused:
        // idle to installing, downloading to installing, and installing to downloading.
        QTest::addColumn<UpdatePhase>("from");
        QTest::addColumn<UpdatePhase>("to");
        QTest::addColumn<bool>("allowed");
        using P = UpdatePhase;
        // A local row type, so the 16 cases read as one table rather than 16 newRow chains.
        const struct {
            const char* name;
            P from, to;
            bool allowed;
        } rows[] = {
            {"idle stays", P::idle, P::idle, true},
            {"idle starts a download", P::idle, P::downloading, true},
            {"a cancelled download still verified", P::idle, P::downloaded, true},
            {"idle cannot start an installer", P::idle, P::installing, false},
            {"download cancelled or failed", P::downloading, P::idle, true},
            {"downloading stays", P::downloading, P::downloading, true},
            {"download verified", P::downloading, P::downloaded, true},
            {"no installer from a download under way", P::downloading, P::installing, false},
            {"a newer offer drops the file", P::downloaded, P::idle, true},
            {"downloaded again", P::downloaded, P::downloading, true},
            {"downloaded stays", P::downloaded, P::downloaded, true},
            {"installer started", P::downloaded, P::installing, true},
            {"install failed, file gone", P::installing, P::idle, true},
            {"no new download while installing", P::installing, P::downloading, false},
            {"install failed, back to the file", P::installing, P::downloaded, true},
            {"installing stays", P::installing, P::installing, true},
        };
        // Each row's name becomes the data tag that QTest prints when that case fails.
        for (const auto& r : rows) QTest::newRow(r.name) << r.from << r.to << r.allowed;
    }
    void phaseTransitions() {
        QFETCH(UpdatePhase, from);
        QFETCH(UpdatePhase, to);
        QTEST(isAllowedPhaseTransition(from, to), "allowed");
    }

    // A new download asked for while the installer is being started is refused and logged; the
    // installer's state stays as it was and nothing is fetched.
    void refusedTransitionChangesNothing() {
        // The check, download and install run first so the notifier really sits in installing, the
        // phase from which a new download is refused.
        Updates u;
        await(u.notifier->checkForUpdate());
        await(u.notifier->startDownload());
        await(u.notifier->installUpdate());
        QCOMPARE(u.notifier->state().phase, UpdatePhase::installing);
        // A snapshot of the whole state, compared by value after the refused call.
        const UpdateState before = u.notifier->state();
        // Only the path is kept, because the service records requests by method and route.
        const QString installer = QUrl(u.installerUrl()).path();
        const qsizetype fetched = u.f.service->requestsTo(QStringLiteral("GET"), installer).size();
        // Attached after the setup steps, so it counts only signals from the refused call.
        QSignalSpy changed(u.notifier.get(), &UpdateNotifier::stateChanged);
        // The refusal must produce exactly this error line; an unexpected or missing line fails
        // the test.
        test::expectErrorLine(QStringLiteral("更新: 不允许的阶段转换 安装中 → 下载中，已忽略"));
        await(u.notifier->startDownload());
        // All three checks together show the call was a no-op: same state, no signal, no extra GET
        // of the installer.
        QCOMPARE(u.notifier->state(), before);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(u.f.service->requestsTo(QStringLiteral("GET"), installer).size(), fetched);
    }

    // With the default offer, a client at 1.0.0 is told 1.1.0 is available, and the notifier
    // stores the same response it returns.
    void checkStoresTheAnswer() {
        Updates u;
        const auto response = await(u.notifier->checkForUpdate());
        QVERIFY(response && response->hasUpdate);
        QCOMPARE(response->latestVersion, std::optional<QString>(QStringLiteral("1.1.0")));
        QCOMPARE(u.notifier->state().updateInfo, response);
        // The checking flag is cleared once the awaited check has returned.
        QVERIFY(!u.notifier->state().isChecking);
        // Exactly one request went out, carrying the platform, the version string and the numeric
        // version code as query parameters.
        const auto sent = u.f.service->requestsTo(QStringLiteral("GET"),
                                                  QStringLiteral("/api/v1/client/check-update"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.value(QStringLiteral("platform")), QStringLiteral("windows"));
        QCOMPARE(sent.first().query.value(QStringLiteral("version")), QStringLiteral("1.0.0"));
        QCOMPARE(sent.first().query.value(QStringLiteral("version_code")),
                 QStringLiteral("1"));  // "build-x" is no number

        // Setting the service's latest code to 1, the client's own code, makes it answer that
        // there is no update.
        devservice::Options upToDate = test::ServiceFixture::quietOptions();
        upToDate.latestCode = 1;
        Updates current(upToDate);
        const auto none = await(current.notifier->checkForUpdate());
        QVERIFY(none && !none->hasUpdate);
        QCOMPARE(current.notifier->state().updateInfo, none);  // stored all the same
    }

    // Whether the offer holds the client: only an update the service insists on, with an
    // installer to fetch.
    void forcedUpdatePending_data() {
        QTest::addColumn<bool>("hasUpdate");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("pending");
        // A forced offer is pending only if it has an update, is forced and carries a non-empty
        // download URL; each row removes one of these.
        const QString url = QStringLiteral("http://h/setup.exe");
        QTest::newRow("forced") << true << true << url << true;
        QTest::newRow("optional") << true << false << url << false;
        QTest::newRow("forced without an installer") << true << true << QString() << false;
        QTest::newRow("up to date") << false << true << url << false;
    }
    void forcedUpdatePending() {
        QFETCH(bool, hasUpdate);
        QFETCH(bool, forced);
        QFETCH(QString, url);
        // The answer is wrapped in the service envelope, code 0 with the offer under data, and
        // scripted to replace the default check answer.
        const QJsonObject data{{QStringLiteral("has_update"), hasUpdate},
                               {QStringLiteral("is_force_update"), forced},
                               {QStringLiteral("latest_version"), QStringLiteral("2.0.0")},
                               {QStringLiteral("download_url"), url}};
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}})
                .toJson(QJsonDocument::Compact);
        Updates u;
        // Before any check there is no offer, so nothing can be pending.
        QVERIFY(!u.notifier->isForcedUpdatePending());  // nothing offered yet
        u.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"),
                            answer(200, body));
        // The check must succeed for the pending flag to reflect this offer.
        QVERIFY(await(u.notifier->checkForUpdate()));
        QTEST(u.notifier->isForcedUpdatePending(), "pending");
    }

    // A 500 with an error code and message in its body makes the check return nothing and log one
    // critical line of the message and code.
    void failedCheckIsOnlyLogged() {
        Updates u;
        u.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"),
                            answer(500, R"({"code":9001,"message":"维护中"})"));
        QTest::ignoreMessage(QtCriticalMsg, "检查更新失败: 维护中 (9001)");
        QCOMPARE(await(u.notifier->checkForUpdate()), std::nullopt);
        // Comparing with a default-built state shows the failure stores no response and leaves the
        // checking flag cleared.
        QCOMPARE(u.notifier->state(), UpdateState{});
    }

    // A check asked for while another runs waits for that one and is told how it ended, an
    // answer or a failure alike: one request, both callers answered.
    void checkDuringACheckJoinsIt_data() {
        // The failure column is the text both callers must get, empty for a successful answer.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::newRow("answered")
            << 200
            << QByteArray(R"({"code":0,"data":{"has_update":false,"latest_version":"1.0.0"}})")
            << std::optional<QString>();
        QTest::newRow("failed") << 500 << QByteArray(R"({"code":9001,"message":"维护中"})")
                                << std::optional<QString>(QStringLiteral("维护中 (9001)"));
    }
    void checkDuringACheckJoinsIt() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, failure);
        Updates u;
        // The scripted answer must still be outstanding when the second check starts; the
        // isChecking assertion below confirms the first check is still running.
        u.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"),
                            answer(status, body, 400));
        // The failure is logged once for the shared request, so one expected message covers both
        // callers.
        if (failure) QTest::ignoreMessage(QtCriticalMsg, "检查更新失败: 维护中 (9001)");
        std::optional<UpdateNotifier::CheckOutcome> first;
        std::exception_ptr error;
        // The first check is started without being awaited; capture stores its outcome in first or
        // its exception in error, and running holds the task meanwhile.
        QCoro::Task<> running =
            test::detail::capture(u.notifier->checkForUpdateWithReason(), first, error);
        QVERIFY(u.notifier->state().isChecking);
        // Awaited while the first is still running, so it has to join that check rather than send
        // its own request.
        const UpdateNotifier::CheckOutcome second = await(u.notifier->checkForUpdateWithReason());
        // Spins the event loop until the first caller has also been given its outcome.
        QTRY_VERIFY(first.has_value());
        QVERIFY(!error);
        QCOMPARE(second.failure, failure);
        QCOMPARE(first->failure, failure);
        // A response is present exactly when there is no failure, and both callers see the same
        // one.
        QCOMPARE(second.response.has_value(), !failure);
        QCOMPARE(second.response, first->response);
        if (!failure)
            QCOMPARE(second.response->latestVersion,
                     std::optional<QString>(QStringLiteral("1.0.0")));
        // One request for two callers is the proof that the second check joined the first.
        QCOMPARE(
            u.f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"))
                .size(),
            1);
    }

    // The installer's download on the taskbar button: normal while it runs, cleared when it is
    // verified; a damaged one ends in the error state, which goes with its message.
    void taskbarFollowsTheInstallerDownload_data() {
        // Kinds are the taskbar calls without their values: "normal 0" counts as normal.
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("verified") << false
                                  << QStringLiteral("normal,clear").split(QLatin1Char(','));
        QTest::newRow("damaged") << true
                                 << QStringLiteral("normal,error,clear").split(QLatin1Char(','));
    }
    void taskbarFollowsTheInstallerDownload() {
        QFETCH(bool, damaged);
        QFETCH(QStringList, kinds);
        devservice::Options options = test::ServiceFixture::quietOptions();
        // The service serves an installer that fails its checks, so the download ends in the error
        // state.
        options.damageInstaller = damaged;
        Updates u(options);
        const auto taskbar = std::make_shared<test::RecordingTaskbarProgress>();
        // The recording taskbar replaces the provider's value; every call listed below is recorded
        // by it.
        u.container.overrideWithValue<TaskbarProgress>(taskbarProgressProvider, taskbar);
        await(u.notifier->checkForUpdate());
        // Only a download touches the taskbar, so after the check the record is still empty.
        QVERIFY(taskbar->calls.isEmpty());  // a check is no download
        await(u.notifier->startDownload());
        // The first report is normal at 0 percent, made as the download starts.
        QCOMPARE(taskbar->calls.first(), QStringLiteral("normal 0"));
        if (damaged) {
            QVERIFY(u.notifier->state().errorMessage);
            // A failed check shows error at 100, and the error state stays until the download is
            // reset.
            QCOMPARE(taskbar->calls.last(), QStringLiteral("error 100"));
            // The reset is what produces the final clear in the damaged case.
            u.notifier->resetDownload();
        } else {
            QCOMPARE(u.notifier->state().phase, UpdatePhase::downloaded);
        }
        // Kinds are compared in order, so the clear has to come after the error, not before.
        QCOMPARE(taskbar->kinds(), kinds);
        QCOMPARE(taskbar->calls.last(), QStringLiteral("clear"));
    }

    void downloadAndInstall() {
        Updates u;
        await(u.notifier->checkForUpdate());
        QList<double> progress;
        // Every state change appends the current progress, so the list traces the whole download.
        connect(u.notifier.get(), &UpdateNotifier::stateChanged, this,
                [&] { progress << u.notifier->state().downloadProgress; });
        await(u.notifier->startDownload());
        const UpdateState& s = u.notifier->state();
        // On failure the notifier's error message is printed as the reason.
        QVERIFY2(s.phase == UpdatePhase::downloaded,
                 qPrintable(s.errorMessage.value_or(QString())));
        QCOMPARE(s.downloadProgress, 1.0);
        // The file is stored under tarnwick_update in the temporary directory, named after the
        // last segment of the offer's URL.
        QCOMPARE(*s.downloadedFilePath,
                 QDir(u.dir.path())
                     .filePath(QStringLiteral("tarnwick_update/Tarnwick_Setup_1.1.0.exe")));
        QVERIFY(QFile::exists(*s.downloadedFilePath));
        // Progress is never allowed to go backwards between state changes.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));

        QSignalSpy started(u.notifier.get(), &UpdateNotifier::installerStarted);
        // Installing starts the downloaded file through the recording runner and emits
        // installerStarted once.
        await(u.notifier->installUpdate());
        QCOMPARE(started.size(), 1);
        QCOMPARE(u.processes->started.size(), 1);
        QCOMPARE(u.processes->started.first().first, *s.downloadedFilePath);
        // The installer is started with exactly these four switches, in this order.
        QCOMPARE(u.processes->started.first().second,
                 (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/NORESTART"),
                              QStringLiteral("/CLOSEAPPLICATIONS"),
                              QStringLiteral("/RESTARTAPPLICATIONS")}));
        // Ending the client is the application root's: the data and state layers end nothing.
        QCOMPARE(u.processes->exitCode, std::nullopt);
        // Started: it stays so until the process has ended.
        QCOMPARE(u.notifier->state().phase, UpdatePhase::installing);
        QCOMPARE(u.notifier->state().errorMessage, std::nullopt);
    }

    // The installer's connection is cut: the download tries again after its pause, asks only for
    // the rest and verifies the whole file.
    void aCutInstallerDownloadResumes() {
        Updates u;
        // The installer must be longer than 20 bytes, so dropping the connection after 20 cuts it
        // part way.
        const QByteArray bytes = u.f.service->installerBytes();
        QVERIFY(bytes.size() > 20);
        const QString route = QUrl(u.installerUrl()).path();
        // The answer passes the real file through but drops the connection after 20 bytes have
        // been sent.
        devservice::ScriptedAnswer cut;
        cut.passThrough = true;
        cut.dropAfterBytes = 20;
        u.f.service->script(QStringLiteral("GET"), route, cut);
        DownloadRequest installer;
        installer.url = u.installerUrl();
        // Both the size and the SHA-256 of the whole file are checked, so a resumed file with
        // wrong or missing bytes would be rejected.
        installer.checks.expectedSize = bytes.size();
        installer.checks.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        // An empty callback: this test does not look at progress.
        const auto r = await(u.updater->download(installer, {}));
        QVERIFY2(r.isSuccess(), r.isFailure() ? qPrintable(r.failure().message()) : "");
        QFile file(r.value());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == bytes);
        const auto asked = u.f.service->requestsTo(QStringLiteral("GET"), route);
        // Two GETs: the cut one, then one asking only for what was missing, from byte 20 on.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].header("Range"), QByteArray("bytes=20-"));
        // After success the download folder holds only the final file, with no partial file left
        // beside it.
        QCOMPARE(QDir(u.updater->downloadFolder()).entryList(QDir::Files),
                 QStringList{QFileInfo(r.value()).fileName()});
    }

    void digestChecks_data() {
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("sha256");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // The same 15 bytes are scripted as the served file below, so these digests match it.
        const QByteArray body("installer bytes");
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());
        const QString sha =
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        // Digests are accepted in upper case. The sha256 row also passes with an expected size of
        // 0, so a zero size does not fail the download.
        QTest::newRow("upper-case md5")
            << md5.toUpper() << QString() << qint64(body.size()) << true;
        QTest::newRow("upper-case sha256") << QString() << sha.toUpper() << qint64(0) << true;
        QTest::newRow("md5 mismatch") << QStringLiteral("0123456789abcdef0123456789abcdef")
                                      << QString() << qint64(0) << false;
        QTest::newRow("sha256 mismatch")
            << QString() << QString(64, QLatin1Char('0')) << qint64(0) << false;
        // The MD5 is correct but the size is one byte too many, and that alone rejects the file.
        QTest::newRow("size mismatch") << md5 << QString() << qint64(body.size() + 1) << false;
    }
    void digestChecks() {
        QFETCH(QString, md5);
        QFETCH(QString, sha256);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        Updates u;
        devservice::ScriptedAnswer file = answer(200, "installer bytes");
        // Served as a binary body to a route whose last segment, setup.exe, is a lower-case name
        // kept for the saved file.
        file.contentType = "application/octet-stream";
        u.f.service->script(QStringLiteral("GET"), QStringLiteral("/files/x/setup.exe"), file);
        // Records log output from this point, so the error line of a rejected file can be checked.
        test::LogRecorder log;
        DownloadRequest installer;
        installer.url = u.f.service->baseUrl() + QStringLiteral("/files/x/setup.exe");
        installer.checks.expectedSize = size;
        // Empty columns set no digest, so each row checks only what it names.
        if (!md5.isEmpty()) installer.checks.md5 = md5;
        if (!sha256.isEmpty()) installer.checks.sha256 = sha256;
        const auto r = await(u.updater->download(installer, {}));
        QCOMPARE(r.isSuccess(), accepted);
        const QString path =
            QDir(u.dir.path()).filePath(QStringLiteral("tarnwick_update/setup.exe"));
        QCOMPARE(QFile::exists(path), accepted);
        if (!accepted) {
            // Every mismatch, whether digest or size, ends in the same validation failure with one
            // user message and an error log line.
            QCOMPARE(r.failure(), ValidationFailure(QStringLiteral("文件校验失败，请重试")));
            QVERIFY(log.text().startsWith(QStringLiteral("[ERROR] ")));
        }
        // A rejected file is removed, so the folder holds exactly one file on success and none on
        // failure.
        QCOMPARE(
            QDir(u.dir.filePath(QStringLiteral("tarnwick_update"))).entryList(QDir::Files).size(),
            accepted ? 1 : 0);
    }

    // A chunked answer carries no length: the size the service announced stands in for the
    // total; without one nothing is reported until the end. Never more than 1.
    void progressWithoutLength_data() {
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("movesOnTheWay");
        // The served body is 300 bytes. With no size announced there is no intermediate report;
        // announcing 300 gives values like 0.5 after 150 bytes; announcing 100 would give 1.5 at
        // the same point, so reports are capped at 1 and the size check later rejects the file.
        QTest::newRow("no size announced") << qint64(0) << true << false;
        QTest::newRow("the size announced") << qint64(300) << true << true;
        QTest::newRow("a smaller size announced") << qint64(100) << false << true;
    }
    void progressWithoutLength() {
        QFETCH(qint64, announced);
        QFETCH(bool, accepted);
        QFETCH(bool, movesOnTheWay);
        Updates u;
        // Trickled, so progress reports come on the way (at most every 100 ms).
        devservice::ScriptedAnswer chunked = answer(200, QByteArray(300, 'z'));
        // Chunked transfer sends no Content-Length, so the total can only come from the announced
        // size.
        chunked.chunked = true;
        // Each piece is delayed 5 ms, so the download lasts long enough for reports on the way.
        chunked.trickleMs = 5;
        chunked.contentType = "application/octet-stream";
        u.f.service->script(QStringLiteral("GET"), QStringLiteral("/files/x/big.exe"), chunked);
        QList<double> reported;
        // An offer always carries a digest: without one nothing is downloaded.
        DownloadRequest installer;
        installer.url = u.f.service->baseUrl() + QStringLiteral("/files/x/big.exe");
        installer.checks.expectedSize = announced;
        installer.checks.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(300, 'z'), QCryptographicHash::Sha256).toHex());
        // Each progress report is appended in order, ready for the checks below.
        const auto r = await(u.updater->download(installer, [&](double p) { reported << p; }));
        QCOMPARE(r.isSuccess(), accepted);
        if (accepted) QCOMPARE(QFileInfo(r.value()).size(), 300);
        // Reports are non-decreasing and all lie between 0 and 1 inclusive, whichever row runs.
        QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        QVERIFY(std::all_of(reported.begin(), reported.end(),
                            [](double p) { return p >= 0.0 && p <= 1.0; }));
        // A value strictly between 0 and 1 is a report made while the download was still running.
        const bool moved = std::any_of(reported.begin(), reported.end(),
                                       [](double p) { return p > 0.0 && p < 1.0; });
        QCOMPARE(moved, movesOnTheWay);
    }

    void cancelShowsDownloadCancelled() {
        Updates u;
        await(u.notifier->checkForUpdate());
        // The answer is held for 2000 ms, long enough to cancel the download while its request is
        // still open.
        devservice::ScriptedAnswer slow = answer(200, "x");
        slow.delayMs = 2000;
        u.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/files/client/Tarnwick_Setup_1.1.0.exe"), slow);
        // Not awaited: the download runs while the test goes on to cancel it.
        auto download = u.notifier->startDownload();
        QCOMPARE(u.notifier->state().phase, UpdatePhase::downloading);
        // Waits until the service has received the GET, so the cancel interrupts a request that is
        // actually running.
        QTRY_COMPARE(u.f.service
                         ->requestsTo(QStringLiteral("GET"),
                                      QStringLiteral("/files/client/Tarnwick_Setup_1.1.0.exe"))
                         .size(),
                     1);
        u.notifier->cancelDownload();
        // Cancelling returns the phase to idle at once, before the download task has finished.
        QCOMPARE(u.notifier->state().phase, UpdatePhase::idle);
        // Once the task has finished, the cancel shows as an error message and progress back at 0.
        await(std::move(download));
        QCOMPARE(u.notifier->state().errorMessage,
                 std::optional<QString>(QStringLiteral("下载已取消")));
        QCOMPARE(u.notifier->state().downloadProgress, 0.0);

        // Retry: a reset, then a new start.
        u.notifier->resetDownload();
        // The reset clears the message, and after it a new start must reach downloaded.
        QCOMPARE(u.notifier->state().errorMessage, std::nullopt);
        await(u.notifier->startDownload());
        QVERIFY2(u.notifier->state().phase == UpdatePhase::downloaded,
                 qPrintable(u.notifier->state().errorMessage.value_or(QString())));
    }

    void missingInstaller() {
        Updates u;
        const QString gone = u.dir.filePath(QStringLiteral("nothing.exe"));
        // Installing a path that does not exist fails with a validation message naming that path,
        // without starting any process.
        QCOMPARE(await(u.updater->install(gone)).failure(),
                 ValidationFailure(QStringLiteral("安装包不存在: ") + gone));
        QVERIFY(u.processes->started.isEmpty());
        QCOMPARE(u.processes->exitCode, std::nullopt);
    }

    void installerThatCannotStart() {
        Updates u;
        await(u.notifier->checkForUpdate());
        await(u.notifier->startDownload());
        // Makes the recording runner fail to start the process, with this text as the reason.
        u.processes->failWith = QStringLiteral("拒绝访问");
        // The log line puts the reason on an indented Error line, while the state's message joins
        // it after a colon.
        test::expectErrorLine(QStringLiteral("启动安装程序失败\n  Error: 拒绝访问"));
        await(u.notifier->installUpdate());
        QCOMPARE(u.notifier->state().errorMessage,
                 std::optional<QString>(QStringLiteral("启动安装程序失败: 拒绝访问")));
        // Back to the verified file, which "重试" starts again.
        QCOMPARE(u.notifier->state().phase, UpdatePhase::downloaded);
        // A failed start does not end the client.
        QCOMPARE(u.processes->exitCode, std::nullopt);
    }

    void skipping() {
        Updates u;
        await(u.notifier->checkForUpdate());
        // Dismissing an optional offer stores its version as skipped and clears the stored offer.
        u.notifier->dismissUpdate();
        QCOMPARE(u.prefs->getString(QStringLiteral("skipped_version")),
                 std::optional<QString>(QStringLiteral("1.1.0")));
        QCOMPARE(u.notifier->state().updateInfo, std::nullopt);

        devservice::Options forced = test::ServiceFixture::quietOptions();
        forced.forceUpdate = true;
        // Same steps against a forced offer, which dismissing must leave in place without
        // recording a skipped version.
        Updates f(forced);
        await(f.notifier->checkForUpdate());
        QVERIFY(f.notifier->state().updateInfo->forceUpdate);
        f.notifier->dismissUpdate();
        QVERIFY(f.notifier->state().updateInfo.has_value());
        QVERIFY(!f.prefs->contains(QStringLiteral("skipped_version")));
    }
};

// A test main that needs no GUI, since the test creates no windows.
QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
