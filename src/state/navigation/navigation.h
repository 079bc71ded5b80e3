#pragma once

#include <QObject>

#include "provider_container.h"
#include "record.h"

namespace tarnwick {

// The sidebar's destinations, in order.
enum class NavItem { library, myAssist };

namespace record {
template <>
struct Traits<NavItem> {
    static QString text(NavItem i) {
        return i == NavItem::library ? QStringLiteral("NavItem.library")
                                     : QStringLiteral("NavItem.myAssist");
    }
};
}  // namespace record

struct NavigationState {
    NavItem currentItem = NavItem::library;

    static QString typeName() { return QStringLiteral("NavigationState"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{local("currentItem", &NavigationState::currentItem)};
    }
    TARNWICK_RECORD(NavigationState)
};

// The selected destination where no route says it. Changes no route.
class Navigation : public QObject {
    Q_OBJECT
public:
    const NavigationState& state() const { return _state; }
    void setNavItem(NavItem item);
    void navigateToLibrary() { setNavItem(NavItem::library); }
    void navigateToMyAssist() { setNavItem(NavItem::myAssist); }

Q_SIGNALS:
    void stateChanged();

private:
    NavigationState _state;
};

// Released when nobody watches it.
extern const Provider<Navigation> navigationProvider;

}  // namespace tarnwick
