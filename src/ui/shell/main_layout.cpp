/*
 * Builds the signed-in frame: layOutShellFrame fills a page with a top bar over a row of sidebar
 * and content, and MainLayout uses it with a sidebar that has no selection and no destination
 * callback, repainting whenever the navigation notifier changes.
 */
#include "shell/main_layout.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "navigation/navigation.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"

namespace tarnwick {

QWidget* layOutShellFrame(QWidget* page, ProviderContainer& container, Sidebar* sidebar,
                          QWidget* content, TopBar** topBarOut) {
    page->setObjectName(QStringLiteral("page"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* topBar = new TopBar(container, page);
    column->addWidget(topBar);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    column->addLayout(row, 1);
    row->addWidget(sidebar);
    // Without content an empty placeholder takes the stretching slot, so the sidebar keeps its
    // place and the caller gets a content widget back.
    if (!content) {
        content = new QWidget(page);
        content->setObjectName(QStringLiteral("emptyContent"));
    }
    row->addWidget(content, 1);
    if (topBarOut) *topBarOut = topBar;
    return content;
}

MainLayout::MainLayout(ProviderContainer& container, QWidget* content, QWidget* parent)
    : QWidget(parent) {
    _navigation = Watched(container, navigationProvider, this, &Navigation::stateChanged,
                          [this] { update(); });
    _sidebar = new Sidebar(container, std::nullopt, {}, this);
    _content = layOutShellFrame(this, container, _sidebar, content);
}

}  // namespace tarnwick
