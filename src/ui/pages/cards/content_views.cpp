/*
 * Holds a card page's four content views in a stack and shows the one the page's state selects,
 * using the View enum as the index.
 */
#include "pages/cards/content_views.h"

namespace tarnwick {

ContentViews::ContentViews(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("contentViews"));
}

void ContentViews::setViews(QWidget* loading, QWidget* error, QWidget* grid, QWidget* empty) {
    QWidget* views[] = {loading, error, grid, empty};
    // Slot i holds the view for View value i, so the arguments come in the enum's order, and
    // setViews must run before choose.
    for (int i = 0; i < 4; ++i) {
        _views[i] = views[i];
        addWidget(views[i]);
    }
}

void ContentViews::choose(bool loading, bool failed, bool hasRows) {
    // For example, loading false, failed true and hasRows true picks Error: a failure hides even a
    // filled grid.
    const View view = loading   ? View::Loading
                      : failed  ? View::Error
                      : hasRows ? View::Grid
                                : View::Empty;
    setCurrentWidget(_views[static_cast<int>(view)]);
}

}  // namespace tarnwick
