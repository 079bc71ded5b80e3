/*
 * Keeps a stack of page widgets, each tagged with its route name in a dynamic property that every
 * query reads back. Pages are built through the factory with the navigator as parent. The stack is
 * changed by push, replace, pop and popUntilFirst, each ending in routeChanged, except a pop that
 * is refused. releasePages swaps chosen pages for empty widgets that hold the route name and
 * vertical scroll values. rebuildPages later makes those pages again through the factory and
 * restores the scroll values by position once layout has run.
 */
#include "shell/navigator.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVariant>

namespace tarnwick {

namespace {
const char* const kRouteProperty = "routeName";
const char* const kReleasedProperty = "releasedPage";
const char* const kScrollProperty = "releasedScroll";

// The scroll areas of a page in the order they were made: the same for every page of a route.
QList<QAbstractScrollArea*> scrollAreasOf(QWidget* page) {
    return page->findChildren<QAbstractScrollArea*>();
}
}  // namespace

Navigator::Navigator(PageFactory factory, const QString& initialRoute, QWidget* parent)
    : QStackedWidget(parent), _factory(std::move(factory)) {
    // The stack is never empty after construction: the initial route is the first page.
    push(initialRoute);
}

QWidget* Navigator::make(const QString& name) {
    QWidget* page = _factory(name, this);
    // The route keeps the name it was asked for.
    page->setProperty(kRouteProperty, name);
    return page;
}

void Navigator::push(const QString& name) {
    QWidget* page = make(name);
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT routeChanged(name);
}

void Navigator::replace(const QString& name) {
    QWidget* old = currentWidget();
    QWidget* page = make(name);
    // The new page takes the old page's index, so pages above it keep their places; with no
    // current page it is appended.
    const int index = old ? indexOf(old) : count();
    insertWidget(index, page);
    // The new page is made current before the old one is removed, so the stack never shows a
    // different page in between.
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
    Q_EMIT routeChanged(name);
}

bool Navigator::pop() {
    // The first page is never popped: with one page left this returns false and emits nothing.
    if (count() <= 1) return false;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    top->deleteLater();
    // After removal the new top page is shown, and its route is announced.
    setCurrentIndex(count() - 1);
    Q_EMIT routeChanged(currentRouteName());
    return true;
}

void Navigator::popUntilFirst() {
    while (count() > 1) {
        QWidget* top = widget(count() - 1);
        removeWidget(top);
        top->deleteLater();
    }
    setCurrentIndex(0);
    // Emitted even when only the first page was there and nothing was popped.
    Q_EMIT routeChanged(currentRouteName());
}

QString Navigator::currentRouteName() const {
    return currentWidget() ? currentWidget()->property(kRouteProperty).toString() : QString();
}

QStringList Navigator::routeNames() const {
    QStringList names;
    for (int i = 0; i < count(); ++i) names << widget(i)->property(kRouteProperty).toString();
    return names;
}

QString Navigator::routeOf(const QWidget* widget) {
    // Starts at the widget itself, so a page passed in gives its own route; the nearest tagged
    // ancestor wins.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant route = w->property(kRouteProperty);
        if (route.isValid()) return route.toString();
    }
    return {};
}

Navigator* Navigator::of(const QWidget* widget) {
    // Starts at the parent, so a navigator passed in finds only an enclosing navigator, not
    // itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    return nullptr;
}

int Navigator::releasePages(const std::function<bool(QWidget*)>& releasable) {
    int released = 0;
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i) {
        QWidget* page = widget(i);
        // Pages already released, or refused by the predicate, are left alone; the current page is
        // not skipped here, so the predicate decides.
        if (page->property(kReleasedProperty).toBool() || !releasable(page)) continue;
        QVariantList scroll;
        for (QAbstractScrollArea* area : scrollAreasOf(page))
            scroll << area->verticalScrollBar()->value();
        auto* standIn = new QWidget(this);
        standIn->setProperty(kRouteProperty, page->property(kRouteProperty));
        standIn->setProperty(kReleasedProperty, true);
        standIn->setProperty(kScrollProperty, scroll);
        // Inserting at i pushes the page to i+1, so after removing it the new widget sits at i and
        // the loop goes on with the next original page.
        insertWidget(i, standIn);
        removeWidget(page);
        // Deleted at once, not deferred, so its memory is given back now.
        delete page;
        ++released;
    }
    // Insertions and removals can move the current index, so the index saved before the loop is
    // shown again.
    setCurrentIndex(current);
    return released;
}

bool Navigator::hasReleasedPages() const {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->property(kReleasedProperty).toBool()) return true;
    return false;
}

void Navigator::rebuildPages() {
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i) {
        QWidget* standIn = widget(i);
        // Only the empty widgets left by releasePages are rebuilt; live pages are skipped.
        if (!standIn->property(kReleasedProperty).toBool()) continue;
        const QVariantList scroll = standIn->property(kScrollProperty).toList();
        // The saved route name goes back through make, so the new page is tagged again and the
        // factory builds it with this navigator as parent.
        QWidget* page = make(standIn->property(kRouteProperty).toString());
        insertWidget(i, page);
        removeWidget(standIn);
        delete standIn;
        // Scrolled back once the page has its size and its content its extent.
        QTimer::singleShot(0, page, [page = QPointer<QWidget>(page), scroll] {
            if (!page) return;
            // Laid out first: a scroll area knows its extent only then.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const QList<QAbstractScrollArea*> areas = scrollAreasOf(page);
            // Pairs only as many areas as both sides have: with 3 saved values and 2 areas, the
            // first two are restored.
            for (int k = 0; k < areas.size() && k < scroll.size(); ++k)
                areas[k]->verticalScrollBar()->setValue(scroll[k].toInt());
        });
    }
    setCurrentIndex(current);
}

bool Navigator::isCurrentPage(const QWidget* page) {
    const Navigator* navigator = of(page);
    // Compares with the widget itself, so only a direct page of the stack can match; with no
    // navigator above it the answer is true.
    return !navigator || navigator->currentWidget() == page;
}

}  // namespace tarnwick
