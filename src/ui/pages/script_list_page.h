#pragma once

#include <QCoroTask>
#include <memory>

#include "models/script_models.h"
#include "pages/placeholder_views.h"
#include "provider_container.h"
#include "shell/main_shell.h"

class QStackedWidget;

namespace tarnwick {

class CardGridView;
class FilterBar;
class ScriptGridModel;
class ScriptList;
class TagList;
class ToolCard;

// "/scripts": the catalog. The breadcrumb, the filter bar and, below, the loading view, the
// error view, the grid of catalog cards or the empty view, in that order of precedence.
class ScriptListPage : public MainShell {
    Q_OBJECT
public:
    using View = ContentViews::View;

    explicit ScriptListPage(ProviderContainer& container, QWidget* parent = nullptr);

    View shownView() const;
    FilterBar* filterBar() const { return _filterBar; }
    CardGridView* grid() const { return _grid; }
    ScriptGridModel* model() const { return _model; }
    ErrorView* errorView() const { return _errorView; }
    EmptyView* emptyView() const { return _emptyView; }
    // The card showing the assistant `id`, when it is on screen.
    ToolCard* cardFor(const QString& id) const;

    // A tap on a card: the library when the assistant is in it, else adding it.
    void handleCardTap(const ScriptModel& script);
    // Adds the assistant to the library and says how that went, while the page is shown.
    QCoro::Task<> addToMyScripts(ScriptModel script);
    QCoro::Task<> openContextMenu(ScriptModel script, QPoint globalPosition);

private:
    void refresh();
    void openLibrary();
    ToolCard* makeCard(QWidget* parent);

    ProviderContainer& _container;
    std::shared_ptr<ScriptList> _list;
    ProviderSubscription _listSubscription;
    std::shared_ptr<TagList> _tags;
    ProviderSubscription _tagsSubscription;

    FilterBar* _filterBar;
    ContentViews* _views;
    LoadingView* _loadingView;
    ErrorView* _errorView;
    CardGridView* _grid;
    EmptyView* _emptyView;
    ScriptGridModel* _model;

    // What the shown list was last made from.
    struct Filtered {
        QList<ScriptModel> scripts;
        QSet<QString> libraryIds;
        QString keyword;
        std::optional<QString> tagId, sortKey;
        QString sortOrder;
        bool operator==(const Filtered&) const = default;
    };
    std::optional<Filtered> _filtered;
};

}  // namespace tarnwick
