// The catalog, library and running-state notifiers against the local service.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "analytics.h"
#include "auth/auth_provider.h"
#include "crypto_utils.h"
#include "datasources/script_remote_datasource.h"
#include "detached_task.h"
#include "graph_fixture.h"
#include "infrastructure_providers.h"
#include "platform/taskbar_progress.h"
#include "repositories/script_repository_impl.h"
#include "scripts/my_script.h"
#include "scripts/script_list.h"
#include "scripts/script_running.h"
#include "scripts/tag_list.h"
#include "service_fixture.h"
#include "services/assistant_api_service.h"
#include "taskbar_downloads.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("secret1");
const QString kLibraryRoute = QStringLiteral("/api/v1/users/me/assistants");

// The whole client below the pages, around one local service; launches are recorded, not run.
struct Client {
    Client() {
        prefs = std::make_shared<test::MemoryPreferences>();
        PlatformPieces platform = test::testPlatform(f, dir.path(), prefs);
        platform.processes = processes;
        graph = createProviderOverrides(container, platform);
        scripts = graph.scriptRepository;
        auto [a, sub] = container.watch(authProvider);
        auth = a;
        authSubscription = std::move(sub);
        watchRunning();
    }
    ~Client() { test::shutDown(graph); }
    // The running state belongs to a session: watch the one of the current session.
    void watchRunning() {
        auto [r, rsub] = container.watch(scriptRunningProvider);
        running = r;
        runningSubscription = std::move(rsub);
    }
    void signIn(const QString& username = kUser) {
        f.registerAccount(username, kPassword);
        const Credentials credentials{username, kPassword};
        const DeviceDescription device{QStringLiteral("d"), QStringLiteral("n"),
                                       QStringLiteral("pc")};
        QVERIFY(await(auth->login(credentials, device)));
        watchRunning();
    }
    void addToLibrary(const QString& id) {
        QVERIFY(await(scripts->addToMyScripts(auth->state().user->id, id)).isSuccess());
    }
    // The library's own answer as the service gives it now, to be scripted `delayMs` late;
    // the service's record of requests starts afresh after it.
    devservice::ScriptedAnswer lateLibraryAnswer(int delayMs) {
        f.signIn(kUser, kPassword);
        const HttpResponse served = await(f.api->http().get(kLibraryRoute));
        [&] { QCOMPARE(served.status, 200); }();
        f.service->clearRequests();
        devservice::ScriptedAnswer late;
        late.status = 200;
        late.body = served.body;
        late.delayMs = delayMs;
        return late;
    }

    test::ServiceFixture f;
    QTemporaryDir dir;
    std::shared_ptr<test::MemoryPreferences> prefs;
    std::shared_ptr<test::RecordingProcessRunner> processes =
        std::make_shared<test::RecordingProcessRunner>();
    ProviderContainer container;
    ServiceGraph graph;  // as start-up builds it, launches recorded
    std::shared_ptr<ScriptRepositoryImpl> scripts;
    std::shared_ptr<Auth> auth;
    ProviderSubscription authSubscription;
    std::shared_ptr<ScriptRunning> running;
    ProviderSubscription runningSubscription;
};

}  // namespace

class TestScriptNotifiers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void durationFormat_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
        QTest::newRow("3725") << qint64(3725) << QStringLiteral("01:02:05");
        QTest::newRow("59:59") << qint64(3599) << QStringLiteral("00:59:59");
        QTest::newRow("100 hours") << qint64(360000) << QStringLiteral("100:00:00");
    }
    void durationFormat() {
        QFETCH(qint64, seconds);
        QTEST(_formatDuration(std::chrono::seconds(seconds)), "text");
    }

    void runningStateJson() {
        RunningAssistState s;
        s.scriptId = QStringLiteral("7");
        s.scriptName = QStringLiteral("钓鱼");
        s.iconPath = QStringLiteral("assets/images/logo.png");
        s.duration = std::chrono::seconds(3);
        s.overlayPosition = QPointF(12.5, -4);
        const QJsonObject json = s.toJson();
        QCOMPARE(json.value(QStringLiteral("duration")).toInteger(), 3000000);
        QCOMPARE(json.value(QStringLiteral("overlayPosition"))
                     .toObject()
                     .value(QStringLiteral("dx"))
                     .toDouble(),
                 12.5);
        QCOMPARE(RunningAssistState::fromJson(json), s);
        s.overlayPosition.reset();
        QVERIFY(s.toJson().value(QStringLiteral("overlayPosition")).isNull());
        QVERIFY(s.toString().startsWith(
            QStringLiteral("RunningAssistState(scriptId: 7, scriptName: 钓鱼")));
    }

    void runningBookkeeping() {
        ProviderContainer c;
        QList<std::optional<RunningAssistState>> tray;
        c.overrideWithValue(runningStateListenerProvider,
                            std::make_shared<RunningStateListener>(
                                [&](const std::optional<RunningAssistState>& s) { tray << s; }));
        auto running = c.read(scriptRunningProvider);
        QVERIFY(running->markAsRunning(test::scriptModel("1", "甲")));
        QVERIFY(running->isTimerActive());
        QCOMPARE(tray.size(), 1);
        running->_onTick();
        running->_onTick();
        await(running->pauseScript());
        for (int i = 0; i < 10; ++i) running->_onTick();  // paused ticks are lost
        await(running->resumeScript());
        running->_onTick();
        QCOMPARE(running->state()->duration, std::chrono::seconds(3));
        QCOMPARE(tray.last()->duration, std::chrono::seconds(3));

        const int trayUpdates = tray.size();
        QVERIFY(!running->markAsRunning(test::scriptModel("2", "乙")));  // refused; nothing touched
        QCOMPARE(running->state()->scriptId, QStringLiteral("1"));
        QCOMPARE(tray.size(), trayUpdates);

        running->updateOverlayPosition(QPointF(300, 40));
        QCOMPARE(running->state()->overlayPosition, std::optional<QPointF>(QPointF(300, 40)));
        QCOMPARE(tray.size(), trayUpdates);  // the tray does not hear of the overlay

        running->stopScript();
        QVERIFY(!running->state());
        QVERIFY(!running->isTimerActive());
        QCOMPARE(tray.last(), std::nullopt);
        QVERIFY(running->markAsRunning(test::scriptModel("2", "乙")));
        QCOMPARE(running->state()->duration, std::chrono::seconds(0));
    }

    void catalogState() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1003"));
        auto list = c.container.read(scriptListProvider);
        QTRY_COMPARE(list->state().scripts.size(), 42);
        QVERIFY(list->state().myScriptIds.contains(QStringLiteral("1003")));
        for (const ScriptModel& s : list->state().scripts)
            QCOMPARE(s.isDownloaded, s.id == QStringLiteral("1003"));

        // Without a sort the server order stays; "newest" sorts by date, the arrows reverse it.
        const QList<ScriptModel> serverOrder = list->filteredScripts();
        list->toggleSortOrder();
        QCOMPARE(list->filteredScripts(), serverOrder);
        list->updateSort(QStringLiteral("newest"));
        const auto ascending = list->filteredScripts();
        QVERIFY(ascending.first().updatedAt <= ascending.last().updatedAt);
        list->toggleSortOrder();
        QVERIFY(list->filteredScripts().first().updatedAt >=
                list->filteredScripts().last().updatedAt);
        list->updateTagId(QString());
        QCOMPARE(list->filteredScripts().size(), 42);
        list->updateTagId(QStringLiteral("t1"));
        QVERIFY(list->filteredScripts().size() < 42);

        // Adding: the card turns at once, before the library reloads.
        const ScriptModel target = list->state().scripts.first();
        QVERIFY(await(list->addToMyScripts(target)));
        QVERIFY(list->state().myScriptIds.contains(target.id));

        auto tags = c.container.read(tagsProvider);
        QTRY_VERIFY(tags->value().has_value());
        QCOMPARE(tags->value()->size(), 8);
    }

    // Loads asked for while one runs do not start their own; they become one more load after
    // it, so a change made meanwhile (an add from the catalog) is not lost.
    void libraryLoadsAskedMeanwhileBecomeOneMore() {
        Client c;
        c.signIn();
        auto mine = c.container.read(myScriptProvider);
        // The first load (scheduled when the notifier is made) has gone out and come back.
        QTRY_VERIFY(
            !c.f.service
                 ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"))
                 .isEmpty());
        QTRY_VERIFY(!mine->state().isLoading);
        c.f.service->clearRequests();
        // The first answer is slow (and from before the add): the add lands while it runs.
        devservice::ScriptedAnswer slow;
        slow.status = 200;
        slow.body = R"({"code":0,"message":"ok","data":{"items":[],"total":0,"page":1,)"
                    R"("page_size":20,"total_pages":0}})";
        slow.contentType = "application/json";
        slow.delayMs = 400;
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"),
                            slow);
        auto first = mine->loadData();
        QVERIFY(mine->state().isLoading);
        await(mine->loadData());  // returns at once
        await(mine->loadData());  // so does this one
        c.addToLibrary(QStringLiteral("1001"));
        await(std::move(first));
        QTRY_VERIFY(!mine->state().isLoading);
        QCOMPARE(
            c.f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"))
                .size(),
            2);
        QCOMPARE(mine->state().scripts.size(), 1);
    }

    void runningStateIsReleasedWhenUnobserved() {
        ProviderContainer c;
        QPointer<ScriptRunning> watched;
        {
            auto [running, sub] = c.watch(scriptRunningProvider);
            watched = running.get();
            QVERIFY(running->markAsRunning(test::scriptModel("1", "甲")));
        }
        QTRY_VERIFY(!c.exists(scriptRunningProvider));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());  // its timer went with it
    }

    // From its first turn until the catalog has come, the notifier says it is loading, also
    // while it still fetches the library's ids: an empty catalog is never reported early.
    void catalogIsLoadingFromTheFirstTurn() {
        Client c;
        c.signIn();
        devservice::ScriptedAnswer slow;
        slow.status = 200;
        slow.body =
            R"({"code":0,"message":"ok","data":{"items":[],"total":0,"page":1,"page_size":20,"total_pages":0}})";
        slow.contentType = "application/json";
        slow.delayMs = 300;
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"),
                            slow);
        auto list = c.container.read(scriptListProvider);
        QVERIFY(!list->state().isLoading);  // the initial state
        QTRY_VERIFY(list->state().isLoading);
        QVERIFY(c.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"))
                    .isEmpty());
        QTRY_COMPARE(list->state().scripts.size(), 42);
        QVERIFY(!list->state().isLoading);
    }

    // A library that does not answer does not keep the catalog from loading: after a short wait
    // the catalog goes ahead.
    void catalogDoesNotWaitForASilentLibrary() {
        Client c;
        c.signIn();
        devservice::ScriptedAnswer silent;
        silent.neverAnswer = true;
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"),
                            silent);
        QElapsedTimer waited;
        waited.start();
        auto list = c.container.read(scriptListProvider);
        QTRY_COMPARE_WITH_TIMEOUT(list->state().scripts.size(), 42,
                                  int(ScriptList::kLibraryIdsWait.count()) + test::kClientWaitMs);
        QVERIFY(!list->state().isLoading);
        QCOMPARE(list->state().errorMessage, std::nullopt);
        // It waited for the ids the whole bound first (a coarse timer may end up to 5% early).
        QVERIFY2(waited.elapsed() >= ScriptList::kLibraryIdsWait.count() * 95 / 100,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY(list->state().myScriptIds.isEmpty());
    }

    // Library ids that come late, but within the bound, are waited for: the catalog is asked
    // for only once they are there, and its cards arrive marked.
    void catalogWaitsForLateLibraryIds() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1003"));
        const devservice::ScriptedAnswer late = c.lateLibraryAnswer(600);
        if (QTest::currentTestFailed()) return;
        c.f.service->script(QStringLiteral("GET"), kLibraryRoute, late);
        const QString catalog = QStringLiteral("/api/v1/assistants");
        auto list = c.container.read(scriptListProvider);
        // Each change as it came: were the cards there, and was 1003 marked among them?
        QList<std::pair<bool, bool>> seen;
        connect(list.get(), &ScriptList::stateChanged, this, [&] {
            bool marked = false;
            for (const ScriptModel& s : list->state().scripts)
                if (s.id == QStringLiteral("1003")) marked = s.isDownloaded;
            seen.append({!list->state().scripts.isEmpty(), marked});
        });
        QTRY_COMPARE(c.f.service->requestsTo(QStringLiteral("GET"), kLibraryRoute).size(), 1);
        QVERIFY(c.f.service->requestsTo(QStringLiteral("GET"), catalog).isEmpty());
        QTRY_VERIFY(list->state().myScriptIds.contains(QStringLiteral("1003")));
        QTRY_COMPARE(list->state().scripts.size(), 42);
        const auto firstWithCards =
            std::find_if(seen.begin(), seen.end(), [](const auto& e) { return e.first; });
        QVERIFY(firstWithCards != seen.end());
        QVERIFY(firstWithCards->second);  // marked from the first frame with cards
        QVERIFY(!list->state().isLoading);
    }

    void catalogFailureThenSuccess() {
        Client c;
        c.signIn();
        devservice::ScriptedAnswer broken;
        broken.status = 500;
        broken.body = R"({"code":9001,"message":"x"})";
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"), broken);
        auto list = c.container.read(scriptListProvider);
        // The failure keeps the service's words.
        QTRY_COMPARE(list->state().errorMessage,
                     std::optional<QString>(QStringLiteral("获取辅助列表失败: x (9001)")));
        QVERIFY(!list->state().isLoading);
        await(list->loadData());
        QCOMPARE(list->state().errorMessage, std::nullopt);
        QCOMPARE(list->state().scripts.size(), 42);
    }

    // Signing out while the assistant downloads for its start: the download is abandoned, nothing
    // is started, nothing is recorded under anybody's keys and no file is left.
    // Signing out stops the download at once and starts nothing; what arrived stays in that
    // user's folder as a partial file, and the next start of the assistant after signing in
    // again resumes from it.
    void signOutDuringDownload() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        auto mine = c.container.read(myScriptProvider);
        QTRY_COMPARE(mine->state().scripts.size(), 1);
        // The real file with its validator, served slowly enough to sign out in the middle.
        ScriptRemoteDatasource remote(std::make_shared<AssistantApiService>(c.graph.apiClient));
        const QString where = await(remote.getDownloadUrl(QStringLiteral("1001"))).downloadUrl;
        const QString path = QUrl(where).path();
        const HttpResponse real = await(c.graph.apiClient->http().get(where));
        const QByteArray bytes = real.body;
        QVERIFY(bytes.size() > 20);
        QVERIFY(!real.header("ETag").isEmpty());
        devservice::ScriptedAnswer slow;
        slow.body = bytes;
        slow.contentType = "application/octet-stream";
        slow.headers = {{"ETag", real.header("ETag")}};
        slow.trickleMs = 3000 / int(bytes.size()) + 1;
        c.f.service->script(QStringLiteral("GET"), path, slow);

        auto start = mine->startScript(QStringLiteral("1001"));
        QTRY_VERIFY(mine->state().downloadProgress.value(QStringLiteral("1001")).currentBytes > 0);
        await(c.auth->logout());
        const std::optional<QString> message = await(std::move(start));
        QVERIFY(message.has_value());
        QVERIFY(c.processes->started.isEmpty());
        QVERIFY(!c.running->state());
        for (auto it = c.prefs->values.cbegin(); it != c.prefs->values.cend(); ++it)
            QVERIFY2(!it.key().endsWith(QStringLiteral("downloaded_scripts")) &&
                         !it.key().endsWith(QStringLiteral("script_paths")),
                     qPrintable(it.key()));
        // Nothing under the assistant's name; its partial file, the digests' state and the
        // journal in the user's folder.
        const QDir userFolder(
            c.dir.filePath(QStringLiteral("scripts/") + crypto_utils::md5Hash(kUser)));
        const QStringList left = userFolder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left.size(), 3);
        QVERIFY2(left[0].endsWith(QStringLiteral(".exe.part")), qPrintable(left[0]));
        QVERIFY2(left[1].endsWith(QStringLiteral(".exe.part.digests")), qPrintable(left[1]));
        QVERIFY2(left[2].endsWith(QStringLiteral(".exe.part.json")), qPrintable(left[2]));
        const qint64 kept = QFileInfo(userFolder.filePath(left[0])).size();
        QVERIFY(kept > 0 && kept < bytes.size());

        // Signed in again: the start resumes from the partial file.
        c.f.service->clearRequests();
        const Credentials credentials{kUser, kPassword};
        const DeviceDescription device{QStringLiteral("d"), QStringLiteral("n"),
                                       QStringLiteral("pc")};
        QVERIFY(await(c.auth->login(credentials, device)));
        c.watchRunning();
        mine = c.container.read(myScriptProvider);
        QTRY_COMPARE(mine->state().scripts.size(), 1);
        QCOMPARE(await(mine->startScript(QStringLiteral("1001"))), std::optional<QString>());
        const auto asked = c.f.service->requestsTo(QStringLiteral("GET"), path);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].header("Range").startsWith("bytes="),
                 asked[0].header("Range").constData());
        QCOMPARE(asked[0].header("Range"), "bytes=" + QByteArray::number(kept) + "-");
        QCOMPARE(asked[0].header("If-Range"), real.header("ETag"));
        QCOMPARE(c.processes->started.size(), 1);
        QVERIFY(c.running->state());
        const auto saved = c.scripts->getScriptLocalPath(QStringLiteral("1001"));
        QVERIFY(saved);
        QFile file(*saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == bytes);
        QCOMPARE(userFolder.entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A cut connection does not fail the start: the library shows the bytes so far and the
    // retry, and the start goes on once the rest arrived.
    void aCutDownloadIsRetried() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        auto mine = c.container.read(myScriptProvider);
        QTRY_COMPARE(mine->state().scripts.size(), 1);
        ScriptRemoteDatasource remote(std::make_shared<AssistantApiService>(c.graph.apiClient));
        const QString path =
            QUrl(await(remote.getDownloadUrl(QStringLiteral("1001"))).downloadUrl).path();
        devservice::ScriptedAnswer cut;
        cut.passThrough = true;
        cut.dropAfterBytes = 40;
        c.f.service->script(QStringLiteral("GET"), path, cut);
        QStringList notices;
        connect(mine.get(), &MyScript::stateChanged, this, [&notices, &mine] {
            const auto progress = mine->state().downloadProgress.value(QStringLiteral("1001"));
            if (progress.notice && (notices.isEmpty() || notices.last() != *progress.notice)) {
                notices << *progress.notice;
                QCOMPARE(progress.currentBytes, qint64(40));
                QVERIFY(progress.isDownloading);
            }
        });
        QCOMPARE(await(mine->startScript(QStringLiteral("1001"))), std::optional<QString>());
        QCOMPARE(notices, QStringList{QStringLiteral("网络中断，正在重试 (1/4)…")});
        const auto asked = c.f.service->requestsTo(QStringLiteral("GET"), path);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].header("Range"), QByteArray("bytes=40-"));
        QCOMPARE(c.processes->started.size(), 1);
    }

    void addWithoutUser() {
        Client c;
        auto list = c.container.read(scriptListProvider);
        QVERIFY(!await(list->addToMyScripts(test::scriptModel("1001", "x"))));
        QCOMPARE(list->state().errorMessage, std::optional<QString>(QStringLiteral("用户未登录")));
    }

    void startFlow() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        c.addToLibrary(QStringLiteral("1002"));
        auto mine = c.container.read(myScriptProvider);
        mine->setProgressRemovalDelay(50);
        QTRY_COMPARE(mine->state().scripts.size(), 2);

        // Two starts in a row: the second is refused at once.
        auto first = mine->startScript(QStringLiteral("1001"));
        QCOMPARE(await(mine->startScript(QStringLiteral("1002"))),
                 std::optional<QString>(QStringLiteral("正在启动中，请稍候")));
        QVERIFY(mine->state().downloadProgress.contains(QStringLiteral("1001")));
        QCOMPARE(await(std::move(first)), std::nullopt);
        QVERIFY(!mine->isStarting());
        QCOMPARE(c.processes->started.size(), 1);
        QCOMPARE(c.running->state()->scriptId, QStringLiteral("1001"));
        QCOMPARE(mine->state().downloadProgress.value(QStringLiteral("1001")).isSuccess, true);
        QTRY_VERIFY(mine->state().downloadProgress.isEmpty());  // removed after the delay

        // Another start while one runs: launched all the same, the first stays on show.
        QCOMPARE(await(mine->startScript(QStringLiteral("1002"))),
                 std::optional<QString>(QStringLiteral("已有辅助在运行中")));
        QCOMPARE(c.processes->started.size(), 2);
        QCOMPARE(c.running->state()->scriptId, QStringLiteral("1001"));

        // A file gone after it was verified (a scanner's quarantine looks the same as a hand
        // that deleted it): named, never started, nothing fetched behind the user's back...
        c.running->stopScript();
        QFile::remove(*c.scripts->getScriptLocalPath(QStringLiteral("1001")));
        c.f.service->clearRequests();
        const QString changed = QStringLiteral("辅助文件已被移除或修改，可能被安全软件隔离");
        QCOMPARE(await(mine->startScript(QStringLiteral("1001"))), std::optional(changed));
        QCOMPARE(mine->state().fileProblems.value(QStringLiteral("1001")), changed);
        QVERIFY(c.f.service
                    ->requestsTo(QStringLiteral("GET"),
                                 QStringLiteral("/api/v1/assistants/1001/download"))
                    .isEmpty());
        QCOMPARE(c.processes->started.size(), 2);
        QVERIFY(!c.running->state());
        // ... until "重新下载": fetched afresh, then launched, and the card is clear again.
        QCOMPARE(await(mine->redownloadScript(QStringLiteral("1001"))), std::nullopt);
        QCOMPARE(c.f.service
                     ->requestsTo(QStringLiteral("GET"),
                                  QStringLiteral("/api/v1/assistants/1001/download"))
                     .size(),
                 1);
        QCOMPARE(c.processes->started.size(), 3);
        QVERIFY(!mine->state().fileProblems.contains(QStringLiteral("1001")));
        QCOMPARE(c.running->state()->scriptId, QStringLiteral("1001"));

        // A file changed in place (same size, other bytes): the same.
        c.running->stopScript();
        const QString path = *c.scripts->getScriptLocalPath(QStringLiteral("1001"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray bytes = f.readAll();
            QVERIFY(f.seek(0));
            QByteArray other = bytes;
            other[0] = char(other[0] ^ 0x55);
            QVERIFY(f.write(other) == other.size());
            QVERIFY(f.flush());
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                  QFileDevice::FileModificationTime));
        }
        QCOMPARE(await(mine->startScript(QStringLiteral("1001"))), std::optional(changed));
        QCOMPARE(c.processes->started.size(), 3);
        QVERIFY(!c.running->state());
    }

    // What the taskbar button shows of several downloads together.
    void taskbarView_data() {
        QTest::addColumn<QList<DownloadProgress>>("scripts");
        QTest::addColumn<bool>("updateRunning");
        QTest::addColumn<double>("updateFraction");
        QTest::addColumn<bool>("updateFailed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("fraction");
        const auto running = [](const char* id, qint64 current, qint64 total) {
            return DownloadProgress{
                QString::fromLatin1(id), current, total, true, false, std::nullopt, std::nullopt};
        };
        const auto waiting = [](const char* id, qint64 current, qint64 total) {
            return DownloadProgress{QString::fromLatin1(id),
                                    current,
                                    total,
                                    true,
                                    false,
                                    std::nullopt,
                                    QStringLiteral("网络中断，正在重试 (1/4)…")};
        };
        const auto failed = [](const char* id) {
            return DownloadProgress{QString::fromLatin1(id),       0,           0, false, false,
                                    QStringLiteral("下载失败：x"), std::nullopt};
        };
        const auto done = [](const char* id) {
            return DownloadProgress{
                QString::fromLatin1(id), 9, 9, false, true, std::nullopt, std::nullopt};
        };
        using K = TaskbarView::Kind;
        QTest::newRow("nothing") << QList<DownloadProgress>{} << false << 0.0 << false
                                 << int(K::None) << 0.0;
        QTest::newRow("one at a quarter")
            << QList{running("a", 25, 100)} << false << 0.0 << false << int(K::Normal) << 0.25;
        QTest::newRow("unknown size")
            << QList{running("a", 25, -1)} << false << 0.0 << false << int(K::Normal) << 0.0;
        QTest::newRow("with the update")
            << QList{running("a", 50, 100)} << true << 1.0 << false << int(K::Normal) << 0.75;
        QTest::newRow("waiting to try again")
            << QList{waiting("a", 40, 100)} << false << 0.0 << false << int(K::Paused) << 0.4;
        QTest::newRow("one waits, another moves")
            << QList{waiting("a", 40, 100), running("b", 60, 100)} << false << 0.0 << false
            << int(K::Normal) << 0.5;
        QTest::newRow("a failure while another runs")
            << QList{running("a", 10, 100), failed("b")} << false << 0.0 << false << int(K::Normal)
            << 0.1;
        QTest::newRow("a failure on show")
            << QList{failed("b"), done("c")} << false << 0.0 << false << int(K::Error) << 1.0;
        QTest::newRow("the update failed")
            << QList<DownloadProgress>{} << false << 0.0 << true << int(K::Error) << 1.0;
        QTest::newRow("just finished")
            << QList{done("c")} << false << 0.0 << false << int(K::None) << 0.0;
    }
    void taskbarView() {
        QFETCH(QList<DownloadProgress>, scripts);
        QFETCH(bool, updateRunning);
        QFETCH(double, updateFraction);
        QFETCH(bool, updateFailed);
        QFETCH(int, kind);
        QFETCH(double, fraction);
        QMap<QString, DownloadProgress> map;
        for (const DownloadProgress& p : scripts) map.insert(p.scriptId, p);
        const TaskbarView view =
            tarnwick::taskbarView(map, {updateRunning, updateFraction, updateFailed});
        QCOMPARE(int(view.kind), kind);
        QVERIFY2(qAbs(view.fraction - fraction) < 1e-9, qPrintable(QString::number(view.fraction)));
    }

    // The assistants' downloads on the taskbar button, in order: normal while one runs, cleared
    // when it is done; a failed one in the error state until its entry goes.
    void taskbarFollowsTheDownloads() {
        Client c;
        const auto taskbar = std::make_shared<test::RecordingTaskbarProgress>();
        c.container.overrideWithValue<TaskbarProgress>(taskbarProgressProvider, taskbar);
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        c.addToLibrary(QStringLiteral("1003"));
        auto mine = c.container.read(myScriptProvider);
        mine->setProgressRemovalDelay(50);
        QTRY_COMPARE(mine->state().scripts.size(), 2);
        QCOMPARE(await(mine->startScript(QStringLiteral("1001"))), std::nullopt);
        QCOMPARE(taskbar->kinds(), QStringLiteral("normal,clear").split(QLatin1Char(',')));
        QCOMPARE(taskbar->calls.first(), QStringLiteral("normal 0"));
        QVERIFY(taskbar->calls.contains(QStringLiteral("normal 100")) ||
                taskbar->calls.size() == 2);
        QTRY_VERIFY(mine->state().downloadProgress.isEmpty());

        taskbar->calls.clear();
        devservice::ScriptedAnswer gone;
        gone.status = 404;
        gone.body = R"({"code":4001,"message":"辅助不存在"})";
        c.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/api/v1/assistants/1003/download"), gone);
        QVERIFY(await(mine->startScript(QStringLiteral("1003"))).has_value());
        QCOMPARE(taskbar->calls.last(), QStringLiteral("error 100"));
        QTRY_VERIFY(mine->state().downloadProgress.isEmpty());
        QCOMPARE(taskbar->kinds(), QStringLiteral("normal,error,clear").split(QLatin1Char(',')));
    }

    void failedDownload() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1003"));
        auto mine = c.container.read(myScriptProvider);
        mine->setProgressRemovalDelay(50);
        QTRY_COMPARE(mine->state().scripts.size(), 1);
        devservice::ScriptedAnswer gone;
        gone.status = 404;
        gone.body = R"({"code":4001,"message":"辅助不存在"})";
        c.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/api/v1/assistants/1003/download"), gone);
        const auto message = await(mine->startScript(QStringLiteral("1003")));
        QVERIFY(message && message->startsWith(QStringLiteral("下载失败：")));
        QVERIFY(
            mine->state().downloadProgress.value(QStringLiteral("1003")).errorMessage.has_value());
        QTRY_VERIFY(mine->state().downloadProgress.isEmpty());
        QVERIFY(!mine->isStarting());
        QVERIFY(c.processes->started.isEmpty());
    }

    void startSignedOut() {
        Client c;
        auto mine = c.container.read(myScriptProvider);
        QCOMPARE(await(mine->startScript(QStringLiteral("1001"))),
                 std::optional<QString>(QStringLiteral("请先登录")));
        QVERIFY(c.f.service
                    ->requestsTo(QStringLiteral("GET"),
                                 QStringLiteral("/api/v1/assistants/1001/download"))
                    .isEmpty());
        QVERIFY(!mine->isStarting());
    }

    void signOutResetsAndStops() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        auto mine = c.container.read(myScriptProvider);
        QTRY_COMPARE(mine->state().scripts.size(), 1);
        QVERIFY(c.running->markAsRunning(test::scriptModel("1001", "x")));
        await(c.auth->logout());
        QTRY_COMPARE(c.auth->state().status, AuthStatus::guest);
        QVERIFY(!c.running->state());
        QVERIFY(c.container.read(myScriptProvider)->state().scripts.isEmpty());
        // A new sign-in discards the notifiers so they load again for that user.
        const auto before = c.container.read(myScriptProvider).get();
        const Credentials again{kUser, kPassword};
        QVERIFY(await(c.auth->login(again, {})));
        QVERIFY(c.container.read(myScriptProvider).get() != before);
    }

    // Nothing of one user's session reaches the next user's: catalog marks, library, running.
    void nextUserStartsClean() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        auto firstList = c.container.read(scriptListProvider);
        auto firstLibrary = c.container.read(myScriptProvider);
        QTRY_COMPARE(firstLibrary->state().scripts.size(), 1);
        QTRY_COMPARE(firstList->state().scripts.size(), 42);
        QVERIFY(firstList->state().myScriptIds.contains(QStringLiteral("1001")));
        QCOMPARE(await(firstLibrary->startScript(QStringLiteral("1001"))), std::nullopt);
        const auto firstRun = c.running;
        QCOMPARE(firstRun->state()->scriptId, QStringLiteral("1001"));

        await(c.auth->logout());
        QTRY_COMPARE(c.auth->state().status, AuthStatus::guest);
        QVERIFY(!firstRun->state());  // the first user's run was stopped
        QVERIFY(!firstRun->isTimerActive());
        QVERIFY(firstList->state().scripts.isEmpty());  // and what pages still hold is reset
        QVERIFY(firstList->state().myScriptIds.isEmpty());
        QVERIFY(firstLibrary->state().scripts.isEmpty());

        c.signIn(QStringLiteral("player02"));
        auto list = c.container.read(scriptListProvider);
        auto library = c.container.read(myScriptProvider);
        QVERIFY(list != firstList && library != firstLibrary && c.running != firstRun);
        QTRY_COMPARE(list->state().scripts.size(), 42);
        QTRY_VERIFY(!library->state().isLoading);
        QVERIFY(library->state().scripts.isEmpty());
        QVERIFY(list->state().myScriptIds.isEmpty());
        for (const ScriptModel& s : list->state().scripts) QVERIFY(!s.isDownloaded);
        QVERIFY(!c.running->state());
        // The first user's download is not this user's.
        const auto path = c.scripts->getScriptLocalPath(QStringLiteral("1001"));
        QVERIFY(!path || !QFile::exists(*path));
    }

    // Answers asked for in a session and coming after the user left change nothing the pages
    // still hold: the catalog and the library stay as the sign-out left them, not filled or
    // marked with that user's library.
    void anAnswerAfterTheSessionEndedIsDropped() {
        Client c;
        c.signIn();
        c.addToLibrary(QStringLiteral("1001"));
        const QString route = kLibraryRoute;
        const devservice::ScriptedAnswer slow = c.lateLibraryAnswer(300);
        if (QTest::currentTestFailed()) return;
        for (int i = 0; i < 2; ++i) c.f.service->script(QStringLiteral("GET"), route, slow);
        // The service takes its time to close the session: the library's answer comes meanwhile.
        devservice::ScriptedAnswer slowLogout;
        slowLogout.status = 200;
        slowLogout.body = R"({"code":0,"message":"已退出登录","data":null})";
        slowLogout.delayMs = 1200;
        c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/logout"),
                            slowLogout);
        auto list = c.container.read(scriptListProvider);  // its first load asks for the ids
        auto library = c.container.read(myScriptProvider);
        startDetached(library->loadData(), QString());
        QTRY_COMPARE(c.f.service->requestsTo(QStringLiteral("GET"), route).size(), 2);
        await(c.auth->logout());
        QTRY_COMPARE(c.auth->state().status, AuthStatus::guest);
        QVERIFY(list->state().myScriptIds.isEmpty());
        QVERIFY(list->state().scripts.isEmpty());
        QVERIFY(library->state().scripts.isEmpty());
    }

    void libraryOrderAndDelete() {
        Client c;
        c.signIn();
        for (const char* id : {"1010", "1001", "1020"}) c.addToLibrary(QString::fromLatin1(id));
        auto mine = c.container.read(myScriptProvider);
        QTRY_COMPARE(mine->state().scripts.size(), 3);
        const auto sorted = mine->filteredAndSortedScripts();
        QVERIFY(sorted[0].name <= sorted[1].name && sorted[1].name <= sorted[2].name);
        mine->updateSearchKeyword(QStringLiteral("不存在的关键字"));
        QVERIFY(mine->filteredAndSortedScripts().isEmpty());
        QCOMPARE(await(mine->deleteScript(QStringLiteral("1001"))), std::nullopt);
        QCOMPARE(mine->state().scripts.size(), 2);
        QCOMPARE(await(mine->deleteScript(QStringLiteral("1001"))),
                 std::optional<QString>(QStringLiteral("辅助不存在 (4001)")));
    }
};

QTEST_GUILESS_MAIN(TestScriptNotifiers)
#include "tst_script_notifiers.moc"
