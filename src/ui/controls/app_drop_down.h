#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantAnimation>
#include <functional>
#include <optional>

class QLabel;

namespace tarnwick {

struct DropdownItem {
    QString label;
    QVariant value;
};

// A field that opens a list of items below itself; the selected item is highlighted with a
// check mark. A tap outside closes it without a change.
class AppDropDown : public QFrame {
    Q_OBJECT
public:
    AppDropDown(QList<DropdownItem> items, std::optional<QVariant> selected, QString hint,
                std::function<void(const QVariant&)> onChanged, int width = -1, int height = 44,
                QWidget* leading = nullptr, QWidget* parent = nullptr);
    ~AppDropDown() override;

    void setSelected(std::optional<QVariant> value);
    void setItems(QList<DropdownItem> items);
    // Where the arrow stands now, on its way between 0 (closed) and 180 (open).
    qreal arrowAngle() const { return _arrowAngle; }

    void close();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString shownText() const;
    bool isOpen() const { return !_menu.isNull(); }
    void toggle();
    // Where the arrow turns to, in degrees: 0 closed, 180 open.
    int arrowRotation() const { return isOpen() ? 180 : 0; }
    void open();
    // Chooses the item in row `index` of the open menu, as a tap on it does.
    void choose(int index);
    void refresh();
    void turnArrow();
    void drawArrow();
    std::optional<int> selectedIndex() const;

    QList<DropdownItem> _items;
    std::optional<QVariant> _selected;
    QString _hint;
    std::function<void(const QVariant&)> _onChanged;
    QLabel* _text;
    QLabel* _arrow;
    QPointer<QFrame> _menu;
    QVariantAnimation _arrowTurn;
    qreal _arrowAngle = 0;
};

}  // namespace tarnwick
