// From the login page to the catalog and back again, end to end against the local service:
// searching, filtering by tag, sorting both ways, adding to the library, and the service going
// away and coming back.

#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/app_text_field.h"
#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "pages/cards/script_grid_model.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/script_list_page.h"
#include "pages/catalog/tool_card.h"
#include "pages/sign_in/login_page.h"
#include "repositories/script_repository_impl.h"
#include "root/my_app.h"
#include "scripts/tag_list.h"
#include "shell/navigator.h"
#include "shell_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {
// Registered with the local service and then typed on the login page, so both steps must use this
// same pair.
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

}  // namespace

// One slot drives the whole flow in a single window, so each step starts from the state the one
// before left behind: search cleared, tag reset, sort applied.
class TestCatalogFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    void signInBrowseAddAndSurviveAnOutage() {
        // Holds the service's state file; the same options, with this path, are reused for the
        // restart below so the new service reads the same state.
        QTemporaryDir stateDir;
        auto options = test::ClientFixture::defaultOptions();
        options.stateFile = stateDir.filePath(QStringLiteral("state.json"));
        test::ClientFixture c(options);
        c.f.registerAccount(kUser, kPassword);

        MyApp& app = c.root();
        app.resize(1000, 700);
        app.show();
        // Waits until the window is on screen before any synthetic input is sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(test::signInOnTheLoginPage(app, kUser, kPassword));

        // The whole demo catalog.
        auto* page = qobject_cast<ScriptListPage*>(test::shell::navigatorOf(app)->currentWidget());
        QVERIFY(page);
        // Polled because the catalog arrives asynchronously after sign-in; a plain compare could
        // run before the reply lands.
        QTRY_COMPARE(test::shownViewOf(page), ScriptListPage::View::Grid);
        QTRY_COMPARE(test::modelOf(page)->rowCount(), 42);

        // Search narrows it to what mentions the word; clearing brings all back.
        SearchField* search = test::searchFieldOf(test::filterBarOf(page));
        test::commitText(search, QStringLiteral("原神"));
        // Read without waiting, so the test expects commitText to have filtered the model by the
        // time it returns.
        const int found = test::modelOf(page)->rowCount();
        QVERIFY(found > 0 && found < 42);
        for (const ScriptModel& s : test::modelOf(page)->scripts()) {
            // Name, description, tags and creator are joined into one string, so a hit in any of
            // those fields passes.
            const QString all = s.name + s.description + s.tags.join(QString()) + s.creatorName;
            QVERIFY(all.contains(QStringLiteral("原神")));
        }
        // The first card must show the model's first script, which checks that the grid and the
        // model stay in step after filtering.
        QVERIFY(test::gridOf(page)->cardFor(0));
        QCOMPARE(static_cast<ToolCard*>(test::gridOf(page)->cardFor(0))->assistant().id,
                 test::modelOf(page)->script(0).id);
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(test::modelOf(page)->rowCount(), 42);

        // A tag narrows it to the assistants that carry it.
        AppDropDown* tags = test::tagDropDownOf(test::filterBarOf(page));
        // Waits for the tag list to load first; otherwise the menu may not yet hold a real tag to
        // pick.
        QTRY_VERIFY(c.container.read(tagsProvider)->value().has_value());
        QTest::mouseClick(tags, Qt::LeftButton);
        QVERIFY(test::dropDownShown(tags));
        // Row 0 is the entry that removes the tag filter, as the return to 42 below shows, so at
        // least two buttons are needed for row 1 to be a real tag.
        QVERIFY(test::dropDownMenuOf(tags)->findChildren<QPushButton*>().size() > 1);
        const QString tagName = test::dropDownMenuOf(tags)->findChildren<QPushButton*>()[1]->text();
        test::chooseRow(tags, 1);
        QCOMPARE(test::dropDownTextOf(tags), tagName);
        QVERIFY(test::modelOf(page)->rowCount() > 0 && test::modelOf(page)->rowCount() < 42);
        for (const ScriptModel& s : test::modelOf(page)->scripts())
            QVERIFY(s.tags.contains(tagName));
        // The menu closes after a choice, so it is opened again before row 0 is picked.
        QTest::mouseClick(tags, Qt::LeftButton);
        test::chooseRow(tags, 0);
        QCOMPARE(test::modelOf(page)->rowCount(), 42);

        // "发布时间", newest first, then oldest first with the arrows.
        AppDropDown* sort = test::sortDropDownOf(test::filterBarOf(page));
        QTest::mouseClick(sort, Qt::LeftButton);
        test::chooseRow(sort, 0);
        // The first row is the maximum: every other row must be no later than it.
        const QDateTime newestFirst = test::modelOf(page)->script(0).updatedAt;
        for (const ScriptModel& s : test::modelOf(page)->scripts())
            QVERIFY(s.updatedAt <= newestFirst);
        // The arrows flip the order, so now the first row must be the earliest.
        QTest::mouseClick(test::orderArrowsOf(test::filterBarOf(page)), Qt::LeftButton);
        const QDateTime oldestFirst = test::modelOf(page)->script(0).updatedAt;
        for (const ScriptModel& s : test::modelOf(page)->scripts())
            QVERIFY(s.updatedAt >= oldestFirst);
        // The strict check proves the two orders really differ, which needs at least two distinct
        // timestamps.
        QVERIFY(oldestFirst < newestFirst);

        // Add the first card's assistant: the service's library holds it.
        auto* card = static_cast<ToolCard*>(test::gridOf(page)->cardFor(0));
        const QString added = card->assistant().id;
        QTest::mouseClick(test::cardButtonOf(card), Qt::LeftButton);
        // The button's label changes only once the add has finished, so it is polled.
        QTRY_COMPARE(test::cardButtonOf(card)->text(), QStringLiteral("查看我的辅助"));
        // Reads the library from the repository rather than the UI; exactly one id is expected,
        // the one just added.
        const auto library = test::await(c.graph.scriptRepository->getMyScripts());
        QVERIFY(library.isSuccess());
        QStringList ids;
        for (const ScriptModel& s : library.value()) ids << s.id;
        QCOMPARE(ids, QStringList{added});

        // The service stops: a refresh ends in the error view.
        const int port = c.f.service->port();
        c.f.service->stop();
        QTest::mouseClick(test::refreshButtonOf(test::filterBarOf(page)), Qt::LeftButton);
        QTRY_COMPARE(test::shownViewOf(page), ScriptListPage::View::Error);

        // It starts again (same port, same state): "重新加载" brings the grid back.
        options.port = port;
        auto restarted = std::make_unique<devservice::DevService>(options);
        QString error;
        QVERIFY2(restarted->start(&error), qPrintable(error));
        // The fixture takes ownership, and the stopped service it held is destroyed.
        c.f.service = std::move(restarted);
        QTest::mouseClick(test::retryButtonOf(test::errorViewOf(page)), Qt::LeftButton);
        QTRY_COMPARE(test::shownViewOf(page), ScriptListPage::View::Grid);
        QCOMPARE(test::modelOf(page)->rowCount(), 42);
    }
};

// Creates the application and runs each private slot; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestCatalogFlow)
#include "tst_catalog_flow.moc"
