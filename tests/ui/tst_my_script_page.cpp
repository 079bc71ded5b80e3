// The library page on real widgets against the local service: the views, the cards' states
// through a real download, starting with its toasts, one start at a time, and deleting with its
// confirmation.

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "auth/auth_provider.h"
#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/action_button.h"
#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "dialogs/confirm_dialog.h"
#include "downloads/script_downloader.h"
#include "pages/cards/breadcrumb_nav.h"
#include "pages/cards/script_grid_model.h"
#include "pages/library/my_assist_card.h"
#include "pages/library/my_script_page.h"
#include "repositories/script_repository_impl.h"
#include "root/my_app.h"
#include "scripts/my_script.h"
#include "shell/navigator.h"
#include "shell/sidebar.h"
#include "shell_parts.h"
#include "theme/app_theme.h"
#include "ui_find.h"

using namespace tarnwick;
using test::await;

namespace {
// The account each Library signs in with; every Library builds its own ClientFixture, so the same
// credentials serve each test afresh.
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

// Signed in with `ids` in the library, the window on "/my-scripts".
struct Library {
    // ready stays true only if sign-in and every addToMyScripts succeed; because of the &&, once
    // one step fails the remaining adds are not even awaited.
    explicit Library(const QStringList& ids) {
        ready = c.signIn(kUser, kPassword);
        // The signed-in user's id, read from the auth state right after signIn, is what the
        // repository files each library entry under.
        const QString userId = c.container.read(authProvider)->state().user->id;
        for (const QString& id : ids)
            ready =
                ready && await(c.graph.scriptRepository->addToMyScripts(userId, id)).isSuccess();
        // Set on the provider before startWindow, so the page the window builds works with this
        // delay from the start rather than the provider's own.
        c.container.read(myScriptProvider)->setProgressRemovalDelay(200);
        app = c.startWindow();
        test::showOn(*app, QStringLiteral("/my-scripts"));
    }
    // Fetched anew on each call from the navigator's current widget; it yields null whenever the
    // current page is not a MyScriptPage.
    MyScriptPage* page() const {
        return qobject_cast<MyScriptPage*>(test::shell::navigatorOf(*app)->currentWidget());
    }
    QString toast() const { return test::toastText(); }

    // Declared before app, so members are destroyed in reverse order and the window goes before
    // the fixture it reads from.
    test::ClientFixture c;
    bool ready = false;
    std::unique_ptr<MyApp> app;
};
}  // namespace

class TestMyScriptPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Applied once for the whole run, so the painted colours compared in noHoverGlow come from the
    // light theme.
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    // Runs after every test function, showing an empty toast with no parent so that the last
    // test's toast text does not carry over into the next.
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    // Each state of a card from its assistant and its download entry, fed directly.
    void cardStates_data() {
        // With no download entry, this flag alone chooses between needsDownload and ready.
        QTest::addColumn<bool>("onDisk");
        QTest::addColumn<int>("progress");  // -1: no entry; else bytes of the total
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("entry");  // "downloading", "done" or "failed"
        // Held as an int so QFETCH needs no registered metatype for the enum; it is compared
        // against int(card->state()).
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("button");
        QTest::newRow("not on this machine")
            << false << -1 << 200 << QString() << int(MyAssistCard::State::needsDownload)
            << "重新下载";
        // 90 of 200 bytes: 90 / 200 = 0.45, shown as 45%.
        QTest::newRow("downloading, 45%") << false << 90 << 200 << "downloading"
                                          << int(MyAssistCard::State::downloading) << "下载中 45%";
        // A total of -1 means the size is not known, and the button shows 0% rather than a share
        // of a negative total.
        QTest::newRow("unknown total: 0%") << false << 90 << -1 << "downloading"
                                           << int(MyAssistCard::State::downloading) << "下载中 0%";
        // A successful entry gives justDownloaded even though isDownloaded is still false.
        QTest::newRow("just downloaded") << false << 200 << 200 << "done"
                                         << int(MyAssistCard::State::justDownloaded) << "已下载";
        // A failed entry sets neither isDownloading nor isSuccess, so the card falls back to
        // needsDownload.
        QTest::newRow("failed entry: needs download again")
            << false << 10 << 200 << "failed" << int(MyAssistCard::State::needsDownload)
            << "重新下载";
        QTest::newRow("ready") << true << -1 << 200 << QString() << int(MyAssistCard::State::ready)
                               << "运行";
    }
    void cardStates() {
        QFETCH(bool, onDisk);
        QFETCH(int, progress);
        QFETCH(int, total);
        QFETCH(QString, entry);
        QFETCH(int, state);
        QFETCH(QString, button);
        // The host is the card's parent and owns it; both are destroyed at the end of the test.
        QWidget host;
        auto* card = new MyAssistCard(&host);
        card->setGeometry(0, 0, 324, 254);
        ScriptModel script;
        script.id = QStringLiteral("a1");
        script.name = QStringLiteral("甲");
        script.isDownloaded = onDisk;
        std::optional<DownloadProgress> download;
        // With progress -1 the optional stays empty and bind receives std::nullopt, the "no entry"
        // case.
        if (progress >= 0) {
            download = DownloadProgress{};
            download->scriptId = script.id;
            download->currentBytes = progress;
            download->totalBytes = total;
            // The entry string maps onto the two flags: "downloading" sets only isDownloading,
            // "done" sets only isSuccess, and "failed" sets neither.
            download->isDownloading = entry == QLatin1String("downloading");
            download->isSuccess = entry == QLatin1String("done");
        }
        card->bind(script, download);
        host.show();
        QCOMPARE(int(card->state()), state);
        // A ready card shows the start and delete pair with no notice; every other state shows the
        // single download button and the auto-run notice.
        if (card->state() == MyAssistCard::State::ready) {
            QCOMPARE(test::startButtonOf(card)->text(), button);
            QCOMPARE(test::deleteButtonOf(card)->text(), QStringLiteral("删除"));
            QCOMPARE(test::noticeOf(card), QString());
        } else {
            QCOMPARE(test::downloadButtonOf(card)->text(), button);
            QCOMPARE(test::noticeOf(card), QStringLiteral("下载完成将自动运行"));
            // No action while downloading.
            QCOMPARE(test::downloadButtonOf(card)->isEnabled(),
                     card->state() != MyAssistCard::State::downloading);
        }
        // The accessible name is the script's name whatever the state.
        QCOMPARE(card->accessibleName(), QStringLiteral("甲"));
    }

    // A download that waits says why on the card, and keeps its percentage meanwhile.
    void cardNoticeWhileItWaits() {
        QWidget host;
        auto* card = new MyAssistCard(&host);
        card->setGeometry(0, 0, 324, 254);
        ScriptModel script;
        script.id = QStringLiteral("a1");
        script.name = QStringLiteral("甲");
        DownloadProgress download;
        download.scriptId = script.id;
        // 42 of 100 bytes gives the 42% checked below, so the retry notice replaces only the
        // notice, not the percentage.
        download.currentBytes = 42;
        download.totalBytes = 100;
        download.isDownloading = true;
        download.notice = QStringLiteral("网络中断，正在重试 (2/4)…");
        card->bind(script, download);
        host.show();
        QCOMPARE(test::downloadButtonOf(card)->text(), QStringLiteral("下载中 42%"));
        QCOMPARE(test::noticeOf(card), QStringLiteral("网络中断，正在重试 (2/4)…"));
        // Clearing the notice and binding again checks that a rebind drops the old notice instead
        // of keeping it.
        download.notice.reset();
        download.currentBytes = 43;
        card->bind(script, download);
        QCOMPARE(test::noticeOf(card), QStringLiteral("下载完成将自动运行"));
    }

    void deleteFailureTexts() {
        // The three messages about denied access or a file in use all map to this one text; any
        // other message is only prefixed, as the last case shows.
        const QString inUse = QStringLiteral("删除失败：文件正在使用中，请关闭相关程序后重试");
        QCOMPARE(MyScriptPage::deleteFailureText(QStringLiteral("删除文件失败: 拒绝访问。")),
                 inUse);
        QCOMPARE(MyScriptPage::deleteFailureText(QStringLiteral("另一个程序正在使用此文件")),
                 inUse);
        QCOMPARE(MyScriptPage::deleteFailureText(QStringLiteral("进程无法访问文件")), inUse);
        QCOMPARE(MyScriptPage::deleteFailureText(QStringLiteral("辅助不存在 (4001)")),
                 QStringLiteral("删除失败：辅助不存在 (4001)"));
    }

    // The keyboard: Delete asks to delete the current card (Esc says no); Enter runs it.
    void keyboard() {
        Library l({QStringLiteral("1001")});
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Grid);
        // Starting the assistant puts it on disk, so the card can reach ready, the state in which
        // Delete and Return act; it also launches one process.
        await(l.c.container.read(myScriptProvider)
                  ->startScript(test::modelOf(l.page())->script(0).id));
        // The static_cast assumes the grid's cards are MyAssistCard instances.
        auto* card = static_cast<MyAssistCard*>(test::gridOf(l.page())->cardFor(0));
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        QTest::keyClick(card, Qt::Key_Delete);
        ConfirmDialog* confirm = nullptr;
        // The extra parentheses mark the assignment as intended; the loop polls until the dialog
        // exists.
        QTRY_VERIFY((confirm = l.app->findChild<ConfirmDialog*>()));
        QTest::keyClick(confirm, Qt::Key_Escape);
        QTRY_VERIFY(!l.app->findChild<ConfirmDialog*>());
        QCOMPARE(test::modelOf(l.page())->rowCount(), 1);
        // The count already includes the launch from the start above, so only the Return key's
        // launch is measured.
        const auto launched = l.c.processes->started.size();
        QTest::keyClick(card, Qt::Key_Return);
        // Return launches exactly one more process.
        QTRY_COMPARE(l.c.processes->started.size(), launched + 1);
    }

    // The trail in the catalog's style: "我的", a chevron, "我的辅助" current; Ctrl+F goes to the
    // search field with its text selected.
    void breadcrumbAndFind() {
        Library l({});
        QVERIFY(l.ready);
        MyScriptPage* page = l.page();
        QVERIFY(page);
        // The library's own strip: "我的", a ">" in muted text, the current "我的辅助".
        QVERIFY(page->findChildren<BreadcrumbNav*>().isEmpty());
        auto* header = page->findChild<QFrame*>(QStringLiteral("libraryHeader"));
        QVERIFY(header);
        QCOMPARE(header->height(), 56);
        QStringList texts;
        // The comparison relies on findChildren's order, which follows the order in which the
        // labels were added to the header.
        for (QLabel* label : header->findChildren<QLabel*>())
            texts << label->objectName() + QLatin1Char(':') + label->text();
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("crumb:我的"), QStringLiteral("crumbSeparator:>"),
                              QStringLiteral("currentCrumb:我的辅助")}));

        QTest::keyClicks(test::searchFieldOf(page), QStringLiteral("abc"));
        // Focus is moved off the search field first, so Ctrl+F has to bring it back.
        test::refreshButtonOf(page)->setFocus(Qt::TabFocusReason);
        // Until the window is active, QApplication::focusWidget() returns null and the key would
        // have no target.
        QVERIFY(QTest::qWaitForWindowActive(l.app.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), test::searchFieldOf(page));
        QCOMPARE(test::searchFieldOf(page)->selectedText(), QStringLiteral("abc"));
    }

    void emptyLibraryAndSearch() {
        Library l({});
        QVERIFY(l.ready);
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Empty);
        QCOMPARE(test::placeholderTitleOf(test::emptyViewOf(l.page())),
                 QStringLiteral("暂无已下载的辅助"));
        QCOMPARE(test::placeholderLineOf(test::emptyViewOf(l.page())),
                 QStringLiteral("去辅助库添加你需要的辅助吧"));
        // The same empty view swaps its title and line once a search matches nothing.
        QTest::keyClicks(test::searchFieldOf(l.page()), QStringLiteral("zz"));
        QCOMPARE(test::placeholderTitleOf(test::emptyViewOf(l.page())),
                 QStringLiteral("没有找到匹配的辅助"));
        QCOMPARE(test::placeholderLineOf(test::emptyViewOf(l.page())),
                 QStringLiteral("请尝试使用其他关键词搜索"));
    }

    void sortedByNameWithTheCardsStates() {
        Library l({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")});
        QVERIFY(l.ready);
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Grid);
        QCOMPARE(test::modelOf(l.page())->rowCount(), 3);
        // Each adjacent pair must compare strictly less, so the three names are both ascending and
        // distinct.
        for (int i = 1; i < 3; ++i)
            QVERIFY(test::modelOf(l.page())->script(i - 1).name <
                    test::modelOf(l.page())->script(i).name);
        // Not on this machine yet: the download button and its notice.
        MyAssistCard* card = static_cast<MyAssistCard*>(test::gridOf(l.page())->cardFor(0));
        QCOMPARE(card->state(), MyAssistCard::State::needsDownload);
        QCOMPARE(test::downloadButtonOf(card)->text(), QStringLiteral("重新下载"));
        QCOMPARE(test::noticeOf(card), QStringLiteral("下载完成将自动运行"));
    }

    // Library cards keep their plain frame under the pointer: the glow is the catalog's.
    void noHoverGlow() {
        Library l({QStringLiteral("1001")});
        QVERIFY(l.ready);
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Grid);
        auto* card = static_cast<MyAssistCard*>(test::gridOf(l.page())->cardFor(0));
        QVERIFY(card);
        // Focus is cleared before the first grab so that both grabs are taken in the same focus
        // state.
        card->clearFocus();
        // The frame's left edge and the shadow below the card, as painted.
        const auto look = [card] {
            const QImage image = card->grab().toImage();
            const QRect box = card->cardRect();
            return std::pair{image.pixelColor(box.left(), box.center().y()),
                             image.pixelColor(box.center().x(), box.bottom() + 6)};
        };
        const auto plain = look();
        QTest::mouseMove(card, card->cardRect().center());
        QTRY_VERIFY(card->isHovered());
        QVERIFY(!card->isRaised());
        // Gives any hover transition time to repaint before the second grab.
        QTest::qWait(20);
        const auto hovered = look();
        QCOMPARE(hovered.first, plain.first);    // the grey border, not the primary one
        QCOMPARE(hovered.second, plain.second);  // a grey shadow, no primary glow
        // Red and blue within 6 of each other means the shadow has no colour tint.
        QVERIFY(qAbs(hovered.second.red() - hovered.second.blue()) <= 6);
    }

    void downloadThenStartThenRun() {
        Library l({QStringLiteral("1001")});
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Grid);
        MyAssistCard* card = static_cast<MyAssistCard*>(test::gridOf(l.page())->cardFor(0));
        const QString name = card->assistant().name;
        test::ToastWatch toasts;
        QTest::mouseClick(test::downloadButtonOf(card), Qt::LeftButton);
        // Downloaded, verified, launched; the card says so, then settles on "运行".
        QTRY_COMPARE(toasts.last(), QStringLiteral("正在启动 ") + name + QStringLiteral("..."));
        // Exactly one launch after the download: the download's own start, not a second one.
        QCOMPARE(l.c.processes->started.size(), 1);
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        QCOMPARE(test::startButtonOf(card)->text(), QStringLiteral("运行"));
        QCOMPARE(test::deleteButtonOf(card)->text(), QStringLiteral("删除"));
        // A second press within the second is ignored by the card.
        QTest::mouseClick(test::startButtonOf(card), Qt::LeftButton);
        // The first press launched the assistant and disabled the button, so the second press
        // below lands on a disabled button.
        QVERIFY(!test::startButtonOf(card)->isEnabled());  // busy
        QTest::mouseClick(test::startButtonOf(card), Qt::LeftButton);
        QTRY_VERIFY(test::startButtonOf(card)->isEnabled());
        // Two in all: the launch from the download and the one press that was accepted.
        QCOMPARE(l.c.processes->started.size(), 2);
    }

    // The library's own guard: a start while one runs is refused with its message.
    void oneStartAtATime() {
        Library l({QStringLiteral("1001"), QStringLiteral("1002")});
        QTRY_COMPARE(test::modelOf(l.page())->rowCount(), 2);
        const auto library = l.c.container.read(myScriptProvider);
        // Not awaited, so this start is still in progress when the second is requested.
        auto first = library->startScript(test::modelOf(l.page())->script(0).id);
        const auto second = await(library->startScript(test::modelOf(l.page())->script(1).id));
        // startScript resolves to an error message when it refuses, and to std::nullopt on
        // success, as the first start shows.
        QCOMPARE(second, std::optional<QString>(QStringLiteral("正在启动中，请稍候")));
        QCOMPARE(await(std::move(first)), std::nullopt);
        QCOMPARE(l.c.processes->started.size(), 1);
    }

    // 删除: the confirmation first; 取消 keeps it, 删除 removes it with a toast.
    void deleteWithConfirmation() {
        Library l({QStringLiteral("1001")});
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Grid);
        const ScriptModel script = test::modelOf(l.page())->script(0);
        // Awaiting the start leaves the file on disk, which moves the card to ready, the state
        // that shows the delete button.
        await(l.c.container.read(myScriptProvider)->startScript(script.id));  // on disk now
        MyAssistCard* card = static_cast<MyAssistCard*>(test::gridOf(l.page())->cardFor(0));
        QTRY_COMPARE(card->state(), MyAssistCard::State::ready);
        QTest::mouseClick(test::deleteButtonOf(card), Qt::LeftButton);
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = l.app->findChild<ConfirmDialog*>()));
        // The body quotes the assistant's name inside 「」.
        QCOMPARE(test::find<QLabel>(confirm, QStringLiteral("dialogBody"))->text(),
                 QStringLiteral("确定要删除「") + script.name + QStringLiteral("」吗？"));
        QCOMPARE(test::dialogTitleOf(confirm)->text(), QStringLiteral("确认删除"));
        QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("取消")), Qt::LeftButton);
        QTRY_VERIFY(!l.app->findChild<ConfirmDialog*>());
        // Cancelling leaves the library with its one row.
        QCOMPARE(test::modelOf(l.page())->rowCount(), 1);
        // The delete button rests for two seconds against double presses.
        QVERIFY(!test::deleteButtonOf(card)->isEnabled());  // busy
        // From here the card on screen for the assistant, found anew each time: the grid may
        // show it on another card meanwhile (the library reloads after a start).
        const auto shownDelete = [&l, &script]() -> QPushButton* {
            MyAssistCard* shown = test::libraryCardOf(l.page(), script.id);
            return shown ? test::deleteButtonOf(shown) : nullptr;
        };
        // Waits until the assistant's card exists again and its delete button is enabled once
        // more.
        QTRY_VERIFY(shownDelete() && shownDelete()->isEnabled());
        QTest::mouseClick(shownDelete(), Qt::LeftButton);
        QTRY_VERIFY((confirm = l.app->findChild<ConfirmDialog*>()));
        test::ToastWatch toasts;
        QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("删除")), Qt::LeftButton);
        // The toast names the removed assistant, and the page then falls back to the empty view.
        QTRY_COMPARE(toasts.last(), QStringLiteral("已删除 ") + script.name);
        QTRY_COMPARE(test::shownViewOf(l.page()), MyScriptPage::View::Empty);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestMyScriptPage)
#include "tst_my_script_page.moc"
