// From the login page to the catalog and back again, end to end against the local service:
// searching, filtering by tag, sorting both ways, adding to the library, and the service going
// away and coming back.

#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

#include "client_fixture.h"
#include "controls/app_text_field.h"
#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "pages/filter_bar.h"
#include "pages/login_page.h"
#include "pages/placeholder_views.h"
#include "pages/script_grid_model.h"
#include "pages/script_list_page.h"
#include "pages/tool_card.h"
#include "repositories/script_repository_impl.h"
#include "routes/my_app.h"
#include "scripts/script_list.h"
#include "shell/navigator.h"
#include "shell_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

}  // namespace

class TestCatalogFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    void signInBrowseAddAndSurviveAnOutage() {
        QTemporaryDir stateDir;
        auto options = test::ClientFixture::defaultOptions();
        options.stateFile = stateDir.filePath(QStringLiteral("state.json"));
        test::ClientFixture c(options);
        c.f.registerAccount(kUser, kPassword);

        MyApp& app = c.root();
        app.resize(1000, 700);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(test::signInOnTheLoginPage(app, kUser, kPassword));

        // The whole demo catalog.
        auto* page = qobject_cast<ScriptListPage*>(test::shell::navigatorOf(app)->currentWidget());
        QVERIFY(page);
        QTRY_COMPARE(page->shownView(), ScriptListPage::View::Grid);
        QTRY_COMPARE(page->model()->rowCount(), 42);

        // Search narrows it to what mentions the word; clearing brings all back.
        SearchField* search = page->filterBar()->searchField();
        test::commitText(search, QStringLiteral("原神"));
        const int found = page->model()->rowCount();
        QVERIFY(found > 0 && found < 42);
        for (const ScriptModel& s : page->model()->scripts()) {
            const QString all = s.name + s.description + s.tags.join(QString()) + s.creatorName;
            QVERIFY(all.contains(QStringLiteral("原神")));
        }
        QVERIFY(page->grid()->cardFor(0));
        QCOMPARE(static_cast<ToolCard*>(page->grid()->cardFor(0))->assistant().id,
                 page->model()->script(0).id);
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(page->model()->rowCount(), 42);

        // A tag narrows it to the assistants that carry it.
        AppDropDown* tags = page->filterBar()->tagDropDown();
        QTRY_VERIFY(c.container.read(tagsProvider)->value().has_value());
        tags->toggle();
        QVERIFY(tags->isOpen());
        QVERIFY(tags->menu()->findChildren<QPushButton*>().size() > 1);
        const QString tagName = tags->menu()->findChildren<QPushButton*>()[1]->text();
        tags->choose(1);
        QCOMPARE(tags->shownText(), tagName);
        QVERIFY(page->model()->rowCount() > 0 && page->model()->rowCount() < 42);
        for (const ScriptModel& s : page->model()->scripts()) QVERIFY(s.tags.contains(tagName));
        tags->toggle();
        tags->choose(0);
        QCOMPARE(page->model()->rowCount(), 42);

        // "发布时间", newest first, then oldest first with the arrows.
        AppDropDown* sort = page->filterBar()->sortDropDown();
        sort->toggle();
        sort->choose(0);
        const QDateTime newestFirst = page->model()->script(0).updatedAt;
        for (const ScriptModel& s : page->model()->scripts()) QVERIFY(s.updatedAt <= newestFirst);
        QTest::mouseClick(page->filterBar()->orderArrows(), Qt::LeftButton);
        const QDateTime oldestFirst = page->model()->script(0).updatedAt;
        for (const ScriptModel& s : page->model()->scripts()) QVERIFY(s.updatedAt >= oldestFirst);
        QVERIFY(oldestFirst < newestFirst);

        // Add the first card's assistant: the service's library holds it.
        auto* card = static_cast<ToolCard*>(page->grid()->cardFor(0));
        const QString added = card->assistant().id;
        QTest::mouseClick(card->actions()->button(), Qt::LeftButton);
        QTRY_COMPARE(card->actions()->button()->text(), QStringLiteral("查看我的辅助"));
        const auto library = test::await(c.graph.scriptRepository->getMyScripts());
        QVERIFY(library.isSuccess());
        QStringList ids;
        for (const ScriptModel& s : library.value()) ids << s.id;
        QCOMPARE(ids, QStringList{added});

        // The service stops: a refresh ends in the error view.
        const int port = c.f.service->port();
        c.f.service->stop();
        QTest::mouseClick(page->filterBar()->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(page->shownView(), ScriptListPage::View::Error);

        // It starts again (same port, same state): "重新加载" brings the grid back.
        options.port = port;
        auto restarted = std::make_unique<devservice::DevService>(options);
        QString error;
        QVERIFY2(restarted->start(&error), qPrintable(error));
        c.f.service = std::move(restarted);
        QTest::mouseClick(page->errorView()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(page->shownView(), ScriptListPage::View::Grid);
        QCOMPARE(page->model()->rowCount(), 42);
    }
};

QTEST_MAIN(TestCatalogFlow)
#include "tst_catalog_flow.moc"
