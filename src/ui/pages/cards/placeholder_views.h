#pragma once

#include <QStackedWidget>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace tarnwick {

// The card pages' stand-ins for a grid: loading, failed and empty.

// A centred spinner in the primary colour.
class LoadingView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingView(QWidget* parent = nullptr);
};

// Offline icon, "网络连接失败", "请检查网络设置后重试" and "重新加载" for a failure of the network.
// Any other failure (a malformed or oversized answer, a refusal of the service) is not called a
// network failure: the title reads "加载失败" and the line gives the failure's own words.
class ErrorView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorView(std::function<void()> onRetry, QWidget* parent = nullptr);
    // The failure's message, as the notifier holds it.
    void setMessage(const QString& message);

private:
    QPushButton* _retry;
    QLabel* _title;
    QLabel* _line;
};

// A muted icon above a title and a line of advice.
class EmptyView : public QWidget {
    Q_OBJECT
public:
    EmptyView(const QString& iconFile, int iconSize, const QString& title, const QString& line,
              QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& line);

private:
    QLabel* _title;
    QLabel* _line;
};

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
