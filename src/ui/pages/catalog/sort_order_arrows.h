#pragma once

#include <QString>
#include <QToolButton>

namespace tarnwick {

// The two arrows in front of the sort field: the one of the current order is drawn darker. A
// press turns the order round without opening the menu.
class SortOrderArrows : public QToolButton {
    Q_OBJECT
public:
    explicit SortOrderArrows(QWidget* parent = nullptr);
    void setOrder(const QString& order);
    QString order() const { return _order; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _order = QStringLiteral("desc");
};

}  // namespace tarnwick
