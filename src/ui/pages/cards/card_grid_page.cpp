/*
 * Assembles a card page from a Skeleton and then switches between its four content views. build
 * stacks the header or breadcrumb, the filter bar and a ContentViews holding the loading, error,
 * grid and empty views, hands the body to the shell through placeContent, and wires Ctrl+F.
 * showState later picks the visible view from the caller's state and the model's row count.
 */
#include "pages/cards/card_grid_page.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include "controls/assist_card_base.h"
#include "controls/search_field.h"
#include "pages/cards/script_grid_model.h"

namespace tarnwick {

CardGridPage::CardGridPage(ProviderContainer& container, QWidget* parent)
    : MainShell(container, nullptr, parent) {}

void CardGridPage::build(Skeleton skeleton) {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("scriptListBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A set header replaces the breadcrumb; the trail is moved into a BreadcrumbNav only when the
    // header is empty.
    column->addWidget(skeleton.header ? skeleton.header(body)
                                      : new BreadcrumbNav(std::move(skeleton.trail), body));
    // filterBar is called without a check, so every Skeleton must supply it.
    QWidget* bar = skeleton.filterBar(body);
    column->addWidget(bar);

    _views = new ContentViews(body);
    _loadingView = new LoadingView(_views);
    _errorView = new ErrorView(std::move(skeleton.onRetry), _views);
    _model = new ScriptGridModel(this);
    _grid = new CardGridView(std::move(skeleton.cards), skeleton.tileHeight, _views);
    _grid->setAccessibleName(skeleton.gridName);
    _grid->setModel(_model);
    _emptyView = new EmptyView(skeleton.emptyIcon, skeleton.emptyIconSize, skeleton.emptyTitle,
                               skeleton.emptyLine, _views);
    // The argument order must follow ContentViews::View, because choose uses the enum's value as
    // the index of the view.
    _views->setViews(_loadingView, _errorView, _grid, _emptyView);
    column->addWidget(_views, 1);
    placeContent(body);

    // The bar must contain a SearchField, because the shortcut's lambda uses it without a null
    // check.
    auto* search = bar->findChild<SearchField*>();
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Ctrl+F fires only while the focus is somewhere inside this page.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [search] {
        search->setFocus(Qt::ShortcutFocusReason);
        search->selectAll();
    });
}

void CardGridPage::showState(bool loading, const std::optional<QString>& errorMessage) {
    // A message given while loading is still true is stored now but not shown yet, because loading
    // wins in choose.
    if (errorMessage) _errorView->setMessage(*errorMessage);
    _views->choose(loading, errorMessage.has_value(), _model->rowCount() > 0);
}

}  // namespace tarnwick
