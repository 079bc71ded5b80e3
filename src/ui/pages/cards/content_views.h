#pragma once

#include <QStackedWidget>

namespace tarnwick {

// The content area of a card page: loading, failed, the grid or empty, decided in that order.
class ContentViews : public QStackedWidget {
    Q_OBJECT
public:
    enum class View { Loading, Error, Grid, Empty };
    explicit ContentViews(QWidget* parent = nullptr);
    void setViews(QWidget* loading, QWidget* error, QWidget* grid, QWidget* empty);
    void choose(bool loading, bool failed, bool hasRows);

private:
    QWidget* _views[4] = {};
};

}  // namespace tarnwick
