/*
 * Builds the catalogue page of all assistants: a breadcrumb, a filter bar whose callbacks write
 * the keyword, tag, sort and order into the script list provider, and a stack of loading, error,
 * grid and empty views. refresh() runs on every change of the script list or the tag list. It
 * refills the filter bar, rebuilds the grid model only when the filter inputs differ from the last
 * build, and chooses the view. A card tap, add request, library request or menu request becomes a
 * navigation or a detached coroutine that toasts its result.
 */
#include "pages/script_list_page.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/script_details_dialog.h"
#include "pages/filter_bar.h"
#include "pages/placeholder_views.h"
#include "pages/script_grid_model.h"
#include "pages/tool_card.h"
#include "pages/tool_card_context_menu.h"
#include "scripts/script_list.h"
#include "shell/navigator.h"
#include "shell/sidebar.h"

namespace tarnwick {

ScriptListPage::ScriptListPage(ProviderContainer& container, QWidget* parent)
    : MainShell(container, nullptr, parent), _container(container) {
    setObjectName(QStringLiteral("page"));
    std::tie(_list, _listSubscription) = container.watch(scriptListProvider);
    std::tie(_tags, _tagsSubscription) = container.watch(tagsProvider);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("scriptListBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BreadcrumbNav(BreadcrumbNav::defaultLibrary(), body));

    ScriptList* list = _list.get();
    FilterBar::Callbacks callbacks;
    // Every callback captures the raw list pointer and only forwards to the provider. The page
    // sees the result through stateChanged.
    callbacks.onKeyword = [list](const QString& keyword) { list->updateKeyword(keyword); };
    callbacks.onTag = [list](std::optional<QString> tag) { list->updateTagId(std::move(tag)); };
    callbacks.onSort = [list](std::optional<QString> key) { list->updateSort(std::move(key)); };
    callbacks.onToggleOrder = [list] { list->toggleSortOrder(); };
    callbacks.onRefresh = [list] {
        startDetached(list->loadData(), QStringLiteral("刷新辅助列表失败"));
    };
    _filterBar = new FilterBar(std::move(callbacks), body);
    column->addWidget(_filterBar);

    _views = new ContentViews(body);
    _loadingView = new LoadingView(_views);
    _errorView = new ErrorView(
        [list] { startDetached(list->loadData(), QStringLiteral("重新加载辅助列表失败")); },
        _views);
    _model = new ScriptGridModel(this);
    CardGridView::Cards cards;
    cards.make = [this](QWidget* host) -> QWidget* { return makeCard(host); };
    cards.bind = [this](QWidget* card, int row) {
        // The in-library flag comes from the model's id set, which setScripts fills from
        // state.myScriptIds.
        static_cast<ToolCard*>(card)->bind(_model->script(row), _model->isInLibrary(row));
    };
    cards.outset = AssistCardBase::shadowOutset();
    _grid = new CardGridView(std::move(cards), 280, _views);
    _grid->setAccessibleName(QStringLiteral("所有辅助"));
    _grid->setModel(_model);
    _emptyView = new EmptyView(QStringLiteral("search-x"), 64, QStringLiteral("未找到相关辅助"),
                               QStringLiteral("试试调整筛选条件"), _views);
    _views->setViews(_loadingView, _errorView, _grid, _emptyView);
    column->addWidget(_views, 1);
    placeContent(body);

    // Ctrl+F: to the search field with its text selected; Esc there clears it.
    auto* find = new QShortcut(QKeySequence::Find, this);
    // With this context, Ctrl+F fires only while focus is on this page or one of its children.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        _filterBar->searchField()->setFocus(Qt::ShortcutFocusReason);
        _filterBar->searchField()->selectAll();
    });

    connect(_list.get(), &ScriptList::stateChanged, this, &ScriptListPage::refresh);
    connect(_tags.get(), &TagList::valueChanged, this, &ScriptListPage::refresh);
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

ScriptListPage::View ScriptListPage::shownView() const {
    return _views->shown();
}

ToolCard* ScriptListPage::cardFor(const QString& id) const {
    for (QWidget* card : _grid->shownCards()) {
        auto* tool = static_cast<ToolCard*>(card);
        if (tool->assistant().id == id) return tool;
    }
    return nullptr;
}

void ScriptListPage::refresh() {
    const ScriptListState& state = _list->state();
    // The first item, "所有标签", carries an empty id. When the tag list has no value, it is the only
    // item.
    QList<DropdownItem> tagItems{{QStringLiteral("所有标签"), QString()}};
    if (const auto& tags = _tags->value())
        for (const TagModel& tag : *tags) tagItems.append({tag.name, tag.id});
    _filterBar->setValues({state.keyword, state.selectedTagId, tagItems, state.selectedSort,
                           state.sortOrder, state.isLoading});

    // Neither isLoading nor errorMessage is part of the snapshot.
    Filtered inputs{state.scripts,       state.myScriptIds,  state.keyword,
                    state.selectedTagId, state.selectedSort, state.sortOrder};
    // The first call always builds, because _filtered starts empty. Later, a change that touches
    // only loading or the error leaves the model, and thus the cards, as they are.
    if (!_filtered || !(*_filtered == inputs)) {
        _model->setScripts(_list->filteredScripts(), state.myScriptIds);
        _filtered = std::move(inputs);
    }

    // The message is set before choose, so the error view already has the text when it is shown.
    if (state.errorMessage) _errorView->setMessage(*state.errorMessage);
    // choose gets whether the list is loading, whether there is an error, and whether the filtered
    // model has any rows.
    _views->choose(state.isLoading, state.errorMessage.has_value(), _model->rowCount() > 0);
}

void ScriptListPage::openLibrary() {
    // The route is replaced, not pushed, so the catalogue is not kept beneath the library.
    if (Navigator* navigator = Navigator::of(this))
        navigator->replace(QStringLiteral("/my-scripts"));
}

void ScriptListPage::handleCardTap(const ScriptModel& script) {
    // A tap on an assistant already in the library opens the library. Any other tap adds it.
    if (_list->state().myScriptIds.contains(script.id)) {
        openLibrary();
        return;
    }
    startDetached(addToMyScripts(script), QStringLiteral("添加到我的辅助失败"));
}

QCoro::Task<> ScriptListPage::addToMyScripts(ScriptModel script) {
    QPointer<ScriptListPage> self(this);
    // The shared copy keeps the list alive while the add is awaited, even if the page goes away.
    const std::shared_ptr<ScriptList> list = _list;
    const bool added = co_await list->addToMyScripts(script);
    if (!self || !Navigator::isCurrentPage(self)) co_return;
    if (added) {
        ToastHelper::showSuccess(self, QStringLiteral("已添加到我的辅助"));
        co_return;
    }
    // The toast reads the list's error message, or a default text when there is none. clearError
    // then drops it from the state, where refresh would otherwise pass it to the error view.
    ToastHelper::showError(self,
                           list->state().errorMessage.value_or(QStringLiteral("添加失败，请重试")));
    list->clearError();
}

QCoro::Task<> ScriptListPage::openContextMenu(ScriptModel script, QPoint globalPosition) {
    QPointer<ScriptListPage> self(this);
    // Membership is read once, when the menu opens, and decides the catalogue entries shown.
    const bool inLibrary = _list->state().myScriptIds.contains(script.id);
    const QList<ToolCardContextMenu::Entry> entries =
        ToolCardContextMenu::catalogEntries(inLibrary);
    const std::optional<QString> value =
        co_await ToolCardContextMenu::show(this, globalPosition, entries);
    if (!self) co_return;
    ToolCardContextMenu::Actions actions;
    actions.details = scriptDetailsAction(this, _container, script);
    // Each action captures the QPointer and checks it before touching the page.
    actions.download = [self, script] {
        if (self) startDetached(self->addToMyScripts(script), QStringLiteral("添加到我的辅助失败"));
    };
    // Favouriting only shows a toast with the script's name, while share and report share the
    // "功能开发中..." toast.
    actions.favorite = [self, script] {
        if (self) ToastHelper::show(self, QStringLiteral("已收藏 ") + script.name);
    };
    const auto soon = [self] {
        if (self) ToastHelper::show(self, QStringLiteral("功能开发中..."));
    };
    actions.share = soon;
    actions.report = soon;
    ToolCardContextMenu::handleAction(value, actions);
}

}  // namespace tarnwick
