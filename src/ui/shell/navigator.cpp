#include "shell/navigator.h"

#include <QVariant>

namespace tarnwick {

namespace {
const char* const kRouteProperty = "routeName";
}

Navigator::Navigator(PageFactory factory, const QString& initialRoute, QWidget* parent)
    : QStackedWidget(parent), _factory(std::move(factory)) {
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
    const int index = old ? indexOf(old) : count();
    insertWidget(index, page);
    setCurrentWidget(page);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
    Q_EMIT routeChanged(name);
}

bool Navigator::pop() {
    if (count() <= 1) return false;
    QWidget* top = widget(count() - 1);
    removeWidget(top);
    top->deleteLater();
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
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant route = w->property(kRouteProperty);
        if (route.isValid()) return route.toString();
    }
    return {};
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
    return nullptr;
}

bool Navigator::isCurrentPage(const QWidget* page) {
    const Navigator* navigator = of(page);
    return !navigator || navigator->currentWidget() == page;
}

}  // namespace tarnwick
