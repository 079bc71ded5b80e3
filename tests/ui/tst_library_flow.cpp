// The central flow end to end against the local service: sign in, add from the catalog, open
// "我的辅助", press the card: download, verify, launch; the floating card and the tray follow
// the run; pause, resume, stop; a second start while one runs; delete with the confirmation.

#include <QAccessible>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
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
#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/action_button.h"
#include "controls/app_text_field.h"
#include "controls/card_grid_view.h"
#include "controls/toast_helper.h"
#include "date_formatter.h"
#include "details_parts.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/script_details_dialog.h"
#include "pages/cards/script_grid_model.h"
#include "pages/cards/tool_card_context_menu.h"
#include "pages/catalog/script_list_page.h"
#include "pages/catalog/tool_card.h"
#include "pages/library/my_assist_card.h"
#include "pages/library/my_script_page.h"
#include "pages/sign_in/login_page.h"
#include "qt_process_runner.h"
#include "repositories/script_repository_impl.h"
#include "root/my_app.h"
#include "scripts/my_script.h"
#include "scripts/script_running.h"
#include "services/assistant_api_service.h"
#include "shell/navigator.h"
#include "shell/running_assist_overlay.h"
#include "shell/sidebar.h"
#include "shell_parts.h"
#include "theme/app_theme.h"
#include "ui_find.h"

using namespace tarnwick;

namespace {

// The signed-in window at 1000 × 700 on "我的辅助".
struct LibraryWindow {
    explicit LibraryWindow(test::ClientFixture& c) : app(c.root()) {
        app.resize(1000, 700);
        app.show();
        test::shell::navigatorOf(app)->replace(QStringLiteral("/my-scripts"));
        library = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
    }
    MyApp& app;
    MyScriptPage* library = nullptr;
};

QString hexDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the card's menu from the keyboard (Shift+F10) and chooses "详细信息" with Return: the
// dialog, once the service's answer is in.
ScriptDetailsDialog* openDetails(QWidget* card, QWidget* window) {
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
    ToolCardContextMenu* menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = ToolCardContextMenu::current()) != nullptr; },
                         test::kClientWaitMs))
        return nullptr;
    QPushButton* entry = nullptr;
    for (QPushButton* e : test::entriesOf(menu))
        if (e->text() == QStringLiteral("详细信息")) entry = e;
    if (!entry) return nullptr;
    entry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(menu, Qt::Key_Return);
    ScriptDetailsDialog* dialog = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                dialog = window->findChild<ScriptDetailsDialog*>();
                return dialog && dialog->isOpen() &&
                       test::details::factValue(dialog, QStringLiteral("作者")) !=
                           QStringLiteral("正在获取…");
            },
            test::kClientWaitMs))
        return nullptr;
    return dialog;
}

// The service's download answer for `id` as it is now, changed by `change`, scripted as the
// route's next answer.
void scriptDownloadAnswer(test::ClientFixture& c, const QString& id,
                          const std::function<void(QJsonObject&)>& change) {
    const QString route = QStringLiteral("/api/v1/assistants/") + id + QStringLiteral("/download");
    QJsonObject answer = test::await(c.f.api->http().get(route)).data().toObject();
    QJsonObject data = answer[QStringLiteral("data")].toObject();
    change(data);
    answer[QStringLiteral("data")] = data;
    c.f.service->script(QStringLiteral("GET"), route,
                        test::answer(200, QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}
// player01 signed in with `id` in the library, downloaded and verified, and the file then removed
// (as a scanner's quarantine does): where it lay, none when a step failed.
std::optional<QString> signedInWithTheFileRemoved(test::ClientFixture& c, const QString& id) {
    if (!c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123"))) return std::nullopt;
    const QString userId = c.container.read(authProvider)->state().user->id;
    if (!test::await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess())
        return std::nullopt;
    const auto path =
        test::await(c.graph.scriptRepository->downloadScript(id, {}, QStringLiteral("player01")));
    if (!path.isSuccess() || !QFile::remove(path.value())) return std::nullopt;
    return path.value();
}

// The details dialog's history as shown, oldest first.
QStringList historyLines(const ScriptDetailsDialog* dialog) {
    QStringList lines;
    const auto* history = test::find<QListWidget>(dialog, QStringLiteral("detailsHistory"));
    for (int i = 0; i < history->count(); ++i) lines << history->item(i)->text();
    return lines;
}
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
        auto* catalog =
            qobject_cast<ScriptListPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTRY_COMPARE(test::shownViewOf(catalog), ScriptListPage::View::Grid);
        QStringList names;
        for (int row : {0, 1}) {
            auto* card = static_cast<ToolCard*>(test::gridOf(catalog)->cardFor(row));
            names << card->assistant().name;
            QTest::mouseClick(test::cardButtonOf(card), Qt::LeftButton);
            QTRY_COMPARE(test::cardButtonOf(card)->text(), QStringLiteral("查看我的辅助"));
        }

        // "我的辅助": both there, not on this machine yet.
        QTest::mouseClick(test::shell::sidebarOf(catalog)->item(1), Qt::LeftButton);
        QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(),
                     QStringLiteral("/my-scripts"));
        auto* library = qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 2);
        MyAssistCard* first = test::libraryCardOf(library, test::modelOf(library)->script(0).id);
        QCOMPARE(first->state(), MyAssistCard::State::needsDownload);

        // Pressed: downloaded, verified, launched; the card, the floating card and the tray say so.
        test::ToastWatch toasts;
        QTest::mouseClick(test::downloadButtonOf(first), Qt::LeftButton);
        QTRY_VERIFY(test::shell::overlayOf(library)->isVisible());
        const QString name = first->assistant().name;
        QCOMPARE(test::shell::overlayNameShown(test::shell::overlayOf(library)), name);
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
        QVERIFY(test::shell::overlayValue(test::shell::overlayOf(library),
                                          QStringLiteral("运行时长")) !=
                QStringLiteral("00:00:00"));
        QTRY_COMPARE(tray->toolTip, name + QStringLiteral(" - 运行中 ") +
                                        test::shell::overlayValue(test::shell::overlayOf(library),
                                                                  QStringLiteral("运行时长")));

        // Pause and resume from the floating card; the tray follows.
        QTest::mouseClick(test::find<QPushButton>(test::shell::overlayOf(library),
                                                  QStringLiteral("overlayPause")),
                          Qt::LeftButton);
        QTRY_VERIFY(tray->toolTip.contains(QStringLiteral("已暂停")));
        QTest::mouseClick(test::find<QPushButton>(test::shell::overlayOf(library),
                                                  QStringLiteral("overlayPause")),
                          Qt::LeftButton);
        QTRY_VERIFY(tray->toolTip.contains(QStringLiteral("运行中")));

        // A second start while the first runs: launched all the same, and said so.
        MyAssistCard* second = test::libraryCardOf(library, test::modelOf(library)->script(1).id);
        toasts.restart();
        QTest::mouseClick(test::downloadButtonOf(second), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("已有辅助在运行中"));
        QCOMPARE(test::shell::overlayNameShown(test::shell::overlayOf(library)),
                 name);  // still the first
        QCOMPARE(c.processes->started.size(), 2);

        // Stop: gone from the page and the tray.
        QTest::mouseClick(
            test::find<QPushButton>(test::shell::overlayOf(library), QStringLiteral("停止")),
            Qt::LeftButton);
        QVERIFY(!test::shell::overlayOf(library)->isVisible());
        QTRY_VERIFY(!tray->toolTip.contains(name));

        // Delete with the confirmation: the library and the disk lose it.
        first = test::libraryCardOf(library, test::modelOf(library)->script(0).id);
        QTRY_COMPARE(first->state(), MyAssistCard::State::ready);
        const auto path = c.graph.scriptRepository->getScriptLocalPath(first->assistant().id);
        QVERIFY(path && QFileInfo::exists(*path));
        QTest::mouseClick(test::deleteButtonOf(first), Qt::LeftButton);
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = app.findChild<ConfirmDialog*>()));
        toasts.restart();
        QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("删除")), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("已删除 ") + name);
        QCOMPARE(test::modelOf(library)->rowCount(), 1);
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
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 1);
        MyAssistCard* card = test::libraryCardOf(library, id);
        test::ToastWatch toasts;
        QTest::mouseClick(test::downloadButtonOf(card), Qt::LeftButton);
        QTRY_VERIFY2(toasts.last().startsWith(QStringLiteral("下载失败：")),
                     qPrintable(toasts.last()));
        QCOMPARE(c.processes->started.size(), 0);
        QTRY_COMPARE(card->state(), MyAssistCard::State::needsDownload);
        QCOMPARE(test::downloadButtonOf(card)->text(), QStringLiteral("重新下载"));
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
        const QString id = QStringLiteral("1001");
        const std::optional<QString> path = signedInWithTheFileRemoved(c, id);
        QVERIFY(path);

        c.root(tray);
        LibraryWindow window(c);
        MyScriptPage* library = window.library;
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 1);
        MyAssistCard* card = test::libraryCardOf(library, id);
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        test::ToastWatch toasts;
        QTest::mouseClick(test::startButtonOf(card), Qt::LeftButton);
        const QString words = QStringLiteral("辅助文件已被移除或修改，可能被安全软件隔离");
        QTRY_COMPARE(toasts.last(), words);
        QTRY_COMPARE(card->state(), MyAssistCard::State::fileProblem);
        QCOMPARE(test::noticeOf(card), words);
        QCOMPARE(test::downloadButtonOf(card)->text(), QStringLiteral("重新下载"));
        QCOMPARE(test::downloadButtonOf(card)->accessibleName().isEmpty()
                     ? test::downloadButtonOf(card)->text()
                     : test::downloadButtonOf(card)->accessibleName(),
                 QStringLiteral("重新下载"));
        QVERIFY(c.processes->started.isEmpty());
        QVERIFY(!test::shell::overlayOf(library)->isVisible());
        QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
        QVERIFY(!tray->toolTip.contains(card->assistant().name));

        // The keyboard alone: the focused card's Enter is its "重新下载".
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(test::shell::overlayOf(library)->isVisible());
        QCOMPARE(c.processes->started.size(), 1);
        QVERIFY(QFile::exists(*path));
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
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 1);
        MyAssistCard* card = test::libraryCardOf(library, id);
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
        QTest::mouseClick(test::startButtonOf(card), Qt::LeftButton);
        if (letGo) {
            QTRY_VERIFY(test::shell::overlayOf(library)->isVisible());
            QCOMPARE(c.processes->started.size(), 1);
        } else {
            // Held throughout: the card names the wait while it lasts.
            QTRY_COMPARE(test::noticeOf(card), QStringLiteral("正在等待安全软件检查…"));
            QTRY_COMPARE(
                toasts.last(),
                QStringLiteral("辅助文件正被其他程序占用（可能是安全软件正在检查），请稍后再试"));
            QVERIFY(c.processes->started.isEmpty());
            QVERIFY(!test::shell::overlayOf(library)->isVisible());
            QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
            // Not the file's fault: it stays, and the card still offers "运行".
            QCOMPARE(card->state(), MyAssistCard::State::ready);
            CloseHandle(held);
        }
        // The wait was named, and the words went with it.
        QCOMPARE(said, (QStringList{QStringLiteral("正在等待安全软件检查…"), QString()}));
        QTRY_COMPARE(test::noticeOf(card), QString());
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
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 1);
        MyAssistCard* card = test::libraryCardOf(library, id);
        test::ToastWatch toasts;
        QTest::mouseClick(test::downloadButtonOf(card), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), toast);
        qunsetenv("TARNWICK_POWERSHELL_ANSWER");
        QCOMPARE(c.processes->started.size(), 1);
        QVERIFY(!test::shell::overlayOf(library)->isVisible());
        QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
        // A file the security software refused is fetched afresh ("重新下载"), never offered to
        // run as it is; other refusals leave the card ready.
        if (code == 225 || code == 226) {
            QTRY_COMPARE(card->state(), MyAssistCard::State::fileProblem);
            QCOMPARE(test::noticeOf(card), toast);
            QCOMPARE(test::downloadButtonOf(card)->text(), QStringLiteral("重新下载"));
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
        QTRY_COMPARE(test::modelOf(window.library)->rowCount(), 1);
        MyAssistCard* card = test::libraryCardOf(window.library, id);
        const QString name = card->assistant().name;
        QTest::mouseClick(test::downloadButtonOf(card), Qt::LeftButton);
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

    // "详细信息" from the card's menu after a real download and start: what the service says of
    // the assistant, the served file's size and digests, the host, the path, the history in
    // order; "打开所在文件夹" hands the path to the system's file manager. An assistant never
    // downloaded here says so in words. The catalog card's menu offers it for an assistant in
    // the library only.
    void detailsOfAnAssistant() {
        test::ClientFixture c;
        QVERIFY(c.signIn(QStringLiteral("player01"), QStringLiteral("Secret 123")));
        const QString id = QStringLiteral("1001");
        const QString userId = c.container.read(authProvider)->state().user->id;
        for (const char* add : {"1001", "1002"})
            QVERIFY(test::await(
                        c.graph.scriptRepository->addToMyScripts(userId, QString::fromLatin1(add)))
                        .isSuccess());
        const auto served = test::await(c.graph.assistantApiService->getDownloadUrl(id));
        const auto info = test::await(c.graph.scriptRepository->getScriptInfo(id));
        QVERIFY(served.isSuccess() && info.isSuccess());

        LibraryWindow window(c);
        window.app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.app));
        MyScriptPage* library = window.library;
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 2);
        MyAssistCard* card = test::libraryCardOf(library, id);
        QTest::mouseClick(test::downloadButtonOf(card), Qt::LeftButton);
        QTRY_VERIFY(test::shell::overlayOf(library)->isVisible());
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        const QString path = *c.graph.scriptRepository->getScriptLocalPath(id);
        const QByteArray bytes = fileBytes(path);
        QCOMPARE(bytes.size(), served.value().fileSize);

        ScriptDetailsDialog* dialog = openDetails(card, &window.app);
        QVERIFY(dialog);
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("详细信息"));
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("名称"), info.value().name},
            {QStringLiteral("作者"), info.value().creatorName},
            {QStringLiteral("版本"), *info.value().version},
            {QStringLiteral("大小"), QStringLiteral("%1（%2 字节）")
                                         .arg(DateFormatter::formatFileSize(bytes.size()))
                                         .arg(bytes.size())},
            {QStringLiteral("MD5"), hexDigest(bytes, QCryptographicHash::Md5)},
            {QStringLiteral("SHA-256"), hexDigest(bytes, QCryptographicHash::Sha256)},
            {QStringLiteral("下载来源"), QUrl(c.f.service->baseUrl()).host()},
            {QStringLiteral("文件位置"), QDir::toNativeSeparators(path)},
        };
        for (const auto& [name, value] : expected)
            QCOMPARE(test::details::factValue(dialog, name), value);
        QCOMPARE(test::details::factValue(dialog, QStringLiteral("MD5")),
                 served.value().fileMd5->toLower());
        const QDateTime verifiedAt =
            QDateTime::fromString(test::details::factValue(dialog, QStringLiteral("校验时间")),
                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(verifiedAt.isValid());
        QVERIFY(qAbs(verifiedAt.secsTo(QDateTime::currentDateTime())) < 600);
        // Each value is read out under its name, with its text.
        for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("diagnosticsValue"))) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
            QVERIFY(a);
            QCOMPARE(test::details::factValue(dialog, a->text(QAccessible::Name)), label->text());
            QCOMPARE(a->text(QAccessible::Description), label->text());
        }
        const QStringList history = historyLines(dialog);
        QCOMPARE(history.size(), 3);
        QVERIFY2(history[0].contains(QStringLiteral("下载完成")), qPrintable(history[0]));
        QVERIFY2(history[1].contains(QStringLiteral("校验通过")), qPrintable(history[1]));
        QVERIFY2(history[2].contains(QStringLiteral("已启动")), qPrintable(history[2]));
        QVERIFY(QDateTime::fromString(history[0].left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());

        // "打开所在文件夹", reached with Tab and pressed with Space.
        QPushButton* reveal = test::find<QPushButton>(dialog, QStringLiteral("revealFile"));
        QCOMPARE(reveal->accessibleName().isEmpty() ? reveal->text() : reveal->accessibleName(),
                 QStringLiteral("打开所在文件夹"));
        window.app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.app));
        dialog->focusFirstControl();
        QVERIFY(window.app.focusWidget());
        for (int i = 0; i < 12 && window.app.focusWidget() != reveal; ++i)
            QTest::keyClick(window.app.focusWidget(), Qt::Key_Tab);
        QCOMPARE(window.app.focusWidget(), reveal);
        QTest::keyClick(reveal, Qt::Key_Space);
        QCOMPARE(c.fileRevealer->revealed, QStringList{path});
        QTest::keyClick(test::find<QPushButton>(dialog, QStringLiteral("closeDetails")),
                        Qt::Key_Escape);
        QTRY_VERIFY(!window.app.findChild<ScriptDetailsDialog*>());

        // Never downloaded here: words instead of blanks, nothing to open.
        dialog = openDetails(test::libraryCardOf(library, QStringLiteral("1002")), &window.app);
        QVERIFY(dialog);
        for (const char* name : {"大小", "MD5", "SHA-256", "校验时间", "下载来源", "文件位置"})
            QCOMPARE(test::details::factValue(dialog, QString::fromUtf8(name)),
                     QStringLiteral("尚未下载"));
        QVERIFY(!test::details::factValue(dialog, QStringLiteral("作者")).isEmpty());
        QVERIFY(!test::find<QPushButton>(dialog, QStringLiteral("revealFile"))->isEnabled());
        QCOMPARE(historyLines(dialog), QStringList{QStringLiteral("本机暂无记录")});
        dialog->reject();
        QTRY_VERIFY(!window.app.findChild<ScriptDetailsDialog*>());

        // The catalog card's menu: "详细信息" for an assistant in the library only.
        test::shell::navigatorOf(window.app)->replace(QStringLiteral("/scripts"));
        auto* catalog =
            qobject_cast<ScriptListPage*>(test::shell::navigatorOf(window.app)->currentWidget());
        QTRY_COMPARE(test::shownViewOf(catalog), ScriptListPage::View::Grid);
        QTRY_VERIFY(test::catalogCardOf(catalog, id));
        const auto menuTexts = [&](ToolCard* tool) {
            tool->setFocus(Qt::TabFocusReason);
            QTest::keyClick(tool, Qt::Key_F10, Qt::ShiftModifier);
            QStringList texts;
            ToolCardContextMenu* menu = nullptr;
            if (!QTest::qWaitFor([&] { return (menu = ToolCardContextMenu::current()); },
                                 test::kClientWaitMs))
                return texts;
            for (QPushButton* e : test::entriesOf(menu)) texts << e->text();
            QTest::keyClick(menu, Qt::Key_Escape);
            return texts;
        };
        QVERIFY(menuTexts(test::catalogCardOf(catalog, id)).contains(QStringLiteral("详细信息")));
        QString outside;
        for (int row = 0; row < test::modelOf(catalog)->rowCount() && outside.isEmpty(); ++row) {
            const QString other = test::modelOf(catalog)->script(row).id;
            if (other != id && other != QStringLiteral("1002") &&
                test::catalogCardOf(catalog, other))
                outside = other;
        }
        QVERIFY(!outside.isEmpty());
        QVERIFY(
            !menuTexts(test::catalogCardOf(catalog, outside)).contains(QStringLiteral("详细信息")));
        dialog = openDetails(test::catalogCardOf(catalog, id), &window.app);
        QVERIFY(dialog);
        QCOMPARE(test::details::factValue(dialog, QStringLiteral("文件位置")),
                 QDir::toNativeSeparators(path));
        dialog->reject();
    }

    // A fresh download of the version verified before that comes from another host, or whose
    // digest differs: the card says so and asks; "取消" (Esc) starts nothing and marks nothing
    // running, "继续运行" (Enter) starts it.
    void changedSourceAsksOnTheCard_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QString>("words");
        QTest::newRow("host, cancel") << "host" << false << QStringLiteral("下载来源已变化");
        QTest::newRow("host, continue") << "host" << true << QStringLiteral("下载来源已变化");
        QTest::newRow("digest, cancel") << "digest" << false << QStringLiteral("文件校验值已变化");
        QTest::newRow("digest, continue") << "digest" << true << QStringLiteral("文件校验值已变化");
        QTest::newRow("host, signed out meanwhile")
            << "host, sign out" << false << QStringLiteral("下载来源已变化");
    }
    void changedSourceAsksOnTheCard() {
        QFETCH(QString, change);
        QFETCH(bool, goOn);
        QFETCH(QString, words);
        test::ClientFixture c;
        auto tray = std::make_shared<test::FakeTrayIcon>();
        const QString id = QStringLiteral("1001");
        const std::optional<QString> path = signedInWithTheFileRemoved(c, id);
        QVERIFY(path);  // "重新下载" fetches it again
        const auto other =
            test::await(c.graph.assistantApiService->getDownloadUrl(QStringLiteral("1002")));
        scriptDownloadAnswer(c, id, [&](QJsonObject& data) {
            const QString route = QUrl(data[QStringLiteral("download_url")].toString()).path();
            if (change.startsWith(QLatin1String("host")))
                data[QStringLiteral("download_url")] =
                    QString(QStringLiteral("http://localhost:%1").arg(c.f.service->port()) + route);
            else {
                data[QStringLiteral("download_url")] = other.value().downloadUrl;
                data[QStringLiteral("file_size")] = other.value().fileSize;
                data[QStringLiteral("file_md5")] = *other.value().fileMd5;
            }
        });

        c.root(tray);
        LibraryWindow window(c);
        window.app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.app));
        MyScriptPage* library = window.library;
        QTRY_COMPARE(test::modelOf(library)->rowCount(), 1);
        MyAssistCard* card = test::libraryCardOf(library, id);
        test::ToastWatch toasts;
        QTest::mouseClick(test::startButtonOf(card), Qt::LeftButton);
        QTRY_COMPARE(card->state(), MyAssistCard::State::fileProblem);
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);  // "重新下载"
        QTRY_COMPARE(card->state(), MyAssistCard::State::changePrompt);
        QVERIFY2(test::noticeOf(card).startsWith(words), qPrintable(test::noticeOf(card)));
        if (change.startsWith(QLatin1String("host")))
            QVERIFY(test::noticeOf(card).contains(QStringLiteral("localhost")));
        for (QPushButton* b : {test::continueButtonOf(card), test::cancelButtonOf(card)}) {
            QVERIFY(b->isVisible());
            QCOMPARE(b->accessibleName(), b->text());
            QVERIFY(b->focusPolicy() & Qt::TabFocus);
        }
        QCOMPARE(test::continueButtonOf(card)->text(), QStringLiteral("继续运行"));
        QCOMPARE(test::cancelButtonOf(card)->text(), QStringLiteral("取消"));
        QVERIFY(c.processes->started.isEmpty());
        QVERIFY(!test::shell::overlayOf(library)->isVisible());

        if (change.endsWith(QLatin1String("sign out"))) {
            // The session ends while the card asks: nothing starts, nothing is recorded for it.
            const auto mine = c.container.read(myScriptProvider);
            test::await(c.container.read(authProvider)->logout());
            QTRY_VERIFY(!mine->isStarting());
            QVERIFY(c.processes->started.isEmpty());
            QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
            test::await(c.graph.scriptRepository->setCurrentUser(QStringLiteral("player01")));
            const ScriptLocalFacts facts = c.graph.scriptRepository->getScriptLocalFacts(id);
            QCOMPARE(facts.history.last().kind, ScriptEvent::Kind::FileDeleted);
            QCOMPARE(facts.path, std::nullopt);
            return;
        }
        QWidget* focused = window.app.focusWidget();
        QVERIFY(focused == card || focused == test::continueButtonOf(card));
        QTest::keyClick(focused, goOn ? Qt::Key_Return : Qt::Key_Escape);
        if (!goOn) {
            QTRY_COMPARE(toasts.last(), QStringLiteral("已取消启动"));
            QTRY_VERIFY(!c.container.read(myScriptProvider)->isStarting());
            QVERIFY(c.processes->started.isEmpty());
            QVERIFY(!test::shell::overlayOf(library)->isVisible());
            QVERIFY(!c.container.read(scriptRunningProvider)->state().has_value());
            QVERIFY(!tray->toolTip.contains(card->assistant().name));
            QTRY_COMPARE(card->state(), MyAssistCard::State::needsDownload);
            QVERIFY(!QFile::exists(*path));
            return;
        }
        QTRY_VERIFY(test::shell::overlayOf(library)->isVisible());
        QCOMPARE(c.processes->started.size(), 1);
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        const ScriptLocalFacts facts = c.graph.scriptRepository->getScriptLocalFacts(id);
        QCOMPARE(facts.verified->host, change == QLatin1String("host")
                                           ? QStringLiteral("localhost")
                                           : QUrl(c.f.service->baseUrl()).host());
        QCOMPARE(facts.verified->sha256, hexDigest(fileBytes(*path), QCryptographicHash::Sha256));
    }
};

QTEST_MAIN(TestLibraryFlow)
#include "tst_library_flow.moc"
