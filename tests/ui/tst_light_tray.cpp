// Hidden in the tray, the client gives back its signed-in pages and image caches, and builds
// them again when shown: search text, scroll position and the running card as they were,
// without asking the service again.

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "card_page_parts.h"
#include "client_fixture.h"
#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "dialogs/confirm_dialog.h"
#include "pages/cards/script_grid_model.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/script_list_page.h"
#include "pages/library/my_script_page.h"
#include "root/my_app.h"
#include "scripts/script_list.h"
#include "scripts/script_running.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/running_assist_overlay.h"
#include "shell_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {
const QString kCatalog = QStringLiteral("/api/v1/assistants");

struct Shown {
    Shown() {
        ready = c.signIn(QStringLiteral("tray01"), QStringLiteral("Secret 123"));
        app = c.startWindow();
        app->resize(1000, 700);
        app->show();
        test::shell::navigatorOf(*app)->replace(QStringLiteral("/scripts"));
    }
    ScriptListPage* catalog() const {
        return qobject_cast<ScriptListPage*>(test::shell::navigatorOf(*app)->currentWidget());
    }
    MainShell* shell() const {
        return qobject_cast<MainShell*>(test::shell::navigatorOf(*app)->currentWidget());
    }
    int catalogRequests() const {
        return c.f.service->requestsTo(QStringLiteral("GET"), kCatalog).size();
    }
    // Hidden, and given back without waiting for the delay.
    void hideAndRelease() {
        app->hide();
        app->releaseWhileHidden();
    }

    test::ClientFixture c;
    bool ready = false;
    std::unique_ptr<MyApp> app;
};

}  // namespace

class TestLightTray : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    void pagesGoAfterTheDelayAndComeBackAsTheyWere() {
        Shown s;
        QVERIFY(s.ready);
        QTRY_VERIFY(s.catalog() && test::modelOf(s.catalog())->rowCount() == 42);
        QTRY_VERIFY(test::gridOf(s.catalog())->verticalScrollBar()->maximum() > 0);
        QScrollBar* bar = test::gridOf(s.catalog())->verticalScrollBar();
        const int scrolled = bar->maximum() / 2;
        bar->setValue(scrolled);
        const auto running = s.c.container.read(scriptRunningProvider);
        QVERIFY(running->markAsRunning(test::scriptModel("1001", "原神自动钓鱼")));
        running->updateOverlayPosition(QPointF(320, 240));
        const auto list = s.c.container.read(scriptListProvider);
        const int requests = s.catalogRequests();

        QPointer<QWidget> oldPage = s.shell();
        QSignalSpy released(s.app.get(), &MyApp::pagesReleased);
        s.app->hide();
        QTest::qWait(MyApp::kReleaseDelayMs / 3);
        QVERIFY(oldPage);  // not at once: a quick hide and show keeps everything
        QVERIFY(released.wait(MyApp::kReleaseDelayMs + test::kClientWaitMs));
        QVERIFY(!oldPage);
        QVERIFY(test::shell::navigatorOf(*s.app)->hasReleasedPages());
        // The routes go on: the sign-in state and the page names are as they were.
        QCOMPARE(test::shell::navigatorOf(*s.app)->currentRouteName(), QStringLiteral("/scripts"));
        QVERIFY(running->isTimerActive());  // the run goes on while hidden

        s.app->show();
        QVERIFY(!test::shell::navigatorOf(*s.app)->hasReleasedPages());
        QVERIFY(s.catalog());
        QCOMPARE(test::modelOf(s.catalog())->rowCount(), 42);
        QTRY_COMPARE(test::gridOf(s.catalog())->verticalScrollBar()->value(), scrolled);
        RunningAssistOverlay* overlay = test::shell::overlayOf(s.shell());
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->pos(), QPoint(320, 240));
        QCOMPARE(overlay->accessibleName(), QStringLiteral("原神自动钓鱼"));
        // Built from the same notifier, without asking the service again.
        QCOMPARE(s.c.container.read(scriptListProvider), list);
        QTest::qWait(100);
        QCOMPARE(s.catalogRequests(), requests);
        running->stopScript();
    }

    void searchTextComesBack() {
        Shown s;
        QTRY_VERIFY(s.catalog() && test::modelOf(s.catalog())->rowCount() == 42);
        test::commitText(test::searchFieldOf(test::filterBarOf(s.catalog())),
                         QStringLiteral("原神"));
        const int found = test::modelOf(s.catalog())->rowCount();
        QVERIFY(found > 0 && found < 42);
        s.hideAndRelease();
        QVERIFY(test::shell::navigatorOf(*s.app)->hasReleasedPages());
        s.app->show();
        QCOMPARE(test::searchFieldOf(test::filterBarOf(s.catalog()))->text(),
                 QStringLiteral("原神"));
        QCOMPARE(test::modelOf(s.catalog())->rowCount(), found);

        // The library page too, over the catalog in the same stack.
        test::shell::navigatorOf(*s.app)->push(QStringLiteral("/my-scripts"));
        MyScriptPage* library = nullptr;
        QTRY_VERIFY((library = qobject_cast<MyScriptPage*>(s.shell())));
        s.hideAndRelease();
        QCOMPARE(test::shell::navigatorOf(*s.app)->routeNames(),
                 (QStringList{QStringLiteral("/scripts"), QStringLiteral("/my-scripts")}));
        s.app->show();
        QVERIFY(qobject_cast<MyScriptPage*>(s.shell()));
        QVERIFY(test::shell::navigatorOf(*s.app)->pop());
        QCOMPARE(test::searchFieldOf(test::filterBarOf(s.catalog()))->text(),
                 QStringLiteral("原神"));
    }

    // What is kept: the sign-in pages (typed text lives only there), pages under an open
    // dialog, a window that is shown or only minimised.
    void whatStays() {
        {
            test::ClientFixture c;
            MyApp& app = c.root();
            app.show();
            app.hide();
            app.releaseWhileHidden();
            QVERIFY(!test::shell::navigatorOf(app)->hasReleasedPages());
            QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
        }
        {
            Shown s;
            // Loaded, so that no request is still under way when the fixture goes.
            QTRY_VERIFY(s.catalog() && test::modelOf(s.catalog())->rowCount() == 42);
            s.app->releaseWhileHidden();  // shown
            QVERIFY(!test::shell::navigatorOf(*s.app)->hasReleasedPages());
            auto* dialog = new ConfirmDialog(s.app.get(), logoutQuestion());
            dialog->open();
            s.hideAndRelease();
            QVERIFY(!test::shell::navigatorOf(*s.app)->hasReleasedPages());
            dialog->reject();
            s.app->releaseWhileHidden();
            QVERIFY(test::shell::navigatorOf(*s.app)->hasReleasedPages());
        }
    }

    // Signed out while hidden (the session expired): the window comes back on the login page.
    void routeChangesWhileReleasedAreKept() {
        Shown s;
        QTRY_VERIFY(s.catalog() && test::modelOf(s.catalog())->rowCount() == 42);
        s.hideAndRelease();
        test::shell::navigatorOf(*s.app)->popUntilFirst();
        test::shell::navigatorOf(*s.app)->replace(QStringLiteral("/"));
        s.app->show();
        QCOMPARE(test::shell::navigatorOf(*s.app)->currentRouteName(), QStringLiteral("/"));
        QVERIFY(!test::shell::navigatorOf(*s.app)->hasReleasedPages());
        QVERIFY(!s.shell());
    }
};

QTEST_MAIN(TestLightTray)
#include "tst_light_tray.moc"
