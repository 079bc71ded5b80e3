// The central flow end to end against the local service: sign in, add from the catalog, open
// "我的辅助", press the card: download, verify, launch; the floating card and the tray follow
// the run; pause, resume, stop; a second start while one runs; delete with the confirmation.

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "controls/action_button.h"
#include "controls/app_text_field.h"
#include "controls/card_grid_view.h"
#include "controls/toast_helper.h"
#include "dialogs/delete_confirm_dialog.h"
#include "pages/login_page.h"
#include "pages/my_assist_card.h"
#include "pages/my_script_page.h"
#include "pages/script_grid_model.h"
#include "pages/script_list_page.h"
#include "pages/tool_card.h"
#include "qt_process_runner.h"
#include "repositories/script_repository_impl.h"
#include "routes/my_app.h"
#include "scripts/my_script.h"
#include "scripts/script_running.h"
#include "services/assistant_api_service.h"
#include "shell/navigator.h"
#include "shell/running_assist_overlay.h"
#include "shell/sidebar.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {

// The signed-in window at 1000 × 700 on "我的辅助".
struct LibraryWindow {
    explicit LibraryWindow(test::ClientFixture& c) : app(c.root()) {
        app.resize(1000, 700);
        app.show();
        app.navigator()->replace(QStringLiteral("/my-scripts"));
        library = qobject_cast<MyScriptPage*>(app.navigator()->currentWidget());
    }
    MyApp& app;
    MyScriptPage* library = nullptr;
};
}  // namespace

class TestLibraryFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    void addRunPauseStopDelete() {
        test::ClientFixture c;
        // The tray hears of every change of the run, as start-up wires it.
        auto tray = std::make_shared<test::FakeTrayIcon>();
        c.f.registerAccount(QStringLiteral("player01"), QStringLiteral("Secret 123"));
        MyApp& app = c.root(tray);
        app.resize(1000, 700);
        app.show();
        QVERIFY(test::signInOnTheLoginPage(app, QStringLiteral("player01"),
                                           QStringLiteral("Secret 123")));

        // Two assistants from the catalog into the library.
        auto* catalog = qobject_cast<ScriptListPage*>(app.navigator()->currentWidget());
        QTRY_COMPARE(catalog->shownView(), ScriptListPage::View::Grid);
        QStringList names;
        for (int row : {0, 1}) {
            auto* card = static_cast<ToolCard*>(catalog->grid()->cardFor(row));
            names << card->assistant().name;
            QTest::mouseClick(card->actions()->button(), Qt::LeftButton);
            QTRY_COMPARE(card->actions()->button()->text(), QStringLiteral("查看我的辅助"));
        }

        // "我的辅助": both there, not on this machine yet.
        QTest::mouseClick(catalog->sidebar()->item(1), Qt::LeftButton);
        QTRY_COMPARE(app.navigator()->currentRouteName(), QStringLiteral("/my-scripts"));
        auto* library = qobject_cast<MyScriptPage*>(app.navigator()->currentWidget());
        QTRY_COMPARE(library->model()->rowCount(), 2);
        MyAssistCard* first = library->cardFor(library->model()->script(0).id);
        QCOMPARE(first->state(), MyAssistCard::State::needsDownload);

        // Pressed: downloaded, verified, launched; the card, the floating card and the tray say so.
        test::ToastWatch toasts;
        QTest::mouseClick(first->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY(library->overlay()->isVisible());
        const QString name = first->assistant().name;
        QCOMPARE(library->overlay()->nameShown(), name);
        QCOMPARE(c.processes->started.size(), 1);
        // What the client handed to the system, run here: the demo assistant writes its line.
        {
            QTemporaryDir logs;
            QProcess launched;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            test::setTemporaryFolder(env, logs.path());
            launched.setProcessEnvironment(env);
            launched.start(c.processes->started.first().first, c.processes->started.first().second);
            QVERIFY(launched.waitForFinished(test::kClientWaitMs));
            QFile log(logs.filePath(QStringLiteral("tarnwick-demo-assistants.log")));
            QTRY_VERIFY(log.exists());
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(QString::fromUtf8(log.readAll())
                        .contains(QStringLiteral("started ") + first->assistant().id));
        }
        QTRY_COMPARE(toasts.last(), QStringLiteral("正在启动 ") + name + QStringLiteral("..."));
        QTRY_VERIFY(tray->toolTip.startsWith(name + QStringLiteral(" - 运行中 ")));
        QTRY_COMPARE(first->state(), MyAssistCard::State::ready);
        const auto running = c.container.read(scriptRunningProvider);
        // The clock runs (its own one-second timer may tick too on a busy machine).
        running->_onTick();
        QVERIFY(library->overlay()->durationText() != QStringLiteral("00:00:00"));
        QTRY_COMPARE(tray->toolTip,
                     name + QStringLiteral(" - 运行中 ") + library->overlay()->durationText());

        // Pause and resume from the floating card; the tray follows.
        QTest::mouseClick(library->overlay()->pauseButton(), Qt::LeftButton);
        QTRY_VERIFY(tray->toolTip.contains(QStringLiteral("已暂停")));
        QTest::mouseClick(library->overlay()->pauseButton(), Qt::LeftButton);
        QTRY_VERIFY(tray->toolTip.contains(QStringLiteral("运行中")));

        // A second start while the first runs: launched all the same, and said so.
        MyAssistCard* second = library->cardFor(library->model()->script(1).id);
        toasts.restart();
        QTest::mouseClick(second->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("已有辅助在运行中"));
        QCOMPARE(library->overlay()->nameShown(), name);  // still the first
        QCOMPARE(c.processes->started.size(), 2);

        // Stop: gone from the page and the tray.
        QTest::mouseClick(library->overlay()->stopButton(), Qt::LeftButton);
        QVERIFY(!library->overlay()->isVisible());
        QTRY_VERIFY(!tray->toolTip.contains(name));

        // Delete with the confirmation: the library and the disk lose it.
        first = library->cardFor(library->model()->script(0).id);
        QTRY_COMPARE(first->state(), MyAssistCard::State::ready);
        const auto path = c.graph.scriptRepository->getScriptLocalPath(first->assistant().id);
        QVERIFY(path && QFileInfo::exists(*path));
        QTest::mouseClick(first->deleteButton(), Qt::LeftButton);
        DeleteConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = app.findChild<DeleteConfirmDialog*>()));
        toasts.restart();
        QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("已删除 ") + name);
        QCOMPARE(library->model()->rowCount(), 1);
        QVERIFY(!QFileInfo::exists(*path));
    }

    // A damaged file from the service: "下载失败：…", "重新下载" again, and no file.
    void damagedDownloads_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong size") << "size";
        QTest::newRow("wrong MD5") << "md5";
        QTest::newRow("cut connection, then gone") << "cut";
    }
    void damagedDownloads() {
        QFETCH(QString, fault);
        test::ClientFixture c;
        QVERIFY(c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123")));
        const QString id = QStringLiteral("1001");
        const QString userId = c.container.read(authProvider)->state().user->id;
        QVERIFY(test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess());
        const auto where = test::await(c.graph.assistantApiService->getDownloadUrl(id));
        QVERIFY(where.isSuccess());
        const qint64 size = where.value().fileSize;
        devservice::ScriptedAnswer broken;
        broken.status = 200;
        broken.contentType = "application/octet-stream";
        broken.body = QByteArray(fault == QLatin1String("size") ? size / 2 : size, 'x');
        if (fault == QLatin1String("cut")) broken.dropAfterBytes = size / 3;
        const QString path = QUrl(where.value().downloadUrl).path();
        // The probe for the file's name goes first, then the download itself.
        c.f.service->script(QStringLiteral("GET"), path, broken);
        // A cut is tried again: here the file is gone by then, which ends the download.
        c.f.service->script(
            QStringLiteral("GET"), path,
            fault == QLatin1String("cut") ? test::answer(404, "not found") : broken);

        LibraryWindow window(c);
        MyScriptPage* library = window.library;
        QTRY_COMPARE(library->model()->rowCount(), 1);
        MyAssistCard* card = library->cardFor(id);
        test::ToastWatch toasts;
        QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY2(toasts.last().startsWith(QStringLiteral("下载失败：")),
                     qPrintable(toasts.last()));
        QCOMPARE(c.processes->started.size(), 0);
        QTRY_COMPARE(card->state(), MyAssistCard::State::needsDownload);
        QCOMPARE(card->downloadButton()->text(), QStringLiteral("重新下载"));
        const QString folder = c.dir.filePath(QStringLiteral("scripts"));
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!files.hasNext(), qPrintable(files.hasNext() ? files.next() : QString()));
    }

    // A file removed after it was verified (as a scanner's quarantine does): the card names it
    // and offers "重新下载", nothing starts or shows as running; "重新下载" from the keyboard
    // fetches it afresh and starts it.
    void fileRemovedAfterVerification() {
        test::ClientFixture c;
        auto tray = std::make_shared<test::FakeTrayIcon>();
        QVERIFY(c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123")));
        const QString id = QStringLiteral("1001");
        const QString userId = c.container.read(authProvider)->state().user->id;
        QVERIFY(test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess());
        const auto path = test::await(
            c.graph.scriptRepository->downloadScript(id, {}, QStringLiteral("player01")));
        QVERIFY(path.isSuccess());
        QVERIFY(QFile::remove(path.value()));

        c.root(tray);
        LibraryWindow window(c);
        MyScriptPage* library = window.library;
        QTRY_COMPARE(library->model()->rowCount(), 1);
        MyAssistCard* card = library->cardFor(id);
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        test::ToastWatch toasts;
        QTest::mouseClick(card->startButton(), Qt::LeftButton);
        const QString words = QStringLiteral("辅助文件已被移除或修改，可能被安全软件隔离");
        QTRY_COMPARE(toasts.last(), words);
        QTRY_COMPARE(card->state(), MyAssistCard::State::fileProblem);
        QCOMPARE(card->notice(), words);
        QCOMPARE(card->downloadButton()->text(), QStringLiteral("重新下载"));
        QCOMPARE(card->downloadButton()->accessibleName().isEmpty()
                     ? card->downloadButton()->text()
                     : card->downloadButton()->accessibleName(),
                 QStringLiteral("重新下载"));
        QVERIFY(c.processes->started.isEmpty());
        QVERIFY(!library->overlay()->isVisible());
        QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
        QVERIFY(!tray->toolTip.contains(card->assistant().name));

        // The keyboard alone: the focused card's Enter is its "重新下载".
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(library->overlay()->isVisible());
        QCOMPARE(c.processes->started.size(), 1);
        QVERIFY(QFile::exists(path.value()));
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        QVERIFY(!c.container.read(myScriptProvider)->state().fileProblems.contains(id));
    }

    // Another process holds the file without sharing when the start wants it (a scanner
    // checking it): the start waits; held throughout, it ends with words and nothing runs;
    // let go meanwhile, the assistant starts.
    void fileHeldWithoutSharing_data() {
        QTest::addColumn<bool>("letGo");
        QTest::newRow("held throughout") << false;
        QTest::newRow("let go meanwhile") << true;
    }
    void fileHeldWithoutSharing() {
#ifndef Q_OS_WIN
        QSKIP("Only Windows has share modes that keep other processes out of a file");
#else
        QFETCH(bool, letGo);
        test::ClientFixture c;
        // Held throughout, the wait lasts long enough to be seen on the card.
        c.graph.scriptRepository->setLockedFileWaits(letGo ? QList<int>{200, 300, 400}
                                                           : QList<int>{1000, 1000, 1000});
        QVERIFY(c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123")));
        const QString id = QStringLiteral("1001");
        const QString userId = c.container.read(authProvider)->state().user->id;
        QVERIFY(test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess());
        const auto path = test::await(
            c.graph.scriptRepository->downloadScript(id, {}, QStringLiteral("player01")));
        QVERIFY(path.isSuccess());
        const QString native = QDir::toNativeSeparators(path.value());
        HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);

        LibraryWindow window(c);
        MyScriptPage* library = window.library;
        QTRY_COMPARE(library->model()->rowCount(), 1);
        MyAssistCard* card = library->cardFor(id);
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        // What the library says of the start while it waits, at each of its changes; let go
        // meanwhile, the file is released once the start says that it waits.
        const auto mine = c.container.read(myScriptProvider);
        QStringList said;
        connect(mine.get(), &MyScript::stateChanged, this, [&said, &held, letGo, mine, id] {
            const QString now = mine->state().startNotices.value(id);
            if (said.value(said.size() - 1) != now) said << now;
            if (letGo && !now.isEmpty() && held != INVALID_HANDLE_VALUE) {
                CloseHandle(held);
                held = INVALID_HANDLE_VALUE;
            }
        });
        test::ToastWatch toasts;
        QTest::mouseClick(card->startButton(), Qt::LeftButton);
        if (letGo) {
            QTRY_VERIFY(library->overlay()->isVisible());
            QCOMPARE(c.processes->started.size(), 1);
        } else {
            // Held throughout: the card names the wait while it lasts.
            QTRY_COMPARE(card->notice(), QStringLiteral("正在等待安全软件检查…"));
            QTRY_COMPARE(
                toasts.last(),
                QStringLiteral("辅助文件正被其他程序占用（可能是安全软件正在检查），请稍后再试"));
            QVERIFY(c.processes->started.isEmpty());
            QVERIFY(!library->overlay()->isVisible());
            QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
            // Not the file's fault: it stays, and the card still offers "运行".
            QCOMPARE(card->state(), MyAssistCard::State::ready);
            CloseHandle(held);
        }
        // The wait was named, and the words went with it.
        QCOMPARE(said, (QStringList{QStringLiteral("正在等待安全软件检查…"), QString()}));
        QTRY_COMPARE(card->notice(), QString());
#endif
    }

    // Windows refuses the start (the administrator prompt declined, an antivirus, a policy):
    // PowerShell ends with the system's code, the toast says why in words, nothing runs and
    // the launch batch file is gone.
    void refusedStarts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("toast");
        QTest::newRow("prompt declined") << 1223 << QStringLiteral("未获得管理员授权，辅助未启动");
        QTest::newRow("antivirus") << 225 << QStringLiteral("辅助启动失败: 文件被安全软件拦截");
        QTest::newRow("removed as a virus")
            << 226 << QStringLiteral("辅助启动失败: 文件被安全软件拦截");
        QTest::newRow("policy") << 1260 << QStringLiteral("辅助启动失败: 被系统策略阻止");
    }
    void refusedStarts() {
#ifndef Q_OS_WIN
        QSKIP("Only Windows starts assistants through PowerShell and its administrator prompt");
#else
        QFETCH(int, code);
        QFETCH(QString, toast);
        test::ClientFixture c;
        c.processes->forwardTo = std::make_shared<QtProcessRunner>();
        QTemporaryDir logs;
        const test::TemporaryFolderScope temp(logs.path());
        qputenv("TARNWICK_POWERSHELL_ANSWER", QByteArray::number(code));
        QVERIFY(c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123")));
        const QString id = QStringLiteral("1001");
        const QString userId = c.container.read(authProvider)->state().user->id;
        QVERIFY(test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess());

        LibraryWindow window(c);
        MyScriptPage* library = window.library;
        QTRY_COMPARE(library->model()->rowCount(), 1);
        MyAssistCard* card = library->cardFor(id);
        test::ToastWatch toasts;
        QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), toast);
        qunsetenv("TARNWICK_POWERSHELL_ANSWER");
        QCOMPARE(c.processes->started.size(), 1);
        QVERIFY(!library->overlay()->isVisible());
        QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
        // A file the security software refused is fetched afresh ("重新下载"), never offered to
        // run as it is; other refusals leave the card ready.
        if (code == 225 || code == 226) {
            QTRY_COMPARE(card->state(), MyAssistCard::State::fileProblem);
            QCOMPARE(card->notice(), toast);
            QCOMPARE(card->downloadButton()->text(), QStringLiteral("重新下载"));
        } else {
            QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        }
        QCOMPARE(
            QDir(c.dir.path()).entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files).size(),
            0);
        QVERIFY(!QFile::exists(logs.filePath(QStringLiteral("tarnwick-demo-assistants.log"))));
#endif
    }

    // The user signs out while the administrator prompt is open, then the prompt is accepted:
    // nothing is marked running, no floating card, nothing in the tray, and nothing starts
    // (the batch file went with the session).
    void sessionEndsDuringThePrompt() {
#ifndef Q_OS_WIN
        QSKIP("Only Windows waits for an administrator prompt before the assistant starts");
#else
        test::ClientFixture c;
        auto tray = std::make_shared<test::FakeTrayIcon>();
        c.processes->forwardTo = std::make_shared<QtProcessRunner>();
        QTemporaryDir logs;
        const test::TemporaryFolderScope temp(logs.path());
        const QString answered = logs.filePath(QStringLiteral("prompt-answered"));
        qputenv("TARNWICK_POWERSHELL_PROMPT", QDir::toNativeSeparators(answered).toUtf8());
        QVERIFY(c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123")));
        const QString id = QStringLiteral("1001");
        const QString userId = c.container.read(authProvider)->state().user->id;
        QVERIFY(test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess());

        c.root(tray);
        LibraryWindow window(c);
        QTRY_COMPARE(window.library->model()->rowCount(), 1);
        MyAssistCard* card = window.library->cardFor(id);
        const QString name = card->assistant().name;
        QTest::mouseClick(card->downloadButton(), Qt::LeftButton);
        // PowerShell runs and the prompt is open: the batch file waits in the temporary folder.
        QTRY_COMPARE(c.processes->started.size(), 1);
        QTRY_COMPARE(
            QDir(c.dir.path()).entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files).size(),
            1);
        const auto mine = c.container.read(myScriptProvider);
        QVERIFY(mine->isStarting());

        test::await(c.container.read(authProvider)->logout());
        {
            QFile yes(answered);
            QVERIFY(yes.open(QIODevice::WriteOnly));
        }
        QTRY_VERIFY(!mine->isStarting());
        qunsetenv("TARNWICK_POWERSHELL_PROMPT");

        QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
        for (const auto* overlay : c.root().findChildren<RunningAssistOverlay*>())
            QVERIFY(!overlay->isVisible());
        QVERIFY2(!tray->toolTip.contains(name), qPrintable(tray->toolTip));
        QCOMPARE(
            QDir(c.dir.path()).entryList({QStringLiteral("tarnwick_launch_*")}, QDir::Files).size(),
            0);
        QVERIFY(!QFile::exists(logs.filePath(QStringLiteral("tarnwick-demo-assistants.log"))));
#endif
    }
};

QTEST_MAIN(TestLibraryFlow)
#include "tst_library_flow.moc"
