#pragma once

#include <QCoroTask>
#include <memory>

#include "models/script_models.h"
#include "pages/cards/card_grid_page.h"
#include "watched.h"

namespace tarnwick {

class FilterBar;
class ScriptList;
class TagList;
class ToolCard;

// "/scripts": the catalog. The breadcrumb, the filter bar and, below, the loading view, the
// error view, the grid of catalog cards or the empty view, in that order of precedence.
class ScriptListPage : public CardGridPage {
    Q_OBJECT
public:
    explicit ScriptListPage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    // A tap on a card: the library when the assistant is in it, else adding it.
    void handleCardTap(const ScriptModel& script);
    // Adds the assistant to the library and says how that went, while the page is shown.
    QCoro::Task<> addToMyScripts(ScriptModel script);
    QCoro::Task<> openContextMenu(ScriptModel script, QPoint globalPosition);
    void refresh();
    void openLibrary();
    ToolCard* makeCard(QWidget* parent);

    ProviderContainer& _container;
    Watched<ScriptList> _list;
    Watched<TagList> _tags;

    FilterBar* _filterBar = nullptr;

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
