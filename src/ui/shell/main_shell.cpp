/*
 * Builds the signed-in frame for routed pages, with an overlay above everything and a sidebar
 * whose selection follows the shell's route. Sidebar presses go to onDestination, which replaces
 * the current route.
 */
#include "shell/main_shell.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "shell/main_layout.h"
#include "shell/navigator.h"
#include "shell/running_assist_overlay.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"

namespace tarnwick {

int MainShell::indexForRoute(const QString& routeName) {
    return routeName == QLatin1String("/my-scripts") ? 1 : 0;
}

MainShell::MainShell(ProviderContainer& container, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    _sidebar = new Sidebar(
        container, 0, [this](int i) { onDestination(i); }, this);
    _content = layOutShellFrame(this, container, _sidebar, content, &_topBar);
    // Above the whole column, on every signed-in page.
    _overlay = new RunningAssistOverlay(container, this);
}

void MainShell::placeContent(QWidget* content) {
    // replaceWidget finds the old content inside the nested row and hands back its layout item,
    // which is deleted along with the old widget.
    QLayoutItem* replaced = layout()->replaceWidget(_content, content);
    delete replaced;
    delete _content;
    _content = content;
    // The new content is a later child and would stack above the overlay, so the overlay is raised
    // again.
    _overlay->bringToFront();
}

void MainShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncWithRoute();
}

void MainShell::syncWithRoute() {
    const int derived = indexForRoute(Navigator::routeOf(this));
    if (derived == _selected) return;
    _selected = derived;
    _sidebar->setSelectedIndex(_selected);
}

void MainShell::onDestination(int index) {
    // Refreshing the selection first makes the check below compare with the route actually shown,
    // for example 0 on the profile page.
    syncWithRoute();
    const QString target = index == 1 ? QStringLiteral("/my-scripts") : QStringLiteral("/scripts");
    Navigator* navigator = Navigator::of(this);
    const QString current = navigator ? navigator->currentRouteName() : QString();
    // A press on the destination already shown changes nothing; "辅助库" pressed on a page
    // that also highlights it (the profile) still opens the catalog.
    if (index == _selected && current == target) return;
    _selected = index;
    _sidebar->setSelectedIndex(index);
    if (navigator && current != target) navigator->replace(target);
}

}  // namespace tarnwick
