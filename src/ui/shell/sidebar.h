#pragma once

#include <QFrame>
#include <QList>
#include <functional>
#include <optional>

#include "watched.h"

class QToolButton;

namespace tarnwick {

class Navigation;

// The narrow column of the two main destinations: "辅助库" and "我的辅助".
class Sidebar : public QFrame {
    Q_OBJECT
public:
    // Without an index the selection follows the navigation notifier; without a callback a
    // press goes to that notifier too.
    Sidebar(ProviderContainer& container, std::optional<int> selectedIndex = std::nullopt,
            std::function<void(int)> onDestination = {}, QWidget* parent = nullptr);

    int selectedIndex() const { return _selected; }
    void setSelectedIndex(int index);
    QToolButton* item(int index) const { return _items.value(index); }

private:
    void press(int index);
    void refresh();

    Watched<Navigation> _navigation;
    std::function<void(int)> _onDestination;
    bool _followsNotifier;
    int _selected = 0;
    QList<QToolButton*> _items;
    QList<QFrame*> _indicators;
};

}  // namespace tarnwick
