#pragma once

#include <QWidget>

#include "watched.h"

namespace tarnwick {

class Navigation;
class Sidebar;
class TopBar;

// Lays out a signed-in page: the top bar across `page`, below it `sidebar` on the left and
// `content` beside it (an empty content area when none). Returns the content; `topBarOut`, when
// given, gets the top bar.
QWidget* layOutShellFrame(QWidget* page, ProviderContainer& container, Sidebar* sidebar,
                          QWidget* content, TopBar** topBarOut = nullptr);

// The same frame driven by the navigation notifier instead of routes.
class MainLayout : public QWidget {
    Q_OBJECT
public:
    MainLayout(ProviderContainer& container, QWidget* content = nullptr, QWidget* parent = nullptr);

private:
    Watched<Navigation> _navigation;
    Sidebar* _sidebar;
    QWidget* _content;
};

}  // namespace tarnwick
