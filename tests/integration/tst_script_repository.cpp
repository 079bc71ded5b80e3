// Catalog paging, library assembly, downloads with their checks, launching and deletion,
// against the local service.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "crypto_utils.h"
#include "datasources/script_local_datasource.h"
#include "datasources/script_remote_datasource.h"
#include "downloads/script_downloader.h"
#include "launch/script_launcher.h"
#include "qt_process_runner.h"
#include "repositories/script_repository_impl.h"
#include "service_fixture.h"
#include "services/assistant_api_service.h"
#include "services/user_api_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {
const QString kUser = QStringLiteral("player01");

using test::answer;

QByteArray page(int total, int pageNo, int pageSize, int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("p%1-%2").arg(pageNo).arg(i)},
                        {QStringLiteral("name"), QStringLiteral("n")},
                        {QStringLiteral("description"), QStringLiteral("d")},
                        {QStringLiteral("category"), QStringLiteral("c")},
                        {QStringLiteral("version"), QStringLiteral("1")},
                        {QStringLiteral("status"), 1},
                        {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")}});
    const QJsonObject data{{QStringLiteral("assistants"), items},
                           {QStringLiteral("total"), total},
                           {QStringLiteral("page"), pageNo},
                           {QStringLiteral("page_size"), pageSize}};
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

// Preferences in memory that count the writes of each key.
class CountingPreferences final : public Preferences {
public:
    std::optional<bool> getBool(const QString& k) const override { return _m.getBool(k); }
    std::optional<qint64> getInt(const QString& k) const override { return _m.getInt(k); }
    std::optional<double> getDouble(const QString& k) const override { return _m.getDouble(k); }
    std::optional<QString> getString(const QString& k) const override { return _m.getString(k); }
    std::optional<QStringList> getStringList(const QString& k) const override {
        return _m.getStringList(k);
    }
    void setBool(const QString& k, bool v) override { ++writes[k], _m.setBool(k, v); }
    void setInt(const QString& k, qint64 v) override { ++writes[k], _m.setInt(k, v); }
    void setDouble(const QString& k, double v) override { ++writes[k], _m.setDouble(k, v); }
    void setString(const QString& k, const QString& v) override { ++writes[k], _m.setString(k, v); }
    void setStringList(const QString& k, const QStringList& v) override {
        ++writes[k], _m.setStringList(k, v);
    }
    bool contains(const QString& k) const override { return _m.contains(k); }
    void remove(const QString& k) override { ++writes[k], _m.remove(k); }
    QMap<QString, int> writes;

private:
    test::MemoryPreferences _m;
};

// One page of the library holding these assistants.
QByteArray libraryPage(int total, const QList<const char*>& assistants) {
    QJsonArray items;
    int n = 0;
    for (const char* id : assistants)
        items.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(++n)},
                                 {QStringLiteral("assistant"),
                                  QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                                              {QStringLiteral("name"), QStringLiteral("n")},
                                              {QStringLiteral("version"), QStringLiteral("1")}}},
                                 {QStringLiteral("created_at"), 1700000000}});
    const QJsonObject data{{QStringLiteral("items"), items},
                           {QStringLiteral("total"), total},
                           {QStringLiteral("page"), 1},
                           {QStringLiteral("page_size"), 20}};
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Scripts data side of the client around a local service, files in a temporary folder.
struct Scripts {
    // `exeFolder`: the name of the folder the client would run from, inside the test's folder.
    explicit Scripts(const QString& exeFolder = QStringLiteral("exe")) {
        // Registers and signs in kUser first, so the fixture's API client carries a session for
        // every later call to the authenticated routes (auth/me, users/me/assistants and their
        // DELETE).
        f.registerAccount(kUser, QStringLiteral("secret1"));
        f.signIn(kUser, QStringLiteral("secret1"));
        // The run folder and the temporary folder are made before TestAppPaths receives them.
        // exeFolder may hold spaces, quotes, percent signs or characters outside the ANSI code
        // page, as the start tests pass it.
        QDir().mkpath(dir.filePath(exeFolder));
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        paths = std::make_shared<test::TestAppPaths>(dir.filePath(exeFolder),
                                                     dir.filePath(QStringLiteral("tmp")));
        // One in-memory store is shared between the local datasource and the tests, so a test can
        // rewrite rows behind the datasource's back (as migrationKeepsWhatWasVerified does) and
        // read what it wrote.
        prefs = std::make_shared<test::MemoryPreferences>();
        remote =
            std::make_shared<ScriptRemoteDatasource>(std::make_shared<AssistantApiService>(f.api));
        local = std::make_shared<ScriptLocalDatasource>(prefs);
        // Every option keeps its default except the gateway, which points at the local service so
        // that relative download addresses resolve against it. Tests that need another free-space
        // hook, retry plan or time-out build their own downloader and repository from the same
        // parts.
        ScriptDownloader::Options options;
        options.gatewayBaseUrl = QUrl(f.service->baseUrl());
        downloader = std::make_shared<ScriptDownloader>(options, paths);
        userApi = std::make_shared<UserApiService>(f.api);
        // The launcher runs through a real QtProcessRunner, so a successful startScript really
        // spawns the demo assistant, which is why the start tests wait on its log file.
        repository = std::make_shared<ScriptRepositoryImpl>(
            remote, local, downloader,
            std::make_shared<ScriptLauncher>(paths, std::make_shared<QtProcessRunner>()), userApi);
        // Selects kUser's per-user store before any test call. The records, the history and the
        // pending-delete list are all kept under this name.
        await(repository->setCurrentUser(kUser));
        // addToMyScripts takes the service-side user id rather than the login name, so the id is
        // read once from data.id of /api/v1/auth/me.
        userId = await(f.api->http().get(QStringLiteral("/api/v1/auth/me")))
                     .data()[QStringLiteral("data")][QStringLiteral("id")]
                     .toString();
    }
    // The folder where kUser's downloads land: "exe/scripts/" followed by md5Hash of the user
    // name. It is always built from "exe", not from the folder name passed to the constructor.
    QString userFolder() const {
        return dir.filePath(QStringLiteral("exe/scripts/") + crypto_utils::md5Hash(kUser));
    }
    // QVERIFY in a void helper returns only from add itself; QTest still records the failure, but
    // the calling test goes on running.
    void add(const QString& id) {
        QVERIFY(await(repository->addToMyScripts(userId, id)).isSuccess());
    }

    // Members are built in declaration order and destroyed in reverse, so the service fixture is
    // built first and outlives every client object after it. dir removes the test's folder and its
    // files when the fixture ends.
    test::ServiceFixture f;
    QTemporaryDir dir;
    std::shared_ptr<test::TestAppPaths> paths;
    std::shared_ptr<test::MemoryPreferences> prefs;
    std::shared_ptr<ScriptRemoteDatasource> remote;
    std::shared_ptr<ScriptLocalDatasource> local;
    std::shared_ptr<ScriptDownloader> downloader;
    std::shared_ptr<UserApiService> userApi;
    std::shared_ptr<ScriptRepositoryImpl> repository;
    QString userId;
};

// The service's download answer for `id` as it is now, changed by `change`, scripted as the
// route's next answer.
void scriptDownloadAnswer(Scripts& s, const QString& id,
                          const std::function<void(QJsonObject&)>& change) {
    // Takes a real answer from the service: this GET is itself a recorded request. Only the "data"
    // object is handed to change, so the envelope and its code stay as served. The edited whole is
    // then queued as the route's next answer, so only the following fetch of the download address
    // sees it.
    const QString route = QStringLiteral("/api/v1/assistants/") + id + QStringLiteral("/download");
    QJsonObject answer = await(s.f.api->http().get(route)).data().toObject();
    QJsonObject data = answer[QStringLiteral("data")].toObject();
    change(data);
    answer[QStringLiteral("data")] = data;
    s.f.service->script(QStringLiteral("GET"), route,
                        test::answer(200, QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

// Lower-case hex, the form the recorded digests are compared in (served MD5s are lowered with
// toLower before comparing).
QString hexDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// Reduces a history to its event kinds, so that tests can compare the order of events without
// their times or details.
QList<ScriptEvent::Kind> kindsOf(const QList<ScriptEvent>& events) {
    QList<ScriptEvent::Kind> kinds;
    for (const ScriptEvent& e : events) kinds << e.kind;
    return kinds;
}
}  // namespace

// Each slot builds its own Scripts, so the service's scripted answers, the files and the
// preferences never carry over from one test to the next.
class TestScriptRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Relies on the local service's default catalog: 42 assistants at 20 per page take three
    // requests (20 + 20 + 2), there are 8 tags, and assistant 1001 has tags.
    void wholeCatalog() {
        Scripts s;
        const auto list = await(s.repository->getScriptList());
        QVERIFY(list.isSuccess());
        QCOMPARE(list.value().size(), 42);
        QCOMPARE(
            s.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"))
                .size(),
            3);
        const auto first =
            s.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"))
                .first();
        // The first catalog request fixes the paging query: 20 per page, sorted by the field
        // "sort_order", descending.
        QCOMPARE(first.query.value(QStringLiteral("page_size")), QStringLiteral("20"));
        QCOMPARE(first.query.value(QStringLiteral("sort_by")), QStringLiteral("sort_order"));
        QCOMPARE(first.query.value(QStringLiteral("sort_order")), QStringLiteral("desc"));
        // Catalog entries carry tag ids. The detail below carries tag names, so the two are
        // compared in different forms.
        QVERIFY(!list.value().first().tagIds.isEmpty());
        const auto tags = await(s.repository->getTags());
        QVERIFY(tags.isSuccess() && tags.value().size() == 8);
        const auto detail = await(s.repository->getScriptDetail(QStringLiteral("1001")));
        QVERIFY(detail.isSuccess());
        QCOMPARE(detail.value().tags.first(), QStringLiteral("自动钓鱼"));
        // An unknown id comes back as a Result holding an UnknownFailure with a fixed message, not
        // as an exception.
        QCOMPARE(await(s.repository->getScriptDetail(QStringLiteral("nope"))).failure(),
                 UnknownFailure(QStringLiteral("获取辅助详情失败")));
    }

    // Each row queues its pages as the catalog route's next answers, in order. requests is the
    // number of catalog GETs expected; items is the count of assistants returned, or -1 when the
    // fetch must throw.
    void paging_data() {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("items");  // -1: the fetch fails
        // A total of 0 ends the list after the first page, with no second request.
        QTest::newRow("total 0") << QList<QByteArray>{page(0, 1, 20, 0)} << 1 << 0;
        // 41 entries at 20 per page need three pages (20 + 20 + 1), so three requests.
        QTest::newRow("total 41") << QList<QByteArray>{page(41, 1, 20, 20), page(41, 2, 20, 20),
                                                       page(41, 3, 20, 1)}
                                  << 3 << 41;
        // A page size of 0 under a positive total fails on the first page instead of computing a
        // page count from it.
        QTest::newRow("page size 0") << QList<QByteArray>{page(41, 1, 0, 20)} << 1 << -1;
        // A service that ignores "page" sends the first page again: it ends the list there,
        // each entry once.
        QTest::newRow("page ignored")
            << QList<QByteArray>{page(41, 1, 20, 20), page(41, 1, 20, 20), page(41, 1, 20, 20)} << 2
            << 20;
        // An empty page ends the list even though the announced total of 90000 promises more, so
        // the loop cannot run on toward that total.
        QTest::newRow("empty page under a large total")
            << QList<QByteArray>{page(90000, 1, 20, 20), page(90000, 2, 20, 0)} << 2 << 20;
        QTest::newRow("empty first page") << QList<QByteArray>{page(90000, 1, 20, 0)} << 1 << 0;
        // A total of 50,000,000 is refused after one page, while 90000 in the rows above is
        // accepted, so the bound on the total lies between the two.
        QTest::newRow("absurd total") << QList<QByteArray>{page(50000000, 1, 20, 20)} << 1 << -1;
        QTest::newRow("negative total") << QList<QByteArray>{page(-5, 1, 20, 20)} << 1 << -1;
        // An entry that does not read is left out (and logged); the good ones stay.
        QTest::newRow("a bad entry is skipped")
            << QList<QByteArray>{QByteArray(
                   R"({"code":0,"data":{"assistants":[{"id":"x"},7,)"
                   R"({"id":"ok","name":"n","description":"d","category":"c","version":"1",)"
                   R"("status":1,"created_at":"2024-01-01T00:00:00Z"}],"total":3,"page":1,"page_size":20}})")}
            << 1 << 1;
        // "assistants" given as an object rather than a list fails the whole fetch, unlike single
        // bad entries inside a list.
        QTest::newRow("entries not a list")
            << QList<QByteArray>{QByteArray(
                   R"({"code":0,"data":{"assistants":{"id":"x"},"total":1,"page":1,"page_size":20}})")}
            << 1 << -1;
    }
    // The pages are queued before the fixture's own traffic (sign-in, auth/me) is cleared, so only
    // the fetch under test is counted. The remote datasource is called directly because it reports
    // failure by throwing, which the repository would turn into a Result.
    void paging() {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(int, requests);
        QFETCH(int, items);
        Scripts s;
        for (const QByteArray& p : pages)
            s.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"),
                                answer(200, p));
        s.f.service->clearRequests();
        std::optional<QList<AssistantItem>> list;
        QString error;
        // Failures surface as a std::exception whose what() starts with "Exception: ", which the
        // failing rows check for.
        try {
            list = await(s.remote->getAssistantList());
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(
            s.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"))
                .size(),
            requests);
        // On failure no list is returned at all, not even a partial one.
        if (items < 0) {
            QVERIFY(!list);
            QVERIFY2(error.startsWith(QStringLiteral("Exception: ")), qPrintable(error));
        } else {
            QVERIFY(list);
            QCOMPARE(list->size(), items);
            // The ids go into a set: equal sizes prove that no entry was returned twice, for
            // example when a page is served again under another page number.
            QSet<QString> ids;
            for (const AssistantItem& item : *list) ids.insert(item.id);
            QCOMPARE(ids.size(), list->size());
        }
    }

    // The library is paged under the same bounds; an absurd answer is named as such.
    void libraryPaging_data() {
        // The same three columns as the catalog rows, against the library route
        // users/me/assistants, with libraryPage building the bodies.
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("entries");  // -1: the load fails
        // Both pages name the entries e1 and e2. The second page repeats the first, so the load
        // stops after two requests with the two entries once.
        QTest::newRow("page ignored") << QList<QByteArray>{libraryPage(41, {"1001", "1002"}),
                                                           libraryPage(41, {"1001", "1002"})}
                                      << 2 << 2;
        QTest::newRow("empty page under a large total")
            << QList<QByteArray>{libraryPage(80000, {"1001"}), libraryPage(80000, {})} << 2 << 1;
        // Two entries naming assistant 1001 yield one library entry; entries are merged by the
        // assistant's id, not by the entry id.
        QTest::newRow("the same assistant twice")
            << QList<QByteArray>{libraryPage(2, {"1001", "1001"})} << 1 << 1;
        // A total of 9,000,000 fails after one request, with the message that names an absurd
        // total.
        QTest::newRow("absurd total")
            << QList<QByteArray>{libraryPage(9000000, {"1001"})} << 1 << -1;
    }
    // Goes through the repository, which returns a Result. The failure message must name the bad
    // total and must not carry the "Exception" prefix that the remote datasource throws with.
    void libraryPaging() {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(int, requests);
        QFETCH(int, entries);
        Scripts s;
        // The route that libraryPage answers are scripted on and whose requests are counted.
        const QString route = QStringLiteral("/api/v1/users/me/assistants");
        for (const QByteArray& p : pages)
            s.f.service->script(QStringLiteral("GET"), route, answer(200, p));
        s.f.service->clearRequests();
        const auto mine = await(s.repository->getMyScripts());
        QCOMPARE(s.f.service->requestsTo(QStringLiteral("GET"), route).size(), requests);
        if (entries < 0) {
            QVERIFY(mine.isFailure());
            QVERIFY2(mine.failure().message().contains(QStringLiteral("总数异常")),
                     qPrintable(mine.failure().message()));
            QVERIFY(!mine.failure().message().contains(QStringLiteral("Exception")));
        } else {
            QVERIFY(mine.isSuccess());
            QCOMPARE(mine.value().size(), entries);
        }
    }

    // Calls AssistantApiService directly to see how getDownloadUrl sorts bodies. Plain words and a
    // JSON string become a ServerFailure carrying those words. Cut JSON under 200 becomes a
    // ServerFailure naming the HTTP status. No body at all, or a JSON array, becomes a
    // NetworkFailure, the latter naming the type "array".
    void downloadAnswerShapes() {
        Scripts s;
        AssistantApiService api(s.f.api);
        // A 403 whose body is the bare message, served as text/plain instead of the default
        // content type.
        devservice::ScriptedAnswer text = answer(403, "该辅助已下架");
        text.contentType = "text/plain";
        s.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/api/v1/assistants/1001/download"), text);
        QCOMPARE(await(api.getDownloadUrl(QStringLiteral("1001"))).failure(),
                 ServerFailure(QStringLiteral("该辅助已下架")));
        // The same words as a JSON text are words too; an error page or broken JSON is not.
        s.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/api/v1/assistants/1001/download"),
                            answer(403, QStringLiteral("\"该辅助已下架\"").toUtf8()));
        QCOMPARE(await(api.getDownloadUrl(QStringLiteral("1001"))).failure(),
                 ServerFailure(QStringLiteral("该辅助已下架")));
        // left(30) cuts a valid body in the middle of its data object, so it cannot parse even
        // though the status is 200.
        s.f.service->script(
            QStringLiteral("GET"), QStringLiteral("/api/v1/assistants/1001/download"),
            answer(200,
                   QByteArray(R"({"code":0,"data":{"download_url":"a.exe","size":1}})").left(30)));
        QCOMPARE(await(api.getDownloadUrl(QStringLiteral("1001"))).failure(),
                 ServerFailure(
                     QStringLiteral("获取下载地址失败: 服务器响应异常（HTTP 200），请稍后重试")));
        // hasBody false sends no body at all, which differs from sending an empty string and gets
        // its own "empty data" failure.
        devservice::ScriptedAnswer empty;
        empty.hasBody = false;
        s.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/api/v1/assistants/1001/download"), empty);
        QCOMPARE(await(api.getDownloadUrl(QStringLiteral("1001"))).failure(),
                 NetworkFailure(QStringLiteral("服务器返回空数据")));
        // A body that parses but is a top-level array rather than an object.
        s.f.service->script(QStringLiteral("GET"),
                            QStringLiteral("/api/v1/assistants/1001/download"), answer(200, "[1]"));
        QCOMPARE(await(api.getDownloadUrl(QStringLiteral("1001"))).failure(),
                 NetworkFailure(QStringLiteral("服务器返回了无法解析的数据格式: array")));
    }

    // Not enough room where the file goes: refused before a byte is fetched, and said plainly.
    void refusedWithoutRoomOnDisk() {
        // Builds a second downloader whose free-space hook reports 100 bytes for any path, and a
        // repository around it that shares the fixture's remote, local and paths.
        Scripts s;
        ScriptDownloader::Options options;
        options.gatewayBaseUrl = QUrl(s.f.service->baseUrl());
        // The hook receives a path and returns bytes available. A constant answer makes every
        // download larger than 100 bytes too big.
        options.freeSpace = [](const QString&) { return qint64(100); };
        const auto cramped = std::make_shared<ScriptDownloader>(options, s.paths);
        const auto repository = std::make_shared<ScriptRepositoryImpl>(
            s.remote, s.local, cramped,
            std::make_shared<ScriptLauncher>(s.paths, std::make_shared<QtProcessRunner>()),
            s.userApi);
        await(repository->setCurrentUser(kUser));
        s.f.service->clearRequests();
        const auto r = await(repository->downloadScript(QStringLiteral("1001"), {}, kUser));
        QVERIFY(r.isFailure());
        // The needed size sits between the message's prefix and its suffix and is not checked. The
        // suffix carries the available room exactly as the hook gave it, "100 B".
        QVERIFY2(r.failure().message().contains(QStringLiteral("磁盘空间不足，需要 ")),
                 qPrintable(r.failure().message()));
        QVERIFY(r.failure().message().endsWith(QStringLiteral("，可用 100 B")));
        // The file itself was never asked for, not even probed.
        for (const auto& request : s.f.service->requests())
            QVERIFY2(!request.path.startsWith(QStringLiteral("/files/")), qPrintable(request.path));
        // entryList of a folder that does not exist is empty too, so this holds whether or not the
        // user folder was ever created.
        QVERIFY(QDir(s.userFolder()).entryList(QDir::Files).isEmpty());
    }

    void downloadsLandUnderTheirNames() {
        // The service names assistants 1001 to 1004 in four different ways. All four must land as
        // "<name>-<id>.exe" in the user folder, marked executable.
        Scripts s;
        // 1001: ".exe" in the URL; 1002: Content-Disposition; 1003: filename*=UTF-8''; 1004:
        // msdownload type.
        for (const QString& id : {QStringLiteral("1001"), QStringLiteral("1002"),
                                  QStringLiteral("1003"), QStringLiteral("1004")}) {
            QList<QPair<qint64, qint64>> progress;
            const auto r = await(s.repository->downloadScript(
                id,
                [&](qint64 got, qint64 total) {
                    progress.append({got, total});
                },
                kUser));
            // On failure, the message becomes the assertion text.
            QVERIFY2(r.isSuccess(), qPrintable(r.isFailure() ? r.failure().message() : QString()));
            QVERIFY(r.value().startsWith(s.userFolder() + QLatin1Char('/')));
            QVERIFY2(r.value().endsWith(QLatin1Char('-') + id + QStringLiteral(".exe")),
                     qPrintable(r.value()));
            // The file must carry execute permission after the download, which matters where the
            // platform keeps such a bit.
            QVERIFY(QFileInfo(r.value()).isExecutable());
            QVERIFY(!progress.isEmpty());
            // The last progress report's byte count equals the finished file's size, so the
            // callback sees the whole transfer, not just its start.
            QCOMPARE(progress.last().first, QFileInfo(r.value()).size());
            QCOMPARE(s.repository->getScriptLocalPath(id), std::optional<QString>(r.value()));
        }
        // Each of the four ids is recorded as downloaded.
        QCOMPARE(s.local->getDownloadedScriptIds().size(), 4);
        // No partial files are left beside them.
        QCOMPARE(QDir(s.userFolder()).entryList(QDir::Files).size(), 4);
        // Without a user name the files go to "default".
        const auto anonymous =
            await(s.repository->downloadScript(QStringLiteral("1005"), {}, std::nullopt));
        // A download without a user name goes under "scripts/default/" instead of an md5-named
        // folder.
        QVERIFY(anonymous.value().contains(QStringLiteral("/exe/scripts/default/")));
    }

    void extensionFromTheProbe_data() {
        // file is the last segment of the probed URL, headers are the HEAD answer's headers, and
        // ext is the extension the downloader must choose.
        QTest::addColumn<QString>("file");  // last URL segment
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<QString>("ext");
        using H = Headers;
        // With nothing to go on, ".exe" is the default.
        QTest::newRow("no headers") << QStringLiteral("download") << H{} << QStringLiteral(".exe");
        // A ".zip" path alone does not choose ".zip"; only the zip content type in the next row
        // does.
        QTest::newRow("zip path") << QStringLiteral("tool.zip") << H{} << QStringLiteral(".exe");
        QTest::newRow("zip type") << QStringLiteral("tool.zip")
                                  << H{{"Content-Type", "application/zip"}}
                                  << QStringLiteral(".zip");
        // The extension comes from the RFC 5987 filename* parameter, and its case is kept as
        // ".EXE".
        QTest::newRow("utf-8 EXE")
            << QStringLiteral("x")
            << H{{"Content-Disposition", "attachment; filename*=UTF-8''%E5%B7%A5%E5%85%B7.EXE"}}
            << QStringLiteral(".EXE");
        // An extension in the path other than ".zip" is ignored too, leaving ".exe".
        QTest::newRow("config path")
            << QStringLiteral("app.config") << H{} << QStringLiteral(".exe");
    }
    // Only a HEAD answer is scripted, and the downloader's _getFileExtensionFromUrl is called
    // directly with the absolute URL, so no GET of the file takes place.
    void extensionFromTheProbe() {
        QFETCH(QString, file);
        QFETCH(Headers, headers);
        QFETCH(QString, ext);
        Scripts s;
        const QString path = QStringLiteral("/files/probe/") + file;
        devservice::ScriptedAnswer head = answer(200, "");
        head.headers = headers;
        // Only the first header is inspected. When it is a Content-Type, it also becomes the
        // answer's content type; otherwise octet-stream is served.
        head.contentType = headers.isEmpty() || headers.first().first != "Content-Type"
                               ? "application/octet-stream"
                               : headers.first().second;
        s.f.service->script(QStringLiteral("HEAD"), path, head);
        QCOMPARE(await(s.downloader->_getFileExtensionFromUrl(s.f.service->baseUrl() + path)), ext);
    }

    void damagedDownloadsKeepTheEarlierCopy_data() {
        // announced becomes the expected size check, md5 an optional digest check, and dropAfter
        // the byte count after which the service cuts the connection (-1: no cut).
        QTest::addColumn<int>("announced");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<qint64>("dropAfter");
        // 999 bytes served against 1000 announced fails the size check.
        QTest::newRow("999 of 1000 bytes") << 1000 << QString() << qint64(-1);
        // A digest check that the served bytes are expected to fail.
        QTest::newRow("wrong md5")
            << 0 << QStringLiteral("00000000000000000000000000000000") << qint64(-1);
        // The 1000-byte body is cut after 400 bytes.
        QTest::newRow("connection dropped") << 0 << QString() << qint64(400);
    }
    void damagedDownloadsKeepTheEarlierCopy() {
        QFETCH(int, announced);
        QFETCH(QString, md5);
        QFETCH(qint64, dropAfter);
        // A good copy already lies where the download would land ("Tool-77.exe", the name-id
        // form). Each damaged download must throw and leave that copy untouched.
        Scripts s;
        const QByteArray good("the earlier good copy");
        // The target follows the "<name>-<id>.exe" form from scriptName "Tool" and scriptId "77",
        // so a successful download would replace this very file.
        const QString target = s.userFolder() + QStringLiteral("/Tool-77.exe");
        QDir().mkpath(s.userFolder());
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(good);
        }
        // By default the body is 999 bytes. For the dropped-connection row it is replaced by 1000
        // bytes so the cut falls inside it.
        devservice::ScriptedAnswer file = answer(200, QByteArray(999, 'x'));
        file.contentType = "application/octet-stream";
        file.dropAfterBytes = dropAfter;
        if (dropAfter >= 0) file.body = QByteArray(1000, 'y');
        s.f.service->script(QStringLiteral("GET"), QStringLiteral("/files/t/Tool.exe"), file);
        QString error;
        try {
            ScriptDownload tool;
            // A relative URL, resolved against the gateway base URL given in the fixture's
            // options.
            tool.request.url = QStringLiteral("/files/t/Tool.exe");
            tool.request.checks.expectedSize = announced;
            if (!md5.isEmpty()) tool.request.checks.md5 = md5;
            tool.scriptId = QStringLiteral("77");
            tool.scriptName = QStringLiteral("Tool");
            tool.username = kUser;
            await(s.downloader->download(tool, {}));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(target), good);
        // The good copy is the only file left: no partial file, journal or rejected download
        // remains beside it.
        QCOMPARE(QDir(s.userFolder()).entryList(QDir::Files),
                 QStringList{QStringLiteral("Tool-77.exe")});
    }

    // Assembles the library from two sources: the user's library entries and the catalog (which
    // supplies description and tags), with download state from the local records.
    void libraryAssembly() {
        Scripts s;
        // An empty library does not fetch the catalog.
        s.f.service->clearRequests();
        // With no entries, the result is an empty success and the catalog is never requested.
        const auto empty = await(s.repository->getMyScripts());
        QVERIFY(empty.isSuccess() && empty.value().isEmpty());
        QVERIFY(s.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"))
                    .isEmpty());

        // Two assistants are added and only the second is downloaded, so isDownloaded must differ
        // between the entries.
        s.add(QStringLiteral("1003"));
        s.add(QStringLiteral("1001"));
        QVERIFY(await(s.repository->downloadScript(QStringLiteral("1001"), {}, kUser)).isSuccess());
        const auto mine = await(s.repository->getMyScripts());
        QVERIFY(mine.isSuccess());
        QCOMPARE(mine.value().size(), 2);
        // The entry for 1003, added first, comes out at index 0.
        QCOMPARE(mine.value()[0].id, QStringLiteral("1003"));
        QVERIFY(!mine.value()[0].isDownloaded);
        QVERIFY(mine.value()[1].isDownloaded);
        QVERIFY(!mine.value()[0].description.isEmpty());
        QVERIFY(mine.value()[0].tagIds.isEmpty());
        // updatedAt comes from the entry's creation time on the service, so for an entry just
        // added it lies within a minute of now.
        QVERIFY(qAbs(mine.value()[0].updatedAt.secsTo(QDateTime::currentDateTime())) < 60);

        // An entry missing from the catalog still appears, without description or tags.
        s.f.service->script(
            QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"),
            answer(
                200,
                R"({"code":0,"data":{"assistants":[{"id":"e1","assistant":{"id":"gone","name":"下架","version":"1"},"created_at":1700000000}],"total":1,"page":1,"page_size":20}})"));
        // A library entry for an assistant the catalog lacks ("gone") is kept, with empty
        // description and tags. Its updatedAt is created_at read as seconds since the epoch.
        const auto withGone = await(s.repository->getMyScripts());
        QCOMPARE(withGone.value().size(), 1);
        QCOMPARE(withGone.value()[0].description, QString());
        QVERIFY(withGone.value()[0].tags.isEmpty());
        QCOMPARE(withGone.value()[0].updatedAt, QDateTime::fromSecsSinceEpoch(1700000000));

        // A 500 with code 9001 and an empty message: the failure text is prefixed with the
        // library-load context and uses wording chosen for the code, since the service gave none.
        s.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/assistants"),
                            answer(500, R"({"code":9001,"message":""})"));
        QCOMPARE(
            await(s.repository->getMyScripts()).failure(),
            NetworkFailure(QStringLiteral("获取我的辅助列表失败: 服务端内部错误，请稍后再试")));
        // With the library answering again but the catalog failing, assembly fails as a whole with
        // its own incomplete-data message, unlike a single entry missing from the catalog.
        s.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"),
                            answer(500, R"({"code":9001,"message":"x"})"));
        QCOMPARE(await(s.repository->getMyScripts()).failure(),
                 NetworkFailure(QStringLiteral("辅助信息加载不完整，请检查网络后重试")));
    }

    void startAnAssistant() {
        Scripts s;
        // The temporary-folder scope is set to tmp, where the demo assistant writes its log and
        // the launcher writes its tarnwick_launch_* script, so both can be checked.
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        // Without a download there is nothing to start: a CacheFailure, before any process is
        // spawned.
        QCOMPARE(await(s.repository->startScript(QStringLiteral("1001"))).failure(),
                 CacheFailure(QStringLiteral("辅助文件不存在，请先下载")));
        const QString path =
            await(s.repository->downloadScript(QStringLiteral("1001"), {}, kUser)).value();
        QVERIFY(await(s.repository->startScript(QStringLiteral("1001"))).isSuccess());
        // The demo assistant writes one line to a log in the temporary folder; the launch script
        // removes itself.
        const QString log = s.dir.filePath(QStringLiteral("tmp/tarnwick-demo-assistants.log"));
        // The assistant runs as a separate process, so QTRY_VERIFY polls until the log line
        // appears (within QTest's default time-out).
        QTRY_VERIFY(readAll(log).contains("started 1001"));
        QTRY_VERIFY(QDir(s.dir.filePath(QStringLiteral("tmp")))
                        .entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files)
                        .isEmpty());

        // Removing the downloaded file makes the recorded file disappear behind the records' back.
        QFile::remove(path);
        QCOMPARE(await(s.repository->startScript(QStringLiteral("1001"))).failure(),
                 CacheFailure(QStringLiteral("辅助文件已被移除或修改，可能被安全软件隔离")));
        // The log still holds a single start, so the refused start spawned nothing.
        QCOMPARE(readAll(log).count("started 1001"), 1);
    }

    // The check before a start: a look at the size and time while they are as verified, the
    // digest when the time moved, "changed" when the bytes or the size differ.
    void checkBeforeTheStart() {
        // Walks one assistant through the check's states: Absent before a download, Ready once
        // verified, Ready again after a touch, Changed after either kind of rewrite, and Absent
        // after a discard.
        Scripts s;
        const QString id = QStringLiteral("1001");
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Absent);
        const QString path = await(s.repository->downloadScript(id, {}, kUser)).value();
        const auto verified = s.local->getVerifiedFile(id);
        QVERIFY(verified);
        // The verified record holds the file's size and the MD5 of its bytes as written.
        QCOMPARE(verified->size, QFileInfo(path).size());
        QCOMPARE(verified->md5,
                 QString::fromLatin1(
                     QCryptographicHash::hash(readAll(path), QCryptographicHash::Md5).toHex()));
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Ready);

        // Touched, same bytes: read once, the new time recorded.
        const QDateTime later = QDateTime::currentDateTime().addSecs(60);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // setFileTime needs an open file, hence the ReadWrite open without writing anything.
            QVERIFY(f.setFileTime(later, QFileDevice::FileModificationTime));
        }
        // Same bytes, new time: still Ready, and the record takes the new modification time while
        // its digest stays.
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Ready);
        QCOMPARE(s.local->getVerifiedFile(id)->modifiedMs,
                 QFileInfo(path).lastModified().toMSecsSinceEpoch());
        QCOMPARE(s.local->getVerifiedFile(id)->md5, verified->md5);

        // A size that differs needs no reading; a byte that differs is found by the digest.
        const QByteArray bytes = readAll(path);
        // Rewrites the whole file, then reopens it to set the modification time 60 s past the
        // touched time. The recorded time then differs for certain, rather than depending on when
        // the write happened.
        const auto rewrite = [&](const QByteArray& content) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(f.write(content) == content.size());
            f.close();
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Closing before reopening flushes the write, so setting the time afterward is not
            // undone by a later flush.
            QVERIFY(f.setFileTime(later.addSecs(60), QFileDevice::FileModificationTime));
        };
        // One extra byte: the size differs from the record, which alone makes it Changed.
        rewrite(bytes + "x");
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Changed);
        QByteArray flipped = bytes;
        // XOR 1 flips the lowest bit of the middle byte, keeping the size and the other bytes, so
        // only the digest can tell the difference.
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
        rewrite(flipped);
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Changed);
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        // A Changed file refuses the start with the same removed-or-modified CacheFailure, and no
        // launch script is left in tmp.
        QCOMPARE(await(s.repository->startScript(id)).failure(),
                 CacheFailure(QStringLiteral("辅助文件已被移除或修改，可能被安全软件隔离")));
        QVERIFY(QDir(s.dir.filePath(QStringLiteral("tmp")))
                    .entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files)
                    .isEmpty());

        // Thrown away for "重新下载": no file, no records; the next start downloads.
        QVERIFY(await(s.repository->discardScriptFile(id)).isSuccess());
        // discardScriptFile removes the file and all three records (path, verified record,
        // downloaded id), so the next check reports Absent.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(s.repository->getScriptLocalPath(id), std::nullopt);
        QCOMPARE(s.local->getVerifiedFile(id), std::nullopt);
        QVERIFY(!s.local->getDownloadedScriptIds().contains(id));
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Absent);
    }

    // The assistant really starts from folders whose names mean something to the shell, to
    // cmd or to PowerShell (on Windows, through the batch file in the ANSI code page).
    void startFromAwkwardFolders_data() {
        // Each folder becomes the folder the client runs from, so the download path and the launch
        // command both contain it.
        QTest::addColumn<QString>("folder");
        QTest::newRow("spaces") << QStringLiteral("Program Files (x86)");
        QTest::newRow("single quote") << QStringLiteral("O'Brien's games");
        QTest::newRow("ampersand") << QStringLiteral("A&B");
        QTest::newRow("percent") << QStringLiteral("100% 辅助 %PATH%");
        QTest::newRow("caret") << QStringLiteral("x^y");
        QTest::newRow("parentheses") << QStringLiteral("(测试)");
        QTest::newRow("chinese") << QStringLiteral("游戏辅助 工具");
        QTest::newRow("all together") << QStringLiteral("我的 'a&b' 100%^ (x) ; $HOME");
    }
    void startFromAwkwardFolders() {
        QFETCH(QString, folder);
        // The fixture is built with the awkward folder as exeFolder.
        Scripts s(folder);
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        const QString path =
            await(s.repository->downloadScript(QStringLiteral("1003"), {}, kUser)).value();
        // The downloaded path must really contain the folder as given.
        QVERIFY2(path.contains(folder), qPrintable(path));
        QVERIFY(await(s.repository->startScript(QStringLiteral("1003"))).isSuccess());
        const QString log = s.dir.filePath(QStringLiteral("tmp/tarnwick-demo-assistants.log"));
        QTRY_VERIFY(readAll(log).contains("started 1003"));
        QTRY_VERIFY(QDir(s.dir.filePath(QStringLiteral("tmp")))
                        .entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files)
                        .isEmpty());
    }

    // Names the ANSI code page cannot hold (936 under the Wine of the tests: no Hangul, no
    // emoji), in the assistant's name and in the folder the client runs from: the file keeps
    // its name on disk, and the assistant really starts.
    void startWhateverTheCodePage_data() {
        // folder is the run folder and name the assistant's catalog name, from which the file name
        // is derived.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("hangul and emoji in the name")
            << QStringLiteral("exe") << QStringLiteral("게임 도우미 😀");
        QTest::newRow("hangul and emoji in the folder")
            << QStringLiteral("한글 😀 도구") << QStringLiteral("钓鱼助手");
        QTest::newRow("both, with a percent sign")
            << QStringLiteral("폴더 100% 🎮") << QStringLiteral("한😀 %PATH%");
    }
    void startWhateverTheCodePage() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        // Each row builds its fixture with its folder and scripts a catalog answer of its own.
        Scripts s(folder);
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        // A one-entry catalog whose assistant 1003 carries the row's name. It is queued once, so
        // only the next catalog fetch sees it.
        const QJsonObject item{
            {QStringLiteral("id"), QStringLiteral("1003")},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), QStringLiteral("d")},
            {QStringLiteral("category"), QStringLiteral("c")},
            {QStringLiteral("version"), QStringLiteral("1")},
            {QStringLiteral("status"), 1},
            {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")}};
        const QJsonObject data{{QStringLiteral("assistants"), QJsonArray{item}},
                               {QStringLiteral("total"), 1},
                               {QStringLiteral("page"), 1},
                               {QStringLiteral("page_size"), 20}};
        s.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/assistants"),
                            answer(200, QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                                                  {QStringLiteral("data"), data}})
                                            .toJson(QJsonDocument::Compact)));
        const auto downloaded =
            await(s.repository->downloadScript(QStringLiteral("1003"), {}, kUser));
        QVERIFY2(downloaded.isSuccess(),
                 qPrintable(downloaded.isSuccess() ? QString() : downloaded.failure().message()));
        const QString path = downloaded.value();
        // The file name is compared against ScriptDownloader::cleanName of the name, so whatever
        // that function does to characters in the name, the name must still start the file name on
        // disk.
        QVERIFY2(QFileInfo(path).fileName().startsWith(ScriptDownloader::cleanName(name)),
                 qPrintable(path));
        QVERIFY2(path.contains(folder), qPrintable(path));
        const auto started = await(s.repository->startScript(QStringLiteral("1003")));
        QVERIFY2(started.isSuccess(),
                 qPrintable(started.isSuccess() ? QString() : started.failure().message()));
        const QString log = s.dir.filePath(QStringLiteral("tmp/tarnwick-demo-assistants.log"));
        QTRY_VERIFY(readAll(log).contains("started 1003"));
        QTRY_VERIFY(QDir(s.dir.filePath(QStringLiteral("tmp")))
                        .entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files)
                        .isEmpty());
    }

    void deletion() {
        // Adds 1001 and 1002 and downloads 1001; the deletion paths are then tried in turn.
        Scripts s;
        s.add(QStringLiteral("1001"));
        s.add(QStringLiteral("1002"));
        const QString path =
            await(s.repository->downloadScript(QStringLiteral("1001"), {}, kUser)).value();

        // The service refuses: nothing local changes.
        s.f.service->script(QStringLiteral("DELETE"),
                            QStringLiteral("/api/v1/users/me/assistants/1001"),
                            answer(500, R"({"code":9003,"message":""})"));
        // A 500 with code 9003 on the DELETE gives a ServerFailure with wording chosen for that
        // code, and the local path and downloaded ids stay as they were.
        QCOMPARE(await(s.repository->deleteScript(QStringLiteral("1001"))).failure(),
                 ServerFailure(QStringLiteral("服务暂时不可用，请稍后再试")));
        // The path recorded for the download is still recorded after the refused deletion.
        QCOMPARE(s.repository->getScriptLocalPath(QStringLiteral("1001")),
                 std::optional<QString>(path));
        QCOMPARE(s.local->getDownloadedScriptIds(), QStringList{QStringLiteral("1001")});

        // With the service answering normally, the deletion clears the path and the downloaded id.
        QVERIFY(await(s.repository->deleteScript(QStringLiteral("1001"))).isSuccess());
        QCOMPARE(s.repository->getScriptLocalPath(QStringLiteral("1001")), std::nullopt);
        QVERIFY(s.local->getDownloadedScriptIds().isEmpty());
        // Pending-delete records are emptied asynchronously, so QTRY_VERIFY polls until the list
        // is empty.
        QTRY_VERIFY(s.local->getPendingDeleteRecords().isEmpty());
        QVERIFY(QDir(s.userFolder()).entryList(QDir::Files).isEmpty());

        // A recorded file deleted by hand: server and path entry go, no pending record.
        const QString second =
            await(s.repository->downloadScript(QStringLiteral("1002"), {}, kUser)).value();
        // The file is removed by hand before deletion: deleting still succeeds, clears the path,
        // and leaves no pending record for a file that is already gone.
        QFile::remove(second);
        QVERIFY(await(s.repository->deleteScript(QStringLiteral("1002"))).isSuccess());
        QCOMPARE(s.repository->getScriptLocalPath(QStringLiteral("1002")), std::nullopt);
        QVERIFY(s.local->getPendingDeleteRecords().isEmpty());
    }

    // A download whose address expired on the way (403) asks the service for the address again
    // and resumes from there; the partial files of an assistant go with it when it is deleted;
    // the room asked for is only what is still to come.
    void expiredAddressAndLeftovers() {
        // route is the path of the real file URL for 1001, resolved as the downloader resolves it.
        // The download address route is counted separately.
        Scripts s;
        s.add(QStringLiteral("1001"));
        // getDownloadUrl here is itself a request, made before clearRequests, so it does not count
        // in the totals below.
        const QString route =
            QUrl(s.downloader->resolveUrl(
                     await(s.remote->getDownloadUrl(QStringLiteral("1001"))).downloadUrl))
                .path();
        const QString address = QStringLiteral("/api/v1/assistants/1001/download");
        devservice::ScriptedAnswer cut;
        // passThrough serves the real file while dropAfterBytes cuts it after 50 bytes. It is
        // queued before the 403, so the first GET is cut and the second is refused.
        cut.passThrough = true;
        cut.dropAfterBytes = 50;
        s.f.service->script(QStringLiteral("GET"), route, cut);
        // The second fetch of the file gets 403, taken as an expired address.
        s.f.service->script(QStringLiteral("GET"), route, answer(403, "expired"));
        s.f.service->clearRequests();
        ScriptDownloader::Options options;
        options.gatewayBaseUrl = QUrl(s.f.service->baseUrl());
        // A retry plan of a single 10 ms pause keeps the test quick.
        options.retry.pauses = {std::chrono::milliseconds(10)};
        const auto quick = std::make_shared<ScriptDownloader>(options, s.paths);
        const auto repository = std::make_shared<ScriptRepositoryImpl>(
            s.remote, s.local, quick,
            std::make_shared<ScriptLauncher>(s.paths, std::make_shared<QtProcessRunner>()),
            s.userApi);
        await(repository->setCurrentUser(kUser));
        const auto r = await(repository->downloadScript(QStringLiteral("1001"), {}, kUser));
        QVERIFY2(r.isSuccess(), r.isFailure() ? qPrintable(r.failure().message()) : "");
        // Two requests for the download address: the first, and the fresh one after the 403.
        QCOMPARE(s.f.service->requestsTo(QStringLiteral("GET"), address).size(), 2);
        const auto asked = s.f.service->requestsTo(QStringLiteral("GET"), route);
        // Three GETs of the file: cut at 50 bytes, refused with 403, then resumed.
        QCOMPARE(asked.size(), 3);
        // The resumed request asks only for the bytes after the 50 already on disk.
        QCOMPARE(asked[2].header("Range"), QByteArray("bytes=50-"));

        // Cut again, with no retry left: the partial file stays, and counts as already there.
        await(repository->deleteScript(QStringLiteral("1001")));
        // Deleted and added again to start clean; the later downloads use a downloader with no
        // retries, so one cut means one failure.
        s.add(QStringLiteral("1001"));
        // options is copied into each downloader at construction, so this and the hook below
        // affect only the downloaders built afterward.
        options.retry = {};
        qint64 room = -1;
        const qint64 size = await(s.remote->getDownloadUrl(QStringLiteral("1001"))).fileSize;
        // The hook reads room by reference, so the test changes the reported free space between
        // calls. At -1 the download is not refused for space: it reaches the service and leaves a
        // partial file.
        options.freeSpace = [&room](const QString&) { return room; };
        const auto once = std::make_shared<ScriptDownloader>(options, s.paths);
        const auto single = std::make_shared<ScriptRepositoryImpl>(
            s.remote, s.local, once,
            std::make_shared<ScriptLauncher>(s.paths, std::make_shared<QtProcessRunner>()),
            s.userApi);
        await(single->setCurrentUser(kUser));
        s.f.service->script(QStringLiteral("GET"), route, cut);
        QVERIFY(await(single->downloadScript(QStringLiteral("1001"), {}, kUser)).isFailure());
        // The cut download leaves exactly one ".part" file behind.
        QCOMPARE(QDir(s.userFolder()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 1);
        // 50 bytes are already on disk, so size - 50 remain. size - 51 is one byte short, so the
        // download is refused before any GET of the file.
        room = size - 51;  // not even the rest fits: refused by name, nothing asked
        s.f.service->clearRequests();
        const auto refused = await(single->downloadScript(QStringLiteral("1001"), {}, kUser));
        QVERIFY(refused.isFailure());
        QVERIFY2(refused.failure().message().contains(QStringLiteral("磁盘空间不足，需要 ")),
                 qPrintable(refused.failure().message()));
        QVERIFY(s.f.service->requestsTo(QStringLiteral("GET"), route).isEmpty());
        // Exactly the remainder is enough: for a 1000-byte file, 950 free succeeds, while 949 free
        // above was refused.
        room = size - 50;  // the rest fits, the whole would not
        QVERIFY(await(single->downloadScript(QStringLiteral("1001"), {}, kUser)).isSuccess());

        // Deleting the assistant takes its partial files too.
        room = -1;
        s.f.service->script(QStringLiteral("GET"), route, cut);
        QFile::remove(*single->getScriptLocalPath(QStringLiteral("1001")));
        QVERIFY(await(single->downloadScript(QStringLiteral("1001"), {}, kUser)).isFailure());
        // The partial file, its journal and the digests' state.
        QCOMPARE(QDir(s.userFolder()).entryList({QStringLiteral("*.part*")}, QDir::Files).size(),
                 3);
        // Deletion removes the partial file with its journal and digest state. The removal
        // finishes asynchronously, hence the polling check.
        QVERIFY(await(single->deleteScript(QStringLiteral("1001"))).isSuccess());
        QTRY_VERIFY(QDir(s.userFolder()).entryList(QDir::Files).isEmpty());
    }

    // A byte every 100 ms, against a receive time-out of 1.5 s: each byte used to restart it, so
    // the trickle held the download as long as it went on. Less than 1 KiB within the time-out
    // now fails the download, and says why.
    void tricklingDownloadFails() {
        // Builds a downloader with a 1.5 s receive time-out and no retries, around a file served
        // one byte every 100 ms.
        Scripts s;
        ScriptDownloader::Options options;
        options.gatewayBaseUrl = QUrl(s.f.service->baseUrl());
        // At one byte per 100 ms, about 15 bytes arrive within 1.5 s, far below 1 KiB, so the
        // watchdog fires long before the 200 bytes (20 s) are through.
        options.receiveTimeout = std::chrono::milliseconds(1500);
        options.retry = {};  // the watchdog's own words once no retry is left
        const auto slow = std::make_shared<ScriptDownloader>(options, s.paths);
        const auto repository = std::make_shared<ScriptRepositoryImpl>(
            s.remote, s.local, slow,
            std::make_shared<ScriptLauncher>(s.paths, std::make_shared<QtProcessRunner>()),
            s.userApi);
        const QString url = await(s.remote->getDownloadUrl(QStringLiteral("1001"))).downloadUrl;
        // The real file address is replaced by a 200-byte body served as octet-stream.
        devservice::ScriptedAnswer trickle = answer(200, QByteArray(200, 'x'));
        trickle.contentType = "application/octet-stream";
        // trickleMs spaces out the bytes of the answer.
        trickle.trickleMs = 100;
        s.f.service->script(QStringLiteral("GET"), QUrl(slow->resolveUrl(url)).path(), trickle);
        qint64 got = 0;
        // Keeps the last received count so the test can see that the transfer had begun.
        const ScriptRepository::ProgressCallback onProgress = [&got](qint64 received, qint64) {
            got = received;
        };
        const auto result =
            await(repository->downloadScript(QStringLiteral("1001"), onProgress, kUser));
        QVERIFY(result.isFailure());
        QVERIFY2(result.failure().message().startsWith(QStringLiteral("下载失败：下载速度过慢")),
                 qPrintable(result.failure().message()));
        // Some bytes arrived but not all 200, so the failure came mid-transfer, not before the
        // first byte.
        QVERIFY(got > 0 && got < 200);
        QVERIFY(!s.local->getScriptPath(QStringLiteral("1001")));
        // Nothing of the failed download stays on record or on disk: the user folder is absent or
        // empty.
        QVERIFY(!QDir(s.userFolder()).exists() || QDir(s.userFolder()).isEmpty());
    }

    // Download failures read as what happened, without "Exception: " or "HTTP 0".
    void downloadFailureWords_data() {
        // Each row queues one answer on route, then expects the download's whole failure message.
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // A file: address in the download answer is refused with a message about http and https.
        QTest::newRow("a file: address")
            << QStringLiteral("/api/v1/assistants/1001/download") << 200
            << QByteArray(
                   R"({"code":0,"data":{"download_url":"file:/etc/hostname","file_size":10}})")
            << QStringLiteral("下载失败：下载地址无效（只支持 http 和 https 地址）");
        // A 404 with code 4001 keeps the service's message and adds the code in parentheses, under
        // the download and address prefixes.
        QTest::newRow("an unknown assistant")
            << QStringLiteral("/api/v1/assistants/1001/download") << 404
            << QByteArray(R"({"code":4001,"message":"辅助不存在"})")
            << QStringLiteral("下载失败：获取下载地址失败: 辅助不存在 (4001)");
    }
    void downloadFailureWords() {
        QFETCH(QString, route);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        Scripts s;
        // Only one answer is queued, so any later request to the route gets the live service
        // again.
        s.f.service->script(QStringLiteral("GET"), route, answer(status, body));
        const auto r = await(s.repository->downloadScript(QStringLiteral("1001"), {}, kUser));
        QVERIFY(r.isFailure());
        QCOMPARE(r.failure().message(), message);
    }

    void startUpCleanup() {
        // Runs cleanupPendingDeleteFiles over two records: one whose deletion fails and one whose
        // deletion succeeds.
        Scripts s;
        QDir().mkpath(s.userFolder());
        // The first record's "file" is a folder, which cannot be deleted as a file.
        const QString stuck = s.userFolder() + QStringLiteral("/stuck.exe.del");
        // A folder with something inside, named like a file waiting to be deleted, so deleting it
        // as a file fails.
        QDir().mkpath(stuck + QStringLiteral("/inside"));
        // An empty file that cleanup can delete.
        const QString loose = s.userFolder() + QStringLiteral("/loose.exe.del");
        QFile f(loose);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        await(s.local->addPendingDeleteRecord(QStringLiteral("1"), stuck));
        await(s.local->addPendingDeleteRecord(QStringLiteral("2"), loose));
        // The cleanup is a free function over the local datasource and the downloader.
        await(cleanupPendingDeleteFiles(s.local, s.downloader));
        // Only the record that could not be deleted remains, so it can be tried again later.
        QCOMPARE(s.local->getPendingDeleteRecords(), (IdPathMap{{QStringLiteral("1"), stuck}}));
        QVERIFY(!QFile::exists(loose));
        // Nothing pending: nothing is written.
        auto prefs = std::make_shared<test::MemoryPreferences>();
        // A fresh datasource over an empty store: with nothing pending, not even an empty list is
        // written.
        await(cleanupPendingDeleteFiles(std::make_shared<ScriptLocalDatasource>(prefs),
                                        s.downloader));
        QVERIFY(prefs->values.isEmpty());
    }

    // Thousands of records are cleaned in one pass with one write of the list, and only files
    // directly inside the user's assistants folder are deleted, whatever a record names.
    void startUpCleanupInOnePass() {
        // Seeds 3000 deletable records plus four naming paths outside the user folder, then runs
        // the cleanup over a store that counts writes.
        Scripts s;
        QDir().mkpath(s.userFolder());
        // The counting store lets the test check how many writes the cleanup makes and to which
        // keys.
        auto prefs = std::make_shared<CountingPreferences>();
        const auto local = std::make_shared<ScriptLocalDatasource>(prefs);
        await(local->setCurrentUser(kUser));
        QStringList records;
        for (int i = 0; i < 3000; ++i) {
            // Both %1 take the same number, giving names such as "a7-7.exe_1.del".
            const QString path = s.userFolder() + QStringLiteral("/a%1-%1.exe_1.del").arg(i);
            // Each QFile closes when the loop body ends, so the 3000 files are created without
            // holding 3000 handles open.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            records << QString::number(i) + QLatin1Char('=') + path;
        }
        // Outside the folder: beside it, above it through "..", and a relative path.
        const QString outside = s.dir.filePath(QStringLiteral("keep.txt"));
        // userFolder is dir/exe/scripts/<md5>, so three ".." lead back to dir: this names the same
        // keep.txt as outside, reached through a path that climbs out of the folder.
        const QString above = s.userFolder() + QStringLiteral("/../../../keep.txt");
        const QString sibling = s.dir.filePath(QStringLiteral("exe/scripts/keep.exe.del"));
        // Only outside and sibling are created. above points at outside's file, and "keep.txt" is
        // a relative path.
        for (const QString& p : {outside, sibling}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        records << QStringLiteral("x1=") + outside << QStringLiteral("x2=") + above
                << QStringLiteral("x3=") + sibling << QStringLiteral("x4=keep.txt");
        // The pending-delete list is stored under md5Hash(user) + "_pending_delete", the same
        // prefix scheme as the user's other keys.
        const QString key = crypto_utils::md5Hash(kUser) + QStringLiteral("_pending_delete");
        prefs->setStringList(key, records);
        // Clears the count of the seeding write, so only writes made by the cleanup are counted.
        prefs->writes.clear();

        await(cleanupPendingDeleteFiles(local, s.downloader));
        // One write of the list for all 3004 records, and no other key written.
        QCOMPARE(prefs->writes.value(key), 1);
        QCOMPARE(prefs->writes.size(), 1);
        // Every record is dropped, including those whose paths fall outside the folder, while
        // those files are left in place.
        QVERIFY(local->getPendingDeleteRecords().isEmpty());
        QCOMPARE(QDir(s.userFolder()).entryList(QDir::Files).size(), 0);
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(sibling));
    }

    // After a download and a start: what the details show matches the served file, and the
    // history tells what happened, in order, each with its time.
    void whatThisMachineKnows() {
        // Checks what getScriptLocalFacts reports before and after a download and a start, then
        // for a second assistant whose file disappears, and then per user.
        Scripts s;
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        const QString id = QStringLiteral("1001");
        // For an assistant never downloaded, the path and verified record are empty, and so is the
        // history.
        const ScriptLocalFacts none = s.repository->getScriptLocalFacts(id);
        QCOMPARE(none.path, std::nullopt);
        QCOMPARE(none.verified, std::nullopt);
        QVERIFY(none.history.isEmpty());

        // served is the service's download answer (size and MD5), fetched separately to compare
        // with what gets recorded.
        const auto served = await(s.remote->getDownloadUrl(id));
        const auto info = await(s.repository->getScriptInfo(id));
        QVERIFY(info.isSuccess());
        QVERIFY(!info.value().creatorName.isEmpty());
        // before and after bracket every timestamp that the download and start may record.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString path = await(s.repository->downloadScript(id, {}, kUser)).value();
        QVERIFY(await(s.repository->startScript(id)).isSuccess());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        const QByteArray bytes = readAll(path);
        const ScriptLocalFacts facts = s.repository->getScriptLocalFacts(id);
        QCOMPARE(facts.path, path);
        QVERIFY(facts.fileExists);
        QVERIFY(facts.verified);
        // The verified size must equal both the size the service announced and the bytes on disk.
        QCOMPARE(facts.verified->size, served.fileSize);
        QCOMPARE(facts.verified->size, bytes.size());
        // The service's MD5 is compared in lower case with the recorded one.
        QCOMPARE(facts.verified->md5, served.fileMd5->toLower());
        QCOMPARE(facts.verified->md5, hexDigest(bytes, QCryptographicHash::Md5));
        QCOMPARE(facts.verified->sha256, hexDigest(bytes, QCryptographicHash::Sha256));
        QCOMPARE(facts.verified->host, QUrl(s.f.service->baseUrl()).host());
        QCOMPARE(facts.verified->version, *info.value().version);
        QVERIFY(facts.verified->verifiedAtMs >= before && facts.verified->verifiedAtMs <= after);
        // The download, its verification and the start are recorded as three events, in that
        // order.
        QCOMPARE(kindsOf(facts.history), (QList<ScriptEvent::Kind>{ScriptEvent::Kind::Downloaded,
                                                                   ScriptEvent::Kind::Verified,
                                                                   ScriptEvent::Kind::Started}));
        for (const ScriptEvent& e : facts.history) QVERIFY(e.atMs >= before && e.atMs <= after);
        // The download event's detail names the host the file came from.
        QVERIFY(facts.history[0].detail.contains(facts.verified->host));

        // Gone after its verification (another assistant: a started one may still be running
        // and hold its file), the start refused, then thrown away for "重新下载": all told.
        const QString gone = QStringLiteral("1002");
        const QString gonePath = await(s.repository->downloadScript(gone, {}, kUser)).value();
        QVERIFY(QFile::remove(gonePath));
        // The start refusal for the missing file is of kind Cache.
        QCOMPARE(await(s.repository->startScript(gone)).failure().kind(), FailureKind::Cache);
        QVERIFY(await(s.repository->discardScriptFile(gone)).isSuccess());
        const QList<ScriptEvent> later = s.repository->getScriptLocalFacts(gone).history;
        // The missing file is recorded as FileGone (with its path as detail) and the discard as
        // FileDeleted, after the download and verification events.
        QCOMPARE(kindsOf(later), (QList<ScriptEvent::Kind>{
                                     ScriptEvent::Kind::Downloaded, ScriptEvent::Kind::Verified,
                                     ScriptEvent::Kind::FileGone, ScriptEvent::Kind::FileDeleted}));
        QCOMPARE(later[2].detail, gonePath);
        // The events of 1002 leave the history of 1001 unchanged.
        QCOMPARE(s.repository->getScriptLocalFacts(id).history, facts.history);

        // Another user on this machine sees none of it; the first one finds it again.
        await(s.repository->setCurrentUser(QStringLiteral("player02")));
        // Under another user name, the facts of both assistants are empty. Switching back to kUser
        // finds the same history again.
        const ScriptLocalFacts other = s.repository->getScriptLocalFacts(id);
        QCOMPARE(other.path, std::nullopt);
        QCOMPARE(other.verified, std::nullopt);
        QVERIFY(other.history.isEmpty());
        QVERIFY(s.repository->getScriptLocalFacts(gone).history.isEmpty());
        await(s.repository->setCurrentUser(kUser));
        QCOMPARE(s.repository->getScriptLocalFacts(gone).history, later);
    }

    // Deleting the assistant takes what this machine knew of it along; another assistant's
    // history stays.
    void historyGoesWithTheAssistant() {
        // Downloads two assistants, discards and re-downloads 1001, then deletes 1001 and checks
        // that its local knowledge goes while 1002's stays.
        Scripts s;
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        for (const char* id : {"1001", "1002"}) {
            s.add(QString::fromLatin1(id));
            QVERIFY(await(s.repository->downloadScript(QString::fromLatin1(id), {}, kUser))
                        .isSuccess());
        }
        // After the second discard, the earlier verification is kept as the previous verified
        // file, which deletion must then remove too.
        QVERIFY(await(s.repository->discardScriptFile(QStringLiteral("1001"))).isSuccess());
        QVERIFY(await(s.repository->downloadScript(QStringLiteral("1001"), {}, kUser)).isSuccess());
        QVERIFY(await(s.repository->discardScriptFile(QStringLiteral("1001"))).isSuccess());
        QVERIFY(s.local->getPreviousVerifiedFile(QStringLiteral("1001")));
        QVERIFY(await(s.repository->deleteScript(QStringLiteral("1001"))).isSuccess());
        const ScriptLocalFacts gone = s.repository->getScriptLocalFacts(QStringLiteral("1001"));
        QVERIFY(gone.history.isEmpty());
        QCOMPARE(gone.verified, std::nullopt);
        QCOMPARE(s.local->getPreviousVerifiedFile(QStringLiteral("1001")), std::nullopt);
        // 1002 keeps its two events, the download and the verification.
        QCOMPARE(s.repository->getScriptLocalFacts(QStringLiteral("1002")).history.size(), 2);
    }

    // The history keeps each assistant's last 20 entries in the order they came; the oldest go
    // first and another assistant's entries are not touched.
    void historyBound_data() {
        // Counts around the bound kHistoryLength: below it, equal to it, one over, and well over.
        QTest::addColumn<int>("added");
        QTest::newRow("one") << 1;
        QTest::newRow("exactly the bound") << 20;
        QTest::newRow("one more") << 21;
        QTest::newRow("many more") << 45;
    }
    void historyBound() {
        QFETCH(int, added);
        // Uses a bare datasource over a fresh store; no service is needed.
        auto prefs = std::make_shared<test::MemoryPreferences>();
        ScriptLocalDatasource local(prefs);
        await(local.setCurrentUser(kUser));
        // "other" gets one event before and one after those of "a", so trimming "a" must leave
        // both in place.
        await(local.addHistory(QStringLiteral("other"),
                               ScriptEvent{1, ScriptEvent::Kind::Started, QStringLiteral("x")}));
        for (int i = 0; i < added; ++i) {
            // Details contain "|" and "=", the separators the stored rows use, so they must
            // survive a write and a read unchanged.
            const ScriptEvent event{1000 + i, ScriptEvent::Kind::StartRefused,
                                    QStringLiteral("原因 %1|含竖线=与等号").arg(i)};
            await(local.addHistory(QStringLiteral("a"), event));
        }
        await(local.addHistory(QStringLiteral("other"),
                               ScriptEvent{2, ScriptEvent::Kind::FileDeleted, QString()}));
        const QList<ScriptEvent> kept = local.getHistory(QStringLiteral("a"));
        // expected = min(added, kHistoryLength), the number of entries kept.
        const int expected = qMin(added, ScriptLocalDatasource::kHistoryLength);
        QCOMPARE(kept.size(), expected);
        for (int i = 0; i < expected; ++i) {
            // The oldest entries go first: with 45 added and 20 kept, kept[0] is event 25 (atMs
            // 1025) and the last kept is event 44.
            const int n = added - expected + i;
            QCOMPARE(kept[i].atMs, 1000 + n);
            QCOMPARE(kept[i].detail, QStringLiteral("原因 %1|含竖线=与等号").arg(n));
        }
        // "other" still has its two events, before and after removing "a"'s history.
        QCOMPARE(local.getHistory(QStringLiteral("other")).size(), 2);
        await(local.removeHistory(QStringLiteral("a")));
        QVERIFY(local.getHistory(QStringLiteral("a")).isEmpty());
        QCOMPARE(local.getHistory(QStringLiteral("other")).size(), 2);
    }

    // Records written before the store kept hosts and SHA-256 are brought to the new layout
    // once, losing nothing: the file still starts without a download.
    void migrationKeepsWhatWasVerified() {
        // Replaces the datasource's verified record with a row in the older three-field form, plus
        // one unreadable row, and removes the schema mark, so the next setCurrentUser migrates.
        Scripts s;
        const test::TemporaryFolderScope temp(s.dir.filePath(QStringLiteral("tmp")));
        const QString id = QStringLiteral("1001");
        const QString path = await(s.repository->downloadScript(id, {}, kUser)).value();
        const VerifiedFile now = *s.local->getVerifiedFile(id);
        const QString prefix = crypto_utils::md5Hash(kUser) + QLatin1Char('_');
        // The old row form: "id=md5|size|modifiedMs", two "|".
        const QString oldRow = id + QStringLiteral("=") + now.md5 + QLatin1Char('|') +
                               QString::number(now.size) + QLatin1Char('|') +
                               QString::number(now.modifiedMs);
        // A row that is not a record must come through the migration unchanged and in place.
        const QString damaged = QStringLiteral("bad=not a record");
        s.prefs->setStringList(prefix + QStringLiteral("verified_scripts"), {oldRow, damaged});
        // Without the schema key, the store counts as unmigrated.
        s.prefs->remove(prefix + QStringLiteral("script_store_schema"));

        // Selecting the same user again reloads the store, which runs the migration.
        await(s.repository->setCurrentUser(kUser));
        const QStringList rows =
            *s.prefs->getStringList(prefix + QStringLiteral("verified_scripts"));
        QCOMPARE(rows.size(), 2);
        // A migrated row has seven fields, so six "|".
        QCOMPARE(rows[0].count(QLatin1Char('|')), 6);
        // The damaged row is kept as it was, at its position.
        QCOMPARE(rows[1], damaged);
        QCOMPARE(*s.prefs->getDouble(prefix + QStringLiteral("script_store_schema")),
                 double(ScriptLocalDatasource::kSchema));
        const VerifiedFile migrated = *s.local->getVerifiedFile(id);
        QCOMPARE(migrated.md5, now.md5);
        QCOMPARE(migrated.size, now.size);
        QCOMPARE(migrated.modifiedMs, now.modifiedMs);
        // Fields the old form lacked come back empty; the check before a start still passes, and
        // the file starts without a new download.
        QVERIFY(migrated.sha256.isEmpty());
        QVERIFY(migrated.host.isEmpty());
        QCOMPARE(await(s.repository->checkScriptFile(id)), ScriptFileState::Ready);
        QVERIFY(await(s.repository->startScript(id)).isSuccess());
        QVERIFY(QFile::exists(path));
        // Once there, it stays as it is (the new fields of the next verification included).
        const QStringList settled =
            *s.prefs->getStringList(prefix + QStringLiteral("verified_scripts"));
        // With the schema already recorded, reloading rewrites nothing: the rows equal those
        // written after the start.
        await(s.repository->setCurrentUser(kUser));
        QCOMPARE(*s.prefs->getStringList(prefix + QStringLiteral("verified_scripts")), settled);
    }

    // A fresh download of the version verified before, from another host or with other digests,
    // asks before it goes on: declined, nothing is recorded or kept and the earlier record stays
    // to compare with; accepted, the new source is what is recorded. A new version asks nothing.
    void changedSourceAsks_data() {
        // change chooses how the download answer is altered; goOn is the confirm callback's
        // answer.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("goOn");
        // kind is ScriptSourceChange::Kind as an int: 0 for a host change, 1 for a digest change,
        // -1 when no question may be asked. digest is the name the question must give.
        QTest::addColumn<int>("kind");  // ScriptSourceChange::Kind, -1: not asked
        QTest::addColumn<QString>("digest");
        QTest::newRow("host, cancelled") << "host" << false << 0 << "";
        QTest::newRow("host, continued") << "host" << true << 0 << "";
        QTest::newRow("MD5 from the service, cancelled") << "md5" << false << 1 << "MD5";
        QTest::newRow("MD5 from the service, continued") << "md5" << true << 1 << "MD5";
        QTest::newRow("SHA-256 of the file, cancelled") << "sha256" << false << 1 << "SHA-256";
        QTest::newRow("SHA-256 of the file, continued") << "sha256" << true << 1 << "SHA-256";
        QTest::newRow("another host, new version") << "version" << true << -1 << "";
        QTest::newRow("same host and file") << "none" << true << -1 << "";
    }
    void changedSourceAsks() {
        QFETCH(QString, change);
        QFETCH(bool, goOn);
        QFETCH(int, kind);
        QFETCH(QString, digest);
        // The first download is recorded as verified and then discarded, which leaves it as the
        // previous verification that the next download is compared with.
        Scripts s;
        const QString id = QStringLiteral("1001");
        QVERIFY(await(s.repository->downloadScript(id, {}, kUser)).isSuccess());
        // Kept to compare the question's "before" value and the records after a declined download.
        const VerifiedFile first = *s.local->getVerifiedFile(id);
        QVERIFY(await(s.repository->discardScriptFile(id)).isSuccess());
        // For the "version" row, the previous record claims another version, so the host change
        // below asks nothing.
        if (change == QLatin1String("version")) {
            VerifiedFile older = first;
            older.version = QStringLiteral("0.0.1");
            await(s.local->savePreviousVerifiedFile(id, older));
        }
        // Another assistant's file under this one's name: other bytes, the same version.
        const auto otherFile = await(s.remote->getDownloadUrl(QStringLiteral("1002")));
        // The same service reached under the host name "localhost": the question's "before" is the
        // base URL's host and its "after" is "localhost".
        const QString localhost = QStringLiteral("http://localhost:%1").arg(s.f.service->port());
        // Alters the live download answer for 1001 and queues it as the next answer.
        scriptDownloadAnswer(s, id, [&](QJsonObject& data) {
            // The path of the current address is kept, so only the host changes in the host and
            // version rows.
            const QString path = QUrl(data[QStringLiteral("download_url")].toString()).path();
            if (change == QLatin1String("host") || change == QLatin1String("version"))
                data[QStringLiteral("download_url")] = QString(localhost + path);
            // Serves 1002's file, size and MD5 under 1001's id and version, so the bytes differ
            // while the version is the same.
            if (change == QLatin1String("md5") || change == QLatin1String("sha256")) {
                data[QStringLiteral("download_url")] = otherFile.downloadUrl;
                data[QStringLiteral("file_size")] = otherFile.fileSize;
                data[QStringLiteral("file_md5")] = *otherFile.fileMd5;
            }
            // No MD5 from the service: only the file's own SHA-256 can tell.
            if (change == QLatin1String("sha256")) data.remove(QStringLiteral("file_md5"));
        });

        QList<ScriptSourceChange> asked;
        // Records each question and answers with goOn.
        const ScriptRepository::ChangeCallback confirm =
            [&asked, goOn](ScriptSourceChange c) -> QCoro::Task<bool> {
            asked << c;
            // The callback must return QCoro::Task<bool>, so an immediately invoked coroutine
            // lambda wraps the plain answer.
            return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(goOn);
        };
        // The two empty arguments leave those parameters at their defaults; the confirm callback
        // goes last.
        const auto result = await(s.repository->downloadScript(id, {}, kUser, {}, {}, confirm));
        if (kind < 0) {
            QVERIFY(asked.isEmpty());
            QVERIFY(result.isSuccess());
            return;
        }
        // Exactly one question is asked per download.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(int(asked[0].kind), kind);
        const auto eventKind =
            kind == 0 ? ScriptEvent::Kind::SourceChanged : ScriptEvent::Kind::DigestChanged;
        const ScriptEvent last = s.repository->getScriptLocalFacts(id).history.last();
        if (kind == 0) {
            QCOMPARE(asked[0].before, QUrl(s.f.service->baseUrl()).host());
            QCOMPARE(asked[0].after, QStringLiteral("localhost"));
            QCOMPARE(asked[0].title(), QStringLiteral("下载来源已变化"));
        } else {
            QCOMPARE(asked[0].digestName, digest);
            QCOMPARE(asked[0].before, digest == QLatin1String("MD5") ? first.md5 : first.sha256);
            QCOMPARE(asked[0].title(), QStringLiteral("文件校验值已变化"));
        }
        // Declined: a ValidationFailure, no path, verified record or downloaded id, no file left
        // in the folder, and a last event of the change's kind whose detail ends with the cancel
        // marker.
        if (!goOn) {
            QCOMPARE(result.failure(), ValidationFailure(QStringLiteral("已取消启动")));
            QCOMPARE(s.repository->getScriptLocalPath(id), std::nullopt);
            QCOMPARE(s.local->getVerifiedFile(id), std::nullopt);
            // The previous verification survives a declined download, so a later attempt is
            // compared with the same record.
            QCOMPARE(s.local->getPreviousVerifiedFile(id), first);
            QVERIFY(!s.local->getDownloadedScriptIds().contains(id));
            QVERIFY2(QDir(s.userFolder()).entryList(QDir::Files).isEmpty(),
                     qPrintable(QDir(s.userFolder()).entryList(QDir::Files).join(u',')));
            QCOMPARE(last.kind, eventKind);
            QVERIFY(last.detail.endsWith(QStringLiteral("；已取消")));
            return;
        }
        // Accepted: the new file's SHA-256 is recorded, and the previous record is cleared.
        QVERIFY(result.isSuccess());
        const VerifiedFile now = *s.local->getVerifiedFile(id);
        const QByteArray bytes = readAll(result.value());
        QCOMPARE(now.sha256, hexDigest(bytes, QCryptographicHash::Sha256));
        // The host changes only in the host rows; in the digest rows the host is as before.
        QCOMPARE(now.host, kind == 0 ? QStringLiteral("localhost") : first.host);
        QCOMPARE(s.local->getPreviousVerifiedFile(id), std::nullopt);
        const QList<ScriptEvent> history = s.repository->getScriptLocalFacts(id).history;
        // The change event is third from last, with its continue marker; it is followed by two
        // more events, the last of them Verified.
        QCOMPARE(history[history.size() - 3].kind, eventKind);
        QVERIFY(history[history.size() - 3].detail.endsWith(QStringLiteral("；已继续")));
        QCOMPARE(last.kind, ScriptEvent::Kind::Verified);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. Its event loop drives the network
// replies, the child processes and the QTRY polling.
QTEST_GUILESS_MAIN(TestScriptRepository)
#include "tst_script_repository.moc"
