// Named routes and the navigation notifier.

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <QToolButton>
#include "navigation/navigation.h"
#include "navigation/shown_route.h"
#include "pages/cards/breadcrumb_nav.h"
#include "provider_container.h"
#include "routes/route_config.h"
#include "shell/navigator.h"
#include "shell/sidebar.h"

using namespace tarnwick;

namespace {
// Pages that say which route of the route table made them.
QWidget* page(const QString& name, QWidget* parent) {
    // Each page is a label showing the route that the route table resolves the name to, so a test
    // can read back which page a name produced.
    return new QLabel(RouteConfig::resolve(name), parent);
}
// Reads the text of the current page's label, so it expects the current widget to be one made by
// page().
QString shown(const Navigator& n) {
    return qobject_cast<QLabel*>(n.currentWidget())->text();
}
}  // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each known route resolves to itself. A name missing from the table and the empty string both
    // resolve to the login route "/".
    void routeTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        for (const char* known : {"/", "/register", "/home", "/scripts", "/my-scripts", "/profile"})
            QTest::newRow(known) << QString::fromLatin1(known) << QString::fromLatin1(known);
        QTest::newRow("unknown") << QStringLiteral("/nowhere") << QStringLiteral("/");
        QTest::newRow("empty") << QString() << QStringLiteral("/");
    }
    void routeTable() {
        QFETCH(QString, name);
        QFETCH(QString, page);
        QCOMPARE(RouteConfig::resolve(name), page);
    }

    void stackOperations() {
        // The navigator gets the page factory and "/" as its first route, so its stack starts with
        // exactly one entry.
        Navigator nav(&page, QStringLiteral("/"));
        QSignalSpy changed(&nav, &Navigator::routeChanged);
        QCOMPARE(nav.currentRouteName(), QStringLiteral("/"));
        nav.push(QStringLiteral("/register"));
        QCOMPARE(shown(nav), QStringLiteral("/register"));
        // pop reports whether it removed an entry. Once only the first route is left it refuses,
        // so the stack never becomes empty.
        QVERIFY(nav.pop());
        QCOMPARE(nav.currentRouteName(), QStringLiteral("/"));
        QVERIFY(!nav.pop());  // the first route stays

        // replace swaps the top entry instead of adding one, so "/scripts" is then the only route
        // and the sign-in page can't be popped back to.
        nav.replace(QStringLiteral("/scripts"));  // a successful sign-in
        QCOMPARE(nav.routeNames(), QStringList{QStringLiteral("/scripts")});
        nav.push(QStringLiteral("/profile"));
        // The stack is now "/scripts", "/profile", "/unknown".
        nav.push(QStringLiteral("/unknown"));
        QCOMPARE(shown(nav), QStringLiteral("/"));  // unknown names show the login page
        QCOMPARE(nav.currentRouteName(), QStringLiteral("/unknown"));  // and keep their name
        // routeOf reads the name from the widget itself, and the widget keeps the requested name
        // rather than the resolved "/".
        QCOMPARE(Navigator::routeOf(nav.currentWidget()), QStringLiteral("/unknown"));

        // popUntilFirst leaves only "/scripts". Replacing it with "/" gives a one-entry stack
        // again, and the last routeChanged emission carries "/" as its first argument.
        nav.popUntilFirst();  // sign-out: back to the first route, then replace it with "/"
        nav.replace(QStringLiteral("/"));
        QCOMPARE(nav.routeNames(), QStringList{QStringLiteral("/")});
        QCOMPARE(changed.last().first().toString(), QStringLiteral("/"));
    }

    void navigationNotifier() {
        ProviderContainer c;
        // The structured binding takes the notifier and its subscription, and both stay alive
        // until the test ends.
        auto [nav, sub] = c.watch(navigationProvider);
        // A fresh notifier starts on the library item.
        QCOMPARE(nav->state().currentItem, NavItem::library);
        QSignalSpy changed(nav.get(), &Navigation::stateChanged);
        nav->navigateToMyAssist();
        QCOMPARE(nav->state().currentItem, NavItem::myAssist);
        nav->navigateToMyAssist();  // same item: no change
        // Only the first navigateToMyAssist emitted stateChanged; the repeat to the same item
        // emitted nothing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(nav->state().toString(),
                 QStringLiteral("NavigationState(currentItem: NavItem.myAssist)"));
        nav->navigateToLibrary();
        // Navigating back to the library makes the state equal to a default-built one, so the
        // library item is the default.
        QCOMPARE(nav->state(), NavigationState{});
    }

    // Which routes belong to the signed-in frame.
    void signedInRoutes_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("signedIn");
        // The four routes of the signed-in frame; the next loop holds the sign-in routes, an
        // unknown name and the empty name.
        for (const char* route : {"/home", "/scripts", "/my-scripts", "/profile"})
            QTest::newRow(route) << QString::fromLatin1(route) << true;
        for (const char* route : {"/", "/register", "/nowhere", ""})
            QTest::newRow(*route ? route : "none") << QString::fromLatin1(route) << false;
    }
    void signedInRoutes() {
        QFETCH(QString, route);
        // QTEST compares the result with the row's "signedIn" column. This checks the static form
        // first, then the notifier's own answer below.
        QTEST(ShownRoute::isSignedInRoute(route), "signedIn");
        ProviderContainer c;
        auto [shown, sub] = c.watch(shownRouteProvider);
        QSignalSpy changed(shown.get(), &ShownRoute::stateChanged);
        // Showing "/register" first sets a known starting name. The second show then either
        // changes it, which emits again, or repeats it.
        shown->show(QStringLiteral("/register"));
        shown->show(route);
        QCOMPARE(shown->name(), route);
        QTEST(shown->isSignedInRoute(), "signedIn");
        // For the "/register" row the second show leaves the name as it is and emits nothing.
        // Every other row emits twice.
        QCOMPARE(changed.size(), route == QLatin1String("/register") ? 1 : 2);
    }

    void sidebarWithIndexAndCallback() {
        ProviderContainer c;
        QList<int> pressed;
        // The sidebar starts with index 1 selected, and the lambda records each index the user
        // presses.
        Sidebar sidebar(c, 1, [&](int i) { pressed << i; });
        sidebar.show();
        // Once shown, the sidebar is 96 pixels wide.
        QCOMPARE(sidebar.width(), 96);
        QCOMPARE(sidebar.selectedIndex(), 1);
        // Each item exposes its selection as the dynamic property "selected", and only item 1 has
        // it set.
        QVERIFY(sidebar.item(1)->property("selected").toBool());
        QVERIFY(!sidebar.item(0)->property("selected").toBool());
        QCOMPARE(sidebar.item(0)->accessibleName(), QStringLiteral("辅助库"));
        // A click on item 0 calls the callback with 0.
        QTest::mouseClick(sidebar.item(0), Qt::LeftButton);
        QCOMPARE(pressed, QList<int>{0});
        // Keyboard: the items take focus and Space presses them.
        sidebar.item(1)->setFocus();
        QTest::keyClick(sidebar.item(1), Qt::Key_Space);
        // The extra parentheses keep the comma in the brace list from splitting the macro's
        // arguments.
        QCOMPARE(pressed, (QList<int>{0, 1}));
    }

    void sidebarFollowingTheNotifier() {
        ProviderContainer c;
        // Without an index or a callback, the sidebar takes its selection from the navigation
        // notifier of the same container.
        Sidebar sidebar(c);
        QCOMPARE(sidebar.selectedIndex(), 0);
        auto navigation = c.read(navigationProvider);
        // A click on item 1 goes through the notifier, which moves to myAssist, and the sidebar's
        // selection follows.
        QTest::mouseClick(sidebar.item(1), Qt::LeftButton);
        QCOMPARE(navigation->state().currentItem, NavItem::myAssist);
        QCOMPARE(sidebar.selectedIndex(), 1);
        // A change made on the notifier alone also moves the selection back to 0.
        navigation->navigateToLibrary();
        QCOMPARE(sidebar.selectedIndex(), 0);
    }

    void breadcrumb() {
        // The default library trail has a parent crumb and a current crumb, each found by its
        // object name.
        BreadcrumbNav crumbs(BreadcrumbNav::defaultLibrary());
        const auto current = crumbs.findChild<QLabel*>(QStringLiteral("currentCrumb"));
        QVERIFY(current);
        QCOMPARE(current->text(), QStringLiteral("所有辅助"));
        QCOMPARE(crumbs.findChild<QLabel*>(QStringLiteral("crumb"))->text(),
                 QStringLiteral("辅助库"));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
