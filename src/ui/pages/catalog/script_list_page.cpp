/*
 * Runs the catalog page on the shared card-grid frame. The constructor fills a Skeleton with a
 * filter bar factory, card make/bind hooks and the empty view, then calls build; the ScriptList
 * and TagList watchers both feed refresh, which pushes their state into the filter bar and, only
 * when the filter inputs changed, into the grid model. Card taps, add buttons and context menus
 * start detached coroutines that guard the page with a QPointer across each await, because the
 * page can be destroyed or no longer shown while they wait.
 */
#include "pages/catalog/script_list_page.h"

#include <QPointer>

#include "controls/card_grid_view.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/script_details_dialog.h"
#include "pages/cards/breadcrumb_nav.h"
#include "pages/cards/script_grid_model.h"
#include "pages/cards/tool_card_context_menu.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/tool_card.h"
#include "scripts/script_list.h"
#include "scripts/tag_list.h"
#include "shell/navigator.h"

namespace tarnwick {

ScriptListPage::ScriptListPage(ProviderContainer& container, QWidget* parent)
    : CardGridPage(container, parent), _container(container) {
    setObjectName(QStringLiteral("page"));
    _list = Watched(container, scriptListProvider);
    _tags = Watched(container, tagsProvider);

    // The filter bar's callbacks capture this raw pointer, so they depend on _list holding the
    // ScriptList for as long as the bar exists.
    ScriptList* list = _list.get();
    Skeleton skeleton;
    skeleton.trail = BreadcrumbNav::defaultLibrary();
    // build calls this factory, which stores the bar in _filterBar; refresh uses _filterBar, so
    // build must run before the first refresh below.
    skeleton.filterBar = [this, list](QWidget* host) {
        FilterBar::Callbacks callbacks;
        callbacks.onKeyword = [list](const QString& keyword) { list->updateKeyword(keyword); };
        callbacks.onTag = [list](std::optional<QString> tag) { list->updateTagId(std::move(tag)); };
        callbacks.onSort = [list](std::optional<QString> key) { list->updateSort(std::move(key)); };
        callbacks.onToggleOrder = [list] { list->toggleSortOrder(); };
        callbacks.onRefresh = [list] {
            startDetached(list->loadData(), QStringLiteral("刷新辅助列表失败"));
        };
        return _filterBar = new FilterBar(std::move(callbacks), host);
    };
    skeleton.onRetry = [list] {
        startDetached(list->loadData(), QStringLiteral("重新加载辅助列表失败"));
    };
    skeleton.cards.make = [this](QWidget* host) -> QWidget* { return makeCard(host); };
    skeleton.cards.bind = [this](QWidget* card, int row) {
        // Grid cells are reused, so each bind takes the script and its library flag fresh from the
        // model by row.
        static_cast<ToolCard*>(card)->bind(model()->script(row), model()->isInLibrary(row));
    };
    skeleton.cards.outset = AssistCardBase::shadowOutset();
    skeleton.tileHeight = 280;
    skeleton.gridName = QStringLiteral("所有辅助");
    skeleton.emptyIcon = QStringLiteral("search-x");
    skeleton.emptyIconSize = 64;
    skeleton.emptyTitle = QStringLiteral("未找到相关辅助");
    skeleton.emptyLine = QStringLiteral("试试调整筛选条件");
    build(std::move(skeleton));

    connect(_list.get(), &ScriptList::stateChanged, this, &ScriptListPage::refresh);
    connect(_tags.get(), &TagList::valueChanged, this, &ScriptListPage::refresh);
    // One explicit refresh so the page reflects the current state without waiting for the first
    // signal.
    refresh();
}

ToolCard* ScriptListPage::makeCard(QWidget* parent) {
    auto* card = new ToolCard(parent);
    connect(card, &ToolCard::tapped, this, [this, card] { handleCardTap(card->assistant()); });
    connect(card, &ToolCard::addRequested, this, [this, card] {
        startDetached(addToMyScripts(card->assistant()), QStringLiteral("添加到我的辅助失败"));
    });
    connect(card, &ToolCard::openLibraryRequested, this, &ScriptListPage::openLibrary);
    connect(card, &ToolCard::contextMenuRequested, this, [this, card](const QPoint& at) {
        startDetached(openContextMenu(card->assistant(), at), QStringLiteral("辅助菜单出错"));
    });
    return card;
}

void ScriptListPage::refresh() {
    const ScriptListState& state = _list->state();
    // The all-tags entry always comes first; with no tag data yet it is the only one.
    QList<DropdownItem> tagItems{{QStringLiteral("所有标签"), QString()}};
    if (const auto& tags = _tags->value())
        for (const TagModel& tag : *tags) tagItems.append({tag.name, tag.id});
    _filterBar->setValues({state.keyword, state.selectedTagId, tagItems, state.selectedSort,
                           state.sortOrder, state.isLoading});

    // Only these inputs change what filteredScripts returns; loading and error changes leave the
    // model alone, so the grid is not reset on every loading flip.
    Filtered inputs{state.scripts,       state.myScriptIds,  state.keyword,
                    state.selectedTagId, state.selectedSort, state.sortOrder};
    if (!_filtered || !(*_filtered == inputs)) {
        model()->setScripts(_list->filteredScripts(), state.myScriptIds);
        _filtered = std::move(inputs);
    }

    // The frame picks loading, error, grid or empty view from these two values.
    showState(state.isLoading, state.errorMessage);
}

void ScriptListPage::openLibrary() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->replace(QStringLiteral("/my-scripts"));
}

void ScriptListPage::handleCardTap(const ScriptModel& script) {
    // A tap never adds a duplicate: an assistant already in the library only leads to the library
    // page.
    if (_list->state().myScriptIds.contains(script.id)) {
        openLibrary();
        return;
    }
    startDetached(addToMyScripts(script), QStringLiteral("添加到我的辅助失败"));
}

QCoro::Task<> ScriptListPage::addToMyScripts(ScriptModel script) {
    // Both guards outlive the await: the QPointer reports whether the page still exists, and the
    // shared pointer keeps the list alive to read its error afterwards.
    QPointer<ScriptListPage> self(this);
    const std::shared_ptr<ScriptList> list = _list.shared();
    const bool added = co_await list->addToMyScripts(script);
    // No toast when the user has left the page while the add was running.
    if (!self || !Navigator::isCurrentPage(self)) co_return;
    if (added) {
        ToastHelper::showSuccess(self, QStringLiteral("已添加到我的辅助"));
        co_return;
    }
    ToastHelper::showError(self,
                           list->state().errorMessage.value_or(QStringLiteral("添加失败，请重试")));
    // The error is cleared after being shown, so a later success or refresh does not show it
    // again.
    list->clearError();
}

QCoro::Task<> ScriptListPage::openContextMenu(ScriptModel script, QPoint globalPosition) {
    QPointer<ScriptListPage> self(this);
    // Read before the await so the menu's entries match the state at the moment of the right
    // click.
    const bool inLibrary = _list->state().myScriptIds.contains(script.id);
    const QList<ToolCardContextMenu::Entry> entries =
        ToolCardContextMenu::catalogEntries(inLibrary);
    const std::optional<QString> value =
        co_await ToolCardContextMenu::show(this, globalPosition, entries);
    // The menu can stay open a long time; if the page was destroyed meanwhile, no action runs.
    if (!self) co_return;
    ToolCardContextMenu::Actions actions;
    actions.details = scriptDetailsAction(this, _container, script);
    // Each action checks self again because it captures the QPointer, not the page.
    actions.download = [self, script] {
        if (self) startDetached(self->addToMyScripts(script), QStringLiteral("添加到我的辅助失败"));
    };
    actions.favorite = [self, script] {
        if (self) ToastHelper::show(self, QStringLiteral("已收藏 ") + script.name);
    };
    // Share and report both only show the same in-progress toast.
    const auto soon = [self] {
        if (self) ToastHelper::show(self, QStringLiteral("功能开发中..."));
    };
    actions.share = soon;
    actions.report = soon;
    ToolCardContextMenu::handleAction(value, actions);
}

}  // namespace tarnwick
