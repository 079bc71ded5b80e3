#pragma once

#include <QWidget>

#include "watched.h"

namespace tarnwick {

class Auth;
class Navigation;
class RunningAssistOverlay;
class Sidebar;
class TopBar;

// The frame of a signed-in page: the top bar across, the sidebar on the left and the page's
// content beside it. The sidebar's selection comes from the route the shell sits in.
class MainShell : public QWidget {
    Q_OBJECT
public:
    MainShell(ProviderContainer& container, QWidget* content = nullptr, QWidget* parent = nullptr);

    // "/my-scripts" → 1, every other name → 0.
    static int indexForRoute(const QString& routeName);

protected:
    void showEvent(QShowEvent* event) override;
    // Puts a page's content where the empty content area was.
    void placeContent(QWidget* content);

private:
    void syncWithRoute();
    void onDestination(int index);

    TopBar* _topBar;
    Sidebar* _sidebar;
    QWidget* _content;
    RunningAssistOverlay* _overlay;
    int _selected = 0;
};

}  // namespace tarnwick
