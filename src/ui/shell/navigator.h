#pragma once

#include <QStackedWidget>
#include <functional>

namespace tarnwick {

// A stack of named pages that switch at once, with no animation. The top page is shown.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    // Makes the page of a route name, as a child of the navigator: a page built in place is
    // styled once, where moving a finished page in would style it all over again. The route
    // keeps the name asked for, whatever page the factory makes of it.
    using PageFactory = std::function<QWidget*(const QString& routeName, QWidget* parent)>;

    Navigator(PageFactory factory, const QString& initialRoute, QWidget* parent = nullptr);

    void push(const QString& name);
    void replace(const QString& name);
    bool pop();
    // Pops every page above the first one.
    void popUntilFirst();

    QString currentRouteName() const;
    QStringList routeNames() const;

    // The route a page sits in (its own or its ancestor's), or empty.
    static QString routeOf(const QWidget* widget);
    // The navigator a widget sits in, or nullptr.
    static Navigator* of(const QWidget* widget);
    // Whether `page` is the page on top (a page outside any navigator counts as shown).
    static bool isCurrentPage(const QWidget* page);

    // Gives back the pages `releasable` accepts while nobody sees them: each is replaced by an
    // empty stand-in that keeps its route name and how far its scroll areas were scrolled, so
    // the routes go on as before. Returns how many pages were released.
    int releasePages(const std::function<bool(QWidget*)>& releasable);
    // Builds the released pages again in their places and scrolls them back once laid out.
    void rebuildPages();
    bool hasReleasedPages() const;

Q_SIGNALS:
    void routeChanged(const QString& name);

private:
    QWidget* make(const QString& name);
    PageFactory _factory;
};

}  // namespace tarnwick
