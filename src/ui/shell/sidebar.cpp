/*
 * Builds a fixed-width column of two destination buttons, each with an indicator strip on its
 * left, and marks one of them as selected. The selection comes from the constructor index or
 * setSelectedIndex. When no index is given, it comes instead from the navigation notifier's
 * current item, which refresh rereads on every stateChanged. A press goes to the callback when
 * there is one, else to the notifier. refresh recolours every icon, sets the "selected" style
 * state and shows only the selected item's indicator.
 */
#include "shell/sidebar.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "navigation/navigation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
struct Destination {
    const char16_t* label;
    const char* icon;
};
// The order is the index: press and refresh both treat index 1 as "my assist" and any other index
// as the library.
constexpr Destination kDestinations[] = {{u"辅助库", "package"}, {u"我的辅助", "gamepad2"}};
}  // namespace

Sidebar::Sidebar(ProviderContainer& container, std::optional<int> selectedIndex,
                 std::function<void(int)> onDestination, QWidget* parent)
    : QFrame(parent), _onDestination(std::move(onDestination)), _followsNotifier(!selectedIndex) {
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(96);

    // The notifier is fetched only when something needs it. With both an index and a callback it
    // stays empty, and press never reaches it because the callback returns first.
    if (_followsNotifier || !_onDestination) {
        _navigation = Watched(container, navigationProvider);
        if (_followsNotifier)
            connect(_navigation.get(), &Navigation::stateChanged, this, [this] { refresh(); });
    }
    // When following the notifier this 0 is provisional; the refresh at the end of the constructor
    // overwrites it.
    _selected = selectedIndex.value_or(0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 1, 0);
    column->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        auto* holder = new QWidget(this);
        holder->setFixedHeight(80);
        auto* button = new QToolButton(holder);
        button->setObjectName(QStringLiteral("navItem"));
        button->setText(QString::fromUtf16(kDestinations[i].label));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(28, 28));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setGeometry(0, 0, 95, 80);
        // i is captured by value so each button reports its own index.
        connect(button, &QToolButton::clicked, this, [this, i] { press(i); });
        auto* indicator = new QFrame(holder);
        // Inside the 80-high holder a 64-high strip at y = 8 leaves 8 px above and 8 below, so it
        // sits vertically centred.
        indicator->setGeometry(0, 8, 4, 64);
        indicator->setObjectName(QStringLiteral("navIndicator"));
        _items << button;
        _indicators << indicator;
        column->addWidget(holder);
    }
    column->addStretch();
    refresh();
}

// While following the notifier, refresh replaces this value with the notifier's item at once.
void Sidebar::setSelectedIndex(int index) {
    _selected = index;
    refresh();
}

void Sidebar::press(int index) {
    if (_onDestination) {
        _onDestination(index);
        return;
    }
    if (index == 1)
        _navigation->navigateToMyAssist();
    else
        _navigation->navigateToLibrary();
}

void Sidebar::refresh() {
    if (_followsNotifier && _navigation)
        _selected = _navigation->state().currentItem == NavItem::myAssist ? 1 : 0;
    for (int i = 0; i < _items.size(); ++i) {
        // An out-of-range selection such as 5 leaves every item unselected and every indicator
        // hidden.
        const bool on = i == _selected;
        const AppColors::Role ink = on ? AppColors::primaryText : AppColors::muted;
        _items[i]->setIcon(LucideIcons::icon(QString::fromLatin1(kDestinations[i].icon), ink, 28));
        AppTheme::setStyleState(_items[i], "selected", on);
        _indicators[i]->setVisible(on);
    }
}

}  // namespace tarnwick
