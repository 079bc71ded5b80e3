#pragma once

#include <QList>
#include <functional>
#include <optional>

#include "controls/card_grid_view.h"
#include "pages/cards/breadcrumb_nav.h"
#include "pages/cards/content_views.h"
#include "pages/cards/empty_view.h"
#include "pages/cards/error_view.h"
#include "pages/cards/loading_view.h"
#include "shell/main_shell.h"

namespace tarnwick {

class AssistCardBase;
class ScriptGridModel;

// A page of assistant cards inside the main shell, top to bottom: the breadcrumb (or the page's
// own strip), the page's
// filter bar, then the loading view, the error view, the grid of cards or the empty view, in
// that order of precedence. Ctrl+F puts the focus in the filter bar's search field with its
// text selected.
class CardGridPage : public MainShell {
    Q_OBJECT
public:
    using View = ContentViews::View;

protected:
    struct Skeleton {
        QList<BreadcrumbNav::Item> trail;
        // Makes a strip of the page's own in place of the trail's `BreadcrumbNav` (when set).
        std::function<QWidget*(QWidget* parent)> header;
        // Makes the row below the breadcrumb in the given parent; it holds one search field.
        std::function<QWidget*(QWidget* parent)> filterBar;
        std::function<void()> onRetry;
        CardGridView::Cards cards;
        qreal tileHeight = 0;
        QString gridName;  // the grid's accessible name
        QString emptyIcon;
        int emptyIconSize = 0;
        QString emptyTitle, emptyLine;
    };

    explicit CardGridPage(ProviderContainer& container, QWidget* parent = nullptr);
    // Builds the page; called once from the page's constructor, once what the parts reach is
    // set up.
    void build(Skeleton skeleton);
    // Shows the view the page's state asks for: loading first, then the failure's message,
    // then the grid when the model has rows, else the empty view.
    void showState(bool loading, const std::optional<QString>& errorMessage);
    CardGridView* grid() const { return _grid; }
    ScriptGridModel* model() const { return _model; }
    EmptyView* emptyView() const { return _emptyView; }

private:
    ContentViews* _views = nullptr;
    LoadingView* _loadingView = nullptr;
    ErrorView* _errorView = nullptr;
    CardGridView* _grid = nullptr;
    EmptyView* _emptyView = nullptr;
    ScriptGridModel* _model = nullptr;
};

}  // namespace tarnwick
