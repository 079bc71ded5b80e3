#pragma once

#include <QWidget>

class QLabel;

namespace tarnwick {

// A card page's stand-in for an empty grid: a muted icon above a title and a line of advice.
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

}  // namespace tarnwick
