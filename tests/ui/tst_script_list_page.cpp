// The catalog page on real widgets against the local service: the grid's layout, the four
// content views, the filter bar's wiring, adding, the card tap, the context menu, the keyboard
// and what assistive technology sees.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "auth/auth_provider.h"
#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/card_grid_view.h"
#include "controls/elided_label.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "pages/cards/script_grid_model.h"
#include "pages/cards/tool_card_context_menu.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/script_list_page.h"
#include "pages/catalog/tool_card.h"
#include "root/my_app.h"
#include "scripts/script_list.h"
#include "scripts/tag_list.h"
#include "shell/navigator.h"
#include "shell_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;
using test::await;

namespace {
// The credentials every Catalog signs in with. addingWithoutAUser also registers them and puts
// kUser in the login answer it scripts for the service.
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");
// kAssistants is the catalog path: faults are scripted on it and its GET requests are counted.
// kLibrary is the path whose POST adds an assistant to the signed-in user's library.
const QString kAssistants = QStringLiteral("/api/v1/assistants");
const QString kLibrary = QStringLiteral("/api/v1/users/me/assistants");

using test::answer;

// A signed-in client showing the catalog in a 1000 × 700 window.
struct Catalog {
    // The options default to the fixture's own, which give a catalog of 42 rows.
    // onlyVisibleCardsLive passes options with a larger catalog. The fixture is built here, before
    // any sign-in.
    explicit Catalog(devservice::Options options = test::ClientFixture::defaultOptions())
        : c(std::move(options)) {}

    // Fails before any window exists if the sign-in is refused, so app stays null then. Pass false
    // when the test has already logged in through the auth provider. Otherwise it starts the
    // window, routes to "/scripts" and returns whether the window became active.
    bool open(bool signIn = true) {
        if (signIn && !c.signIn(kUser, kPassword)) return false;
        app = c.startWindow();
        test::showOn(*app, QStringLiteral("/scripts"));
        return QTest::qWaitForWindowActive(app.get());
    }
    // This is null whenever the navigator shows another route, for example after a tap has opened
    // "/my-scripts".
    ScriptListPage* page() const {
        return qobject_cast<ScriptListPage*>(test::shell::navigatorOf(*app)->currentWidget());
    }
    // This reads the same ScriptList that the page and its filter bar drive. Tests check its
    // state() right after UI input to see what the widgets changed.
    std::shared_ptr<ScriptList> list() { return c.container.read(scriptListProvider); }
    // The static_cast assumes that every card the grid makes for this page is a ToolCard. Callers
    // ask only for rows that have a live card.
    ToolCard* card(int row) const {
        return static_cast<ToolCard*>(test::gridOf(page())->cardFor(row));
    }
    QString toast() const { return test::toastText(); }

    // The fixture is declared before app, so members destroy in reverse order: the window goes
    // first, then the fixture and its local service.
    test::ClientFixture c;
    std::unique_ptr<MyApp> app;
};

// Opens the catalog, waits for the grid view, then requires the default catalog's 42 rows. The
// check macros return from the calling function on failure, so this macro belongs only in void
// test slots.
#define OPEN_CATALOG(catalog)                                                      \
    QVERIFY((catalog).open());                                                     \
    QTRY_COMPARE(test::shownViewOf((catalog).page()), ScriptListPage::View::Grid); \
    QCOMPARE(test::modelOf((catalog).page())->rowCount(), 42)

// A key to whatever holds the focus, which must be something.
#define PRESS(...)                                                      \
    do {                                                                \
        QVERIFY2(QApplication::focusWidget(), "nothing has the focus"); \
        QTest::keyClick(QApplication::focusWidget(), __VA_ARGS__);      \
    } while (false)

// Model ids in the order the grid shows them. filterBarDrivesTheNotifier compares them before and
// after pressing the order arrows.
QStringList shownIds(ScriptListPage* page) {
    QStringList ids;
    for (const ScriptModel& s : test::modelOf(page)->scripts()) ids << s.id;
    return ids;
}

// Builds a ScriptModel to bind straight to a card with no service involved. The id is fixed at
// "a1" and updatedAt is now, so callers vary only the name and the description.
ScriptModel assistant(const QString& name, const QString& description = QString()) {
    ScriptModel s;
    s.id = QStringLiteral("a1");
    s.name = name;
    s.description = description;
    s.creatorName = QStringLiteral("作者");
    s.updatedAt = QDateTime::currentDateTime();
    return s;
}
}  // namespace

class TestScriptListPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The light style sheet is applied once for every test. Sizes checked later, such as 48-high
    // menu rows and a 37-high description, are measured under it.
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    // Runs after each test function and calls ToastHelper::show with a null parent and empty text.
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    // Widths inside the grid's margin; the grid is that plus 48 wide.
    void columnRule_data() {
        // Each row gives a width available for tiles and the column count the delegate must derive
        // from it.
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("columns");
        // Worked numbers with 24-wide gaps: at 648 there are two tiles of (648 − 24) / 2 = 312
        // each. At 348 there is one tile, 348 wide. The 10 000 row only checks the cap of 10.
        QTest::newRow("347: the formula's 0 raised to 1") << 347 << 1;
        QTest::newRow("348") << 348 << 1;
        QTest::newRow("648") << 648 << 2;
        QTest::newRow("10 000: never more than 10") << 10000 << 10;
    }
    // First checks the pure columnsFor rule, then the same count and the tile positions on the
    // real grid.
    void columnRule() {
        QFETCH(int, available);
        QFETCH(int, columns);
        QCOMPARE(FixedHeightGridDelegate::columnsFor(available), columns);

        // The real grid, laid out at that width: tiles 280 high, 24 apart, inside 24 margins.
        Catalog catalog;
        OPEN_CATALOG(catalog);
        CardGridView* grid = test::gridOf(catalog.page());
        // The scroll bar gets zero width and is switched off. Then the viewport inside the margins
        // is exactly `available` wide and the delegate sees the width under test.
        grid->verticalScrollBar()->setStyleSheet(QStringLiteral("width: 0px"));
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setFixedSize(available + 2 * CardGridView::kMargin, 700);
        QTRY_COMPARE(grid->gridDelegate().crossAxisCount, columns);
        // Tile width for the case. At 648 with 2 columns it is (648 − 2·12 … no gaps beyond one) =
        // (648 − 24) / 2 = 312.
        const qreal tile = (available - (columns - 1) * 24.0) / columns;
        // Card widgets are larger than the drawn tile by a shadow outset. Every geometry check
        // strips it off first.
        const QMargins out = AssistCardBase::shadowOutset();
        // Returning here skips the widget checks for the 10 000 row, leaving only the formula.
        if (available > 1000) return;  // wider than any screen: the formula is what counts
        QWidget* first = grid->cardFor(0);
        QVERIFY(first);
        QCOMPARE(first->geometry().marginsRemoved(out).topLeft(), QPoint(24, 24));
        // One pixel of slack, because the tile width is fractional while widget geometry is whole
        // pixels.
        QVERIFY(qAbs(first->geometry().marginsRemoved(out).width() - tile) <= 1);
        QCOMPARE(first->geometry().marginsRemoved(out).height(), 280);
        // Row index `columns` is the first card of the second row. Its top is 24 margin + 280 tile
        // + 24 gap = 328.
        QWidget* nextRow = grid->cardFor(columns);
        QVERIFY(nextRow);
        QCOMPARE(nextRow->geometry().marginsRemoved(out).top(), 24 + 280 + 24);
        if (columns > 1) {
            QWidget* second = grid->cardFor(1);
            // The second card starts after the margin, one tile and one gap. At 648 that is 24 +
            // 312 + 24 = 360.
            QVERIFY(qAbs(second->geometry().marginsRemoved(out).left() - (24 + tile + 24)) <= 1);
        }
    }

    // Drives one page through the Loading, Error, Grid and Empty views in turn.
    void contentViews() {
        Catalog catalog;
        // Loading first: the catalog answer is held back.
        catalog.c.f.service->script(
            QStringLiteral("GET"), kAssistants,
            answer(500, R"({"code":5000,"message":"服务器内部错误"})", 600));
        QVERIFY(catalog.open());
        QTRY_COMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Loading);
        QVERIFY(test::refreshSpinnerShownOf(test::filterBarOf(catalog.page())));
        // Then the failure: a refusal of the service is not called a network failure; the view
        // says what the service answered, as plain text.
        QTRY_COMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Error);
        // The failure is kept in the list's state as an errorMessage, not only in the view.
        QCOMPARE(catalog.list()->state().errorMessage.has_value(), true);
        // Every label under the error view is gathered, so the checks don't depend on which label
        // carries the title and which the line.
        const auto labels = test::errorViewOf(catalog.page())->findChildren<QLabel*>();
        QStringList texts;
        for (QLabel* l : labels) texts << l->text();
        QVERIFY(texts.contains(QStringLiteral("加载失败")));
        QVERIFY(!texts.contains(QStringLiteral("网络连接失败")));
        // The shown text is the service's message followed by its code in parentheses.
        QVERIFY(texts.join(QString()).contains(QStringLiteral("服务器内部错误 (5000)")));
        QVERIFY(!test::refreshSpinnerShownOf(test::filterBarOf(catalog.page())));
        // "重新加载" brings the grid.
        QCOMPARE(test::retryButtonOf(test::errorViewOf(catalog.page()))->text(),
                 QStringLiteral("重新加载"));
        // The retry is expected to reach the grid with all 42 rows, so the scripted 500 must not
        // answer it.
        QTest::mouseClick(test::retryButtonOf(test::errorViewOf(catalog.page())), Qt::LeftButton);
        QTRY_COMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Grid);
        QCOMPARE(test::modelOf(catalog.page())->rowCount(), 42);
        // A search that finds nothing: the empty view.
        QTest::keyClicks(test::searchFieldOf(test::filterBarOf(catalog.page())),
                         QStringLiteral("zzzz-nothing"));
        // Compared without waiting: each key of the keyword filters the model before keyClicks
        // returns.
        QCOMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Empty);
        QCOMPARE(test::placeholderTitleOf(test::emptyViewOf(catalog.page())),
                 QStringLiteral("未找到相关辅助"));
        QCOMPARE(test::placeholderLineOf(test::emptyViewOf(catalog.page())),
                 QStringLiteral("试试调整筛选条件"));
    }

    // What the error view says for each way the catalog can fail: only a failure of the network
    // is called one; a malformed, oversized or otherwise wrong answer is named as such.
    void errorViewSaysWhatHappened_data() {
        // The error view must name the kind of failure. Only the silent case counts as a network
        // failure.
        QTest::addColumn<int>("fault");  // 0 HTML page, 1 oversized, 2 silent, 3 not JSON
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        QTest::newRow("an HTML page")
            << 0 << QStringLiteral("加载失败") << QStringLiteral("服务器响应异常");
        QTest::newRow("over the size cap")
            << 1 << QStringLiteral("加载失败") << QStringLiteral("服务器响应过大");
        QTest::newRow("never answered")
            << 2 << QStringLiteral("网络连接失败") << QStringLiteral("请检查网络设置后重试");
        QTest::newRow("a broken JSON text")
            << 3 << QStringLiteral("加载失败") << QStringLiteral("服务器响应异常");
    }
    void errorViewSaysWhatHappened() {
        QFETCH(int, fault);
        QFETCH(QString, title);
        QFETCH(QString, line);
        Catalog catalog;
        // Every case starts from a 200 with an empty body and then changes just the part that
        // makes it fail.
        devservice::ScriptedAnswer a = answer(200, QByteArray());
        if (fault == 0) {
            a.status = 502;
            a.body = "<html><body>Bad gateway</body></html>";
            a.contentType = "text/html";
        } else if (fault == 1) {
            // 6 << 20 = 6,291,456 generated bytes, which the row expects to exceed the client's
            // size cap.
            a.generatedBytes = 6 << 20;
        } else if (fault == 2) {
            a.neverAnswer = true;  // the request's own time-out ends it
        } else {
            // The JSON stops inside the array, so parsing fails even though the status is 200 and
            // the code is 0.
            a.body = R"({"code":0,"data":{"assistants":[)";
        }
        catalog.c.f.service->script(QStringLiteral("GET"), kAssistants, a);
        QVERIFY(catalog.open());
        QTRY_COMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Error);
        QCOMPARE(test::placeholderTitleOf(test::errorViewOf(catalog.page())), title);
        // Checked with contains, since the line may carry more text. On failure the actual line is
        // printed.
        QVERIFY2(test::placeholderLineOf(test::errorViewOf(catalog.page())).contains(line),
                 qPrintable(test::placeholderLineOf(test::errorViewOf(catalog.page()))));
        // Whatever went wrong, no exception name may reach the text the user sees.
        QVERIFY(!test::placeholderLineOf(test::errorViewOf(catalog.page()))
                     .contains(QStringLiteral("Exception")));
    }

    // Each control of the filter bar must change the list's state, and the grid must follow that
    // state.
    void filterBarDrivesTheNotifier() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ScriptListPage* page = catalog.page();
        FilterBar* bar = test::filterBarOf(page);
        const auto list = catalog.list();
        // The service's own order, captured before any sort so that "no sort" can be checked
        // against it.
        const QStringList serverOrder = shownIds(page);

        // Keyword: each change is the whole text; the grid narrows to what matches.
        QTest::keyClicks(test::searchFieldOf(bar), QStringLiteral("NAME"));
        // keyClicks sends N, A, M, E one at a time. After the last key the keyword holds the whole
        // text, not just the last letter.
        QCOMPARE(list->state().keyword, QStringLiteral("NAME"));
        // The grid shows exactly the list's filtered scripts, no more and no fewer.
        QCOMPARE(test::modelOf(page)->rowCount(), list->filteredScripts().size());
        QTest::keyClick(test::searchFieldOf(bar), Qt::Key_Escape);
        QCOMPARE(list->state().keyword, QString());
        QCOMPARE(test::modelOf(page)->rowCount(), 42);

        // Tags: "所有标签" first, then the service's tags; a choice filters by exact id.
        AppDropDown* tags = test::tagDropDownOf(bar);
        // Waits for both the catalog and the tags to load. Until then the drop-down might hold
        // only "所有标签" and row 1 would not exist.
        QTRY_VERIFY(list->state().scripts.size() == 42 &&
                    catalog.c.container.read(tagsProvider)->value().has_value());
        QTest::mouseClick(tags, Qt::LeftButton);
        QVERIFY(test::dropDownShown(tags));
        const auto rows = test::dropDownMenuOf(tags)->findChildren<QPushButton*>();
        QVERIFY(rows.size() > 1);
        QCOMPARE(rows.first()->text(), QStringLiteral("所有标签"));
        // Row 1 is the first tag from the service, since row 0 is "所有标签".
        test::chooseRow(tags, 1);
        const auto tag = list->state().selectedTagId;
        QVERIFY(tag && !tag->isEmpty());
        QVERIFY(test::modelOf(page)->rowCount() < 42);
        // Each remaining script carries the chosen tag id among its tagIds.
        for (const ScriptModel& s : test::modelOf(page)->scripts())
            QVERIFY(s.tagIds.contains(*tag));
        QTest::mouseClick(tags, Qt::LeftButton);
        test::chooseRow(tags, 0);
        // Choosing "所有标签" stores an empty string, not an absent optional, so the compare is
        // against optional(QString()).
        QCOMPARE(list->state().selectedTagId, std::optional<QString>(QString()));
        QCOMPARE(test::modelOf(page)->rowCount(), 42);

        // No sort: the server's order, whatever the arrows say.
        QTest::mouseClick(test::orderArrowsOf(bar), Qt::LeftButton);
        // The first press only sets "asc". With no sort chosen, the order must stay the service's.
        QCOMPARE(list->state().sortOrder, QStringLiteral("asc"));
        QVERIFY(!test::dropDownShown(test::sortDropDownOf(bar)));  // the arrows never open the menu
        QCOMPARE(shownIds(page), serverOrder);

        // "发布时间": newest first with "desc", reversed by the arrows.
        QTest::mouseClick(test::orderArrowsOf(bar), Qt::LeftButton);
        // The second press flips back to "desc" before a sort is chosen.
        QCOMPARE(list->state().sortOrder, QStringLiteral("desc"));
        QTest::mouseClick(test::sortDropDownOf(bar), Qt::LeftButton);
        // Row 0 of the sort drop-down is the "newest" sort, shown as "发布时间".
        test::chooseRow(test::sortDropDownOf(bar), 0);
        QCOMPARE(list->state().selectedSort, std::optional<QString>(QStringLiteral("newest")));
        QCOMPARE(test::dropDownTextOf(test::sortDropDownOf(bar)), QStringLiteral("发布时间"));
        const auto& desc = test::modelOf(page)->scripts();
        // Newest first: updatedAt must not rise from one card to the next. Equal times are
        // allowed.
        for (int i = 1; i < desc.size(); ++i) QVERIFY(desc[i - 1].updatedAt >= desc[i].updatedAt);
        // The arrows flip the chosen sort to ascending without opening its menu.
        QTest::mouseClick(test::orderArrowsOf(bar), Qt::LeftButton);
        QVERIFY(!test::dropDownShown(test::sortDropDownOf(bar)));
        const auto& asc = test::modelOf(page)->scripts();
        for (int i = 1; i < asc.size(); ++i) QVERIFY(asc[i - 1].updatedAt <= asc[i].updatedAt);
        // The accessible name states the current order and what the next press will do.
        QCOMPARE(test::orderArrowsOf(bar)->accessibleName(),
                 QStringLiteral("当前为升序，切换为降序"));
    }

    // A refresh must show the spinner and must not start a second load while one is running.
    void refreshShowsTheSpinnerAndIgnoresPresses() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        FilterBar* bar = test::filterBarOf(catalog.page());
        QVERIFY(!test::refreshSpinnerShownOf(bar));
        // One refresh alone: the requests a load takes (the catalog comes in pages).
        catalog.c.f.service->clearRequests();
        QTest::mouseClick(test::refreshButtonOf(bar), Qt::LeftButton);
        QTRY_VERIFY(!catalog.list()->state().isLoading);
        // One load may take more than one GET, because the catalog comes in pages. Later counts
        // are compared with this number, not with 1.
        const auto oneLoad =
            catalog.c.f.service->requestsTo(QStringLiteral("GET"), kAssistants).size();
        QVERIFY(oneLoad >= 1);
        catalog.c.f.service->clearRequests();
        // The press marks the load at once; the answer comes on a later turn.
        QTest::mouseClick(test::refreshButtonOf(bar), Qt::LeftButton);
        // Checked without waiting: the press sets isLoading and switches to the Loading view
        // synchronously.
        QVERIFY(catalog.list()->state().isLoading);
        QVERIFY(test::refreshSpinnerShownOf(bar));
        QCOMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Loading);
        QTest::mouseClick(test::refreshButtonOf(bar),
                          Qt::LeftButton);  // does nothing while loading
        QTRY_VERIFY(!catalog.list()->state().isLoading);
        // Equal to a single load, so the press made during loading sent nothing.
        QCOMPARE(catalog.c.f.service->requestsTo(QStringLiteral("GET"), kAssistants).size(),
                 oneLoad);
        QVERIFY(!test::refreshSpinnerShownOf(bar));
    }

    // Adding from the card's button: success flips the button, and a refusal leaves everything as
    // it was.
    void addingFromTheCard() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ToolCard* card = catalog.card(0);
        QVERIFY(card);
        const QString id = card->assistant().id;
        QCOMPARE(test::cardButtonOf(card)->text(), QStringLiteral("添加到我的辅助"));
        test::ToastWatch toasts;
        QTest::mouseClick(test::cardButtonOf(card), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("已添加到我的辅助"));
        // At once: before the library has loaded again.
        QCOMPARE(test::cardButtonOf(catalog.card(0))->text(), QStringLiteral("查看我的辅助"));
        QVERIFY(catalog.list()->state().myScriptIds.contains(id));
        // Exactly one POST, for exactly one press.
        const auto added = catalog.c.f.service->requestsTo(QStringLiteral("POST"), kLibrary);
        QCOMPARE(added.size(), 1);

        // A failure: the server's message as an error toast; the grid stays.
        catalog.c.f.service->script(QStringLiteral("POST"), kLibrary,
                                    answer(200, R"({"code":4001,"message":"辅助不存在"})"));
        toasts.restart();
        QTest::mouseClick(test::cardButtonOf(catalog.card(1)), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("辅助不存在 (4001)"));
        QCOMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Grid);
        // A failed add sets no errorMessage, so the page stays on the grid instead of the error
        // view.
        QVERIFY(!catalog.list()->state().errorMessage);
        QCOMPARE(test::cardButtonOf(catalog.card(1))->text(), QStringLiteral("添加到我的辅助"));
    }

    // Signed in, but the service sent the user without an id: the client refuses to add, asks
    // nothing, says so in a toast and keeps the grid.
    void addingWithoutAUser() {
        // Registers the user and signs in through the fixture to get tokens the service accepts.
        // It then scripts the login answer to return those same tokens with an empty user id.
        // Logging in through authProvider leaves the app signed in as a user with no id.
        Catalog catalog;
        catalog.c.f.registerAccount(kUser, kPassword);
        catalog.c.f.signIn(kUser, kPassword);  // tokens the service knows
        const std::optional<QString> access = await(catalog.c.f.tokens->getAccessToken());
        const std::optional<QString> refresh = await(catalog.c.f.tokens->getRefreshToken());
        QVERIFY(access && refresh);
        const QString body =
            QStringLiteral(R"({"code":0,"data":{"access_token":"%1","refresh_token":"%2",)"
                           R"("token_type":"Bearer","user":{"id":"","username":"%3"}}})")
                .arg(*access, *refresh, kUser);
        catalog.c.f.service->script(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"),
                                    answer(200, body.toUtf8()));
        // A device description is required by the login call. Its values do not matter here.
        const DeviceDescription device{QStringLiteral("d"), QStringLiteral("n"),
                                       QStringLiteral("pc")};
        QVERIFY(await(catalog.c.container.read(authProvider)->login({kUser, kPassword}, device)));
        // Opened without signing in again, so the app keeps the session from the scripted login.
        QVERIFY(catalog.open(false));
        QTRY_COMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Grid);
        ScriptListPage* page = catalog.page();
        // Cleared so the final count sees only what the press sends.
        catalog.c.f.service->clearRequests();

        test::ToastWatch toasts;
        QTest::mouseClick(test::cardButtonOf(catalog.card(0)), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("用户未登录"));
        QVERIFY(!catalog.list()->state().errorMessage);
        QVERIFY(test::shownViewOf(page) != ScriptListPage::View::Error);
        QCOMPARE(test::cardButtonOf(catalog.card(0))->text(), QStringLiteral("添加到我的辅助"));
        // No add request reached the service, so the refusal happened in the client.
        QCOMPARE(catalog.c.f.service->requestsTo(QStringLiteral("POST"), kLibrary).size(), 0);
    }

    // A tap on the card body does what the button would do in each state.
    void cardTap() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ToolCard* card = catalog.card(2);
        const QString id = card->assistant().id;
        // Not in the library: the tap adds it.
        test::ToastWatch toasts;
        // The click lands 100 right and 60 down from the tile's corner: inside the drawn tile, not
        // in the shadow around it.
        QTest::mouseClick(card, Qt::LeftButton, {}, card->cardRect().topLeft() + QPoint(100, 60));
        QTRY_COMPARE(toasts.last(), QStringLiteral("已添加到我的辅助"));
        QVERIFY(catalog.list()->state().myScriptIds.contains(id));
        // In the library: the tap opens "/my-scripts" and adds nothing.
        catalog.c.f.service->clearRequests();
        QTest::mouseClick(catalog.card(2), Qt::LeftButton, {},
                          card->cardRect().topLeft() + QPoint(100, 60));
        QTRY_COMPARE(test::shell::navigatorOf(*catalog.app)->currentRouteName(),
                     QStringLiteral("/my-scripts"));
        // Opening the library sent no second add.
        QCOMPARE(catalog.c.f.service->requestsTo(QStringLiteral("POST"), kLibrary).size(), 0);
    }

    // The pointer over a card raises it; leaving lowers it. The gap around a card is not it.
    void hover() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ToolCard* card = catalog.card(0);
        QVERIFY(!card->isHovered());
        QTest::mouseMove(card, card->cardRect().center());
        QTRY_VERIFY(card->isHovered());
        QVERIFY(card->isRaised());             // the catalog's card rises: primary border and glow
        // The point (2, 2) lies in the shadow outset, outside cardRect, so the card counts as
        // left.
        QTest::mouseMove(card, QPoint(2, 2));  // in the shadow's margin
        QTRY_VERIFY(!card->isHovered());
        QVERIFY(!card->isRaised());
        // Moving over another widget must also leave the card lowered.
        QTest::mouseMove(test::filterBarOf(catalog.page()), QPoint(5, 5));
        QTRY_VERIFY(!card->isHovered());
    }

    void viewLibraryButtonOpensTheLibrary() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        // Adds through the list directly and waits for the result, so card 0 is in the library
        // before any click.
        QVERIFY(await(catalog.list()->addToMyScripts(catalog.card(0)->assistant())));
        QCOMPARE(test::cardButtonOf(catalog.card(0))->text(), QStringLiteral("查看我的辅助"));
        QTest::mouseClick(test::cardButtonOf(catalog.card(0)), Qt::LeftButton);
        QTRY_COMPARE(test::shell::navigatorOf(*catalog.app)->currentRouteName(),
                     QStringLiteral("/my-scripts"));
    }

    // Each row: the entry chosen, the toast after; the download entry adds to the library.
    void contextMenu_data() {
        // In a "%1" toast the script's name is filled in. The entry -1 closes the menu with Esc
        // and expects no toast.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("toast");
        QTest::newRow("下载辅助") << 0 << QStringLiteral("已添加到我的辅助");
        QTest::newRow("收藏辅助") << 1 << QStringLiteral("已收藏 %1");
        QTest::newRow("分享辅助") << 2 << QStringLiteral("功能开发中...");
        QTest::newRow("举报辅助") << 3 << QStringLiteral("功能开发中...");
        QTest::newRow("closed without a choice") << -1 << QString();
    }
    void contextMenu() {
        QFETCH(int, entry);
        QFETCH(QString, toast);
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ToolCard* card = catalog.card(0);
        const ScriptModel script = card->assistant();
        // A mouse-reason event at the tile's center, with the matching global position, as a right
        // click would send.
        QContextMenuEvent press(QContextMenuEvent::Mouse, card->cardRect().center(),
                                card->mapToGlobal(card->cardRect().center()));
        QApplication::sendEvent(card, &press);
        // current() is the open menu, or null once it has closed.
        QTRY_VERIFY(ToolCardContextMenu::current());
        ToolCardContextMenu* menu = ToolCardContextMenu::current();
        QStringList labels;
        for (QPushButton* row : test::entriesOf(menu)) labels << row->text();
        QCOMPARE(labels, (QStringList{QStringLiteral("下载辅助"), QStringLiteral("收藏辅助"),
                                      QStringLiteral("分享辅助"), QStringLiteral("举报辅助")}));
        // Only the fourth entry, the report entry, is marked with the danger property.
        QCOMPARE(test::entriesOf(menu)[3]->property("danger").toBool(), true);
        QVERIFY(menu->findChild<QFrame*>(QStringLiteral("contextMenuDivider")));
        // Each entry is 48 pixels high under the light theme.
        for (QPushButton* row : test::entriesOf(menu)) QCOMPARE(row->height(), 48);
        test::ToastWatch toasts;
        if (entry < 0) {
            // With Esc the expected toast is a null QString, so toasts.last() must be empty.
            QTest::keyClick(test::entriesOf(menu).first(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(test::entriesOf(menu)[entry], Qt::LeftButton);
        }
        QTRY_VERIFY(!ToolCardContextMenu::current());
        if (toast.contains(QLatin1String("%1"))) toast = toast.arg(script.name);
        QTRY_COMPARE(toasts.last(), toast);
        // Only the download entry, entry 0, adds the script to the library.
        QCOMPARE(catalog.list()->state().myScriptIds.contains(script.id), entry == 0);
    }

    void keyboard() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ScriptListPage* page = catalog.page();
        CardGridView* grid = test::gridOf(page);
        const int columns = grid->gridDelegate().crossAxisCount;
        // At least two columns are needed, so that Right and Down land on different cards. The
        // 1000-wide window gives that.
        QVERIFY(columns >= 2);

        // One stop in the tab chain: from the refresh button to the first card.
        test::refreshButtonOf(test::filterBarOf(page))->setFocus(Qt::TabFocusReason);
        PRESS(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid->cardFor(0));
        PRESS(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), grid->cardFor(1));
        PRESS(Qt::Key_Down);
        // Down moves one whole row. With 3 columns, row 1 becomes row 4, and Left then gives row
        // 3, which equals columns.
        QCOMPARE(grid->currentRow(), 1 + columns);
        QCOMPARE(QApplication::focusWidget(), grid->cardFor(1 + columns));
        PRESS(Qt::Key_Left);
        QCOMPARE(grid->currentRow(), columns);
        // End: the last card, scrolled into view; Home: back to the first.
        PRESS(Qt::Key_End);
        // End selects row 41, the last of the 42.
        QCOMPARE(grid->currentRow(), 41);
        QVERIFY(grid->cardFor(41));
        QCOMPARE(QApplication::focusWidget(), grid->cardFor(41));
        // The last card's drawn tile, without its shadow, lies wholly inside the viewport after
        // End has scrolled.
        QVERIFY(grid->viewport()->rect().contains(
            grid->cardFor(41)->geometry().marginsRemoved(AssistCardBase::shadowOutset())));
        PRESS(Qt::Key_Home);
        QCOMPARE(grid->currentRow(), 0);
        // Home also scrolls back to the very top.
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        // Tab leaves the grid instead of walking through the cards.
        PRESS(Qt::Key_Tab);
        // Tab moves focus out of the grid after a single stop, instead of going to the next card.
        QVERIFY(!grid->isAncestorOf(QApplication::focusWidget()));
        // Focus goes back to card 0 so the following keys act on a known card.
        grid->cardFor(0)->setFocus(Qt::TabFocusReason);

        // Enter runs the card's button.
        const QString id = catalog.card(0)->assistant().id;
        test::ToastWatch toasts;
        // Return on a focused card presses its button, which adds the card's script.
        PRESS(Qt::Key_Return);
        QTRY_COMPARE(toasts.last(), QStringLiteral("已添加到我的辅助"));
        QVERIFY(catalog.list()->state().myScriptIds.contains(id));

        // Shift+F10 and the menu key open the menu at the card; Esc closes it.
        PRESS(Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(ToolCardContextMenu::current());
        QWidget* menu = ToolCardContextMenu::current();
        // The menu is placed at the card: its geometry overlaps the card's rectangle in global
        // coordinates.
        QVERIFY(menu->geometry().intersects(
            QRect(grid->cardFor(0)->mapToGlobal(QPoint(0, 0)), grid->cardFor(0)->size())));
        // Inside the menu, Down moves focus from the first entry to the second.
        QTest::keyClick(menu->focusWidget(), Qt::Key_Down);
        QCOMPARE(menu->focusWidget(), test::entriesOf(ToolCardContextMenu::current())[1]);
        QTest::keyClick(menu->focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!ToolCardContextMenu::current());
        // A keyboard-reason event with zero positions must still open the menu for the card.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        QApplication::sendEvent(grid->cardFor(0), &key);
        QTRY_VERIFY(ToolCardContextMenu::current());
        ToolCardContextMenu::current()->close();
        QTRY_VERIFY(!ToolCardContextMenu::current());
        // Back in the window, the card still holds the focus.
        catalog.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(catalog.app.get()));
        QCOMPARE(QApplication::focusWidget(), grid->cardFor(0));

        // Ctrl+F: the search field, its text selected; Esc there clears it.
        QTest::keyClicks(test::searchFieldOf(test::filterBarOf(page)), QStringLiteral("abc"));
        test::refreshButtonOf(test::filterBarOf(page))->setFocus(Qt::TabFocusReason);
        PRESS(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), test::searchFieldOf(test::filterBarOf(page)));
        // Ctrl+F selects all the text already in the field, so typing replaces it.
        QCOMPARE(test::searchFieldOf(test::filterBarOf(page))->selectedText(),
                 QStringLiteral("abc"));
        QTest::keyClick(test::searchFieldOf(test::filterBarOf(page)), Qt::Key_Escape);
        // Esc in the field clears the keyword in the list, not only the text.
        QCOMPARE(catalog.list()->state().keyword, QString());
    }

    void accessibleNames() {
        Catalog catalog;
        OPEN_CATALOG(catalog);
        ToolCard* card = catalog.card(0);
        const ScriptModel script = card->assistant();
        // A card exposes itself to assistive technology under the script's name.
        QAccessibleInterface* cardFace = QAccessible::queryAccessibleInterface(card);
        QVERIFY(cardFace);
        QCOMPARE(cardFace->text(QAccessible::Name), script.name);
        QAccessibleInterface* button = nullptr;
        // The button may sit one level down, in the card's actions view, so two levels are
        // searched. The last match found wins.
        for (int i = 0; i < cardFace->childCount(); ++i) {
            QAccessibleInterface* child = cardFace->child(i);
            if (child->role() == QAccessible::Button &&
                child->text(QAccessible::Name) == QStringLiteral("添加到我的辅助"))
                button = child;
            // Nested children: the button sits in the actions view.
            for (int j = 0; child && j < child->childCount(); ++j) {
                QAccessibleInterface* inner = child->child(j);
                if (inner->role() == QAccessible::Button &&
                    inner->text(QAccessible::Name) == QStringLiteral("添加到我的辅助"))
                    button = inner;
            }
        }
        QVERIFY(button);
        QAccessibleActionInterface* press = button->actionInterface();
        QVERIFY(press);
        QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        test::ToastWatch toasts;
        // The accessible press action must take the same path as a click, adding the script.
        press->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(toasts.last(), QStringLiteral("已添加到我的辅助"));
        // Polled, because the accessible name follows the button's text only once that text has
        // changed.
        QTRY_COMPARE(button->text(QAccessible::Name), QStringLiteral("查看我的辅助"));
        // The filter bar's controls are named by their text or tooltip.
        FilterBar* bar = test::filterBarOf(catalog.page());
        QCOMPARE(QAccessible::queryAccessibleInterface(test::refreshButtonOf(bar))
                     ->text(QAccessible::Name),
                 QStringLiteral("刷新"));
        // The search field is reported as editable text, not as a generic widget.
        QCOMPARE(QAccessible::queryAccessibleInterface(test::searchFieldOf(bar))->role(),
                 QAccessible::EditableText);
    }

    // Only a screenful of cards lives, however long the catalog and wherever it is scrolled.
    void onlyVisibleCardsLive() {
        // A catalog of 2000 rows, much longer than a screen, so cards must be reused and not made
        // one per row.
        auto options = test::ClientFixture::defaultOptions();
        options.catalogSize = 2000;
        Catalog catalog(options);
        QVERIFY(catalog.open());
        QTRY_VERIFY(test::modelOf(catalog.page())->rowCount() == 2000);
        QTRY_COMPARE(test::shownViewOf(catalog.page()), ScriptListPage::View::Grid);
        CardGridView* grid = test::gridOf(catalog.page());
        const int columns = grid->gridDelegate().crossAxisCount;
        // A row takes 304 = 280 tile + 24 gap. If the viewport were 652 high, ceil(652 / 304) + 1
        // = 4 rows, and with 3 columns the cap would be (4 + 1) · 3 = 15 cards.
        const int rowsOnScreen =
            static_cast<int>(std::ceil(grid->viewport()->height() / 304.0)) + 1;
        const int cap = (rowsOnScreen + 1) * columns;
        // Changing the keyword binds the cards on screen again; it makes none.
        QSet<QWidget*> before;
        // The live cards are recorded first. After filtering and clearing, each live card must be
        // one of them, so binding created no new widgets.
        for (QWidget* w : grid->findChildren<ToolCard*>()) before.insert(w);
        catalog.list()->updateKeyword(QStringLiteral("7"));
        QVERIFY(test::modelOf(catalog.page())->rowCount() < 2000);
        catalog.list()->updateKeyword(QString());
        for (QWidget* w : grid->findChildren<ToolCard*>()) QVERIFY(before.contains(w));

        QScrollBar* bar = grid->verticalScrollBar();
        int most = 0;
        // The step is a 37th of the scroll range, so the loop samples about 38 positions from top
        // to bottom.
        for (int y = 0; y <= bar->maximum(); y += bar->maximum() / 37) {
            bar->setValue(y);
            // Lets the grid lay out and bind cards for the new position before they are counted.
            QCoreApplication::processEvents();
            most = qMax(most, grid->aliveCardCount());
            // Every shown card shows the row it stands at.
            for (QWidget* w : grid->shownCards()) {
                const int row = grid->rowOf(w);
                QCOMPARE(static_cast<ToolCard*>(w)->assistant().id,
                         test::modelOf(catalog.page())->script(row).id);
            }
        }
        QVERIFY2(most <= cap, qPrintable(QStringLiteral("%1 > %2").arg(most).arg(cap)));
        // At least two full rows must be alive, so the cap cannot be met by showing nothing.
        QVERIFY(most >= columns * 2);
        // No ToolCard exists under the grid beyond those it counts as alive.
        QCOMPARE(grid->findChildren<ToolCard*>().size(), grid->aliveCardCount());
    }

    // Text from the server is shown as written and cut to its box.
    void serverTextsStayInTheirBoxes() {
        // A plain host with no service, so the card's own text limits are checked with a known
        // model.
        QWidget host;
        host.resize(360, 320);
        auto* card = new ToolCard(&host);
        card->setGeometry(0, 0, 324, 304);
        // The name starts with markup and runs on for 5000 characters. The description is 3000
        // copies of one character with no spaces.
        ScriptModel s = assistant(QStringLiteral("<b>粗体</b>") + QString(5000, QLatin1Char('x')),
                                  QString(3000, QChar(0x8F85)));
        s.tags = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                  QStringLiteral("四")};
        s.version = QStringLiteral("1.2.3");
        card->bind(s, false);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The markup is shown as literal text, not rendered, and the name is elided with "…".
        QVERIFY(card->nameShown().startsWith(QStringLiteral("<b>粗体</b>")));
        QVERIFY(card->nameShown().endsWith(QStringLiteral("…")));
        // Of the four tags, only the first three are shown as chips.
        QCOMPARE(card->tagsShown(),
                 (QStringList{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
        ElidedLabel* description = test::descriptionOf(test::contentOf(card));
        QCOMPARE(description->shownLines().size(), 2);
        QVERIFY(description->isElided());
        // Two lines fill the 37-pixel-high description, and the text is marked as elided.
        QCOMPARE(description->height(), 37);
        // The card's accessible name is kept to at most 201 characters, however long the name and
        // description are.
        QVERIFY(card->accessibleName().size() <= 201);
        // No tags: no chips; no version: no "v".
        s.tags.clear();
        s.version.reset();
        // Bound with true, the card counts as in the library and its button offers to view it.
        card->bind(s, true);
        QVERIFY(card->tagsShown().isEmpty());
        QCOMPARE(test::cardButtonOf(card)->text(), QStringLiteral("查看我的辅助"));
    }

    // A description of 10 000 characters without a break: its two lines are broken inside the
    // box and the second ends in "…", never one line running past the box, cut through a glyph.
    // Bidirectional controls of the service are dropped.
    void longWordsStayInsideTheCard() {
        QWidget host;
        host.resize(360, 320);
        auto* card = new ToolCard(&host);
        card->setGeometry(0, 0, 324, 304);
        // The name starts with U+202E, a right-to-left override. The description is 10 000 'w'
        // characters with no break anywhere.
        const ScriptModel s =
            assistant(QString::fromUtf16(u"\u202E名称"), QString(10000, QLatin1Char('w')));
        card->bind(s, false);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ElidedLabel* description = test::descriptionOf(test::contentOf(card));
        const QStringList lines = description->shownLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QStringLiteral("…")));
        // Each shown line, "…" included, is measured with the label's own font and must fit its
        // contents width.
        const QFontMetrics metrics(description->font());
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= description->contentsRect().width(),
                     qPrintable(line));
        // The override character is dropped, so only the name itself is shown.
        QCOMPARE(card->nameShown(), QStringLiteral("名称"));
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot in order. The moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestScriptListPage)
#include "tst_script_list_page.moc"
