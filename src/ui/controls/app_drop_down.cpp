/*
 * Shows a one-line field that opens a popup list of its items below itself and hands a tapped
 * item's value to onChanged. The selection is kept as a value, not an index: selectedIndex looks
 * it up in the items each time, so setItems and setSelected may come in either order, and a value
 * that matches no item shows the hint. The popup is held through a QPointer; refresh and turnArrow
 * run whenever it goes, either from its destroyed signal or directly in close, which disconnects
 * that signal first so they run once.
 */
#include "controls/app_drop_down.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

AppDropDown::AppDropDown(QList<DropdownItem> items, std::optional<QVariant> selected, QString hint,
                         std::function<void(const QVariant&)> onChanged, int width, int height,
                         QWidget* leading, QWidget* parent)
    : QFrame(parent),
      _items(std::move(items)),
      _selected(std::move(selected)),
      _hint(std::move(hint)),
      _onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("dropDown"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_hint);
    // A width of zero or below leaves the width to the layout; the height is always fixed, 44 by
    // default.
    if (width > 0) setFixedWidth(width);
    setFixedHeight(height);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    if (leading) row->addWidget(leading);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("dropDownText"));
    _text->setMinimumWidth(0);
    row->addWidget(_text, 1);
    _arrow = new QLabel(this);
    _arrow->setObjectName(QStringLiteral("dropDownArrow"));
    _arrow->setFixedSize(20, 20);
    row->addWidget(_arrow);
    // The arrow turns by half a turn over 200 ms as the menu opens, and back as it closes.
    _arrowTurn.setDuration(200);
    _arrowTurn.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&_arrowTurn, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
        _arrowAngle = angle.toReal();
        drawArrow();
    });
    onThemeChange(this, [this] { drawArrow(); });
    refresh();
}

AppDropDown::~AppDropDown() {
    // The open menu goes first, without calling back into this half-destroyed field.
    if (_menu) {
        disconnect(_menu, nullptr, this, nullptr);
        // Deleted here rather than left to QObject's child cleanup, which runs only after this
        // class's members are already gone.
        delete _menu.data();
    }
}

// When several items share the value, the first one wins.
std::optional<int> AppDropDown::selectedIndex() const {
    if (!_selected) return std::nullopt;
    for (int i = 0; i < _items.size(); ++i)
        if (_items[i].value == *_selected) return i;
    return std::nullopt;
}

QString AppDropDown::shownText() const {
    const auto index = selectedIndex();
    return index ? _items[*index].label : _hint;
}

void AppDropDown::setSelected(std::optional<QVariant> value) {
    _selected = std::move(value);
    refresh();
}

void AppDropDown::setItems(QList<DropdownItem> items) {
    _items = std::move(items);
    refresh();
}

void AppDropDown::refresh() {
    const bool chosen = selectedIndex().has_value();
    const QString text = shownText();
    // The floor of 40 px lets a label not yet laid out (width 0) still show some characters; the
    // full text stays in the tooltip.
    _text->setText(_text->fontMetrics().elidedText(text, Qt::ElideRight, qMax(40, _text->width())));
    _text->setToolTip(text);
    // The field's purpose and, once chosen, the value: "排序方式：名称".
    setAccessibleName(chosen ? _hint + QStringLiteral("：") + text : _hint);
    AppTheme::setStyleState(_text, "state",
                            chosen ? QStringLiteral("chosen") : QStringLiteral("hint"));
    drawArrow();
}

// Starts from where the arrow stands now, not from 0 or 180, so closing within 200 ms of opening
// turns back smoothly from mid-way; arrowRotation reads isOpen, so _menu must already be set or
// cleared.
void AppDropDown::turnArrow() {
    _arrowTurn.stop();
    _arrowTurn.setStartValue(_arrowAngle);
    _arrowTurn.setEndValue(qreal(arrowRotation()));
    _arrowTurn.start();
}

void AppDropDown::drawArrow() {
    // Painted at the device pixel ratio so the 20 px arrow stays sharp on dense screens, rotated
    // about the canvas centre (10, 10).
    const qreal dpr = devicePixelRatioF();
    QPixmap canvas(QSize(20, 20) * dpr);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(10, 10);
    painter.rotate(_arrowAngle);
    painter.translate(-10, -10);
    LucideIcons::controlIcon(QStringLiteral("chevron-down"), AppColors::muted)
        .paint(&painter, QRect(0, 0, 20, 20));
    painter.end();
    _arrow->setPixmap(canvas);
}

void AppDropDown::toggle() {
    if (isOpen())
        close();
    else
        open();
}

void AppDropDown::open() {
    // A Qt::Popup closes itself on a click outside; WA_DeleteOnClose then deletes it, which
    // empties _menu and fires destroyed.
    auto* menu = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("dropDownMenu"));
    // The rows scroll inside a menu of at most 300 pixels.
    auto* outer = new QVBoxLayout(menu);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(menu);
    scroll->setObjectName(QStringLiteral("dropDownScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("dropDownRows"));
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    const auto selected = selectedIndex();
    for (int i = 0; i < _items.size(); ++i) {
        auto* rowButton = new QPushButton(_items[i].label, menu);
        rowButton->setObjectName(QStringLiteral("dropDownRow"));
        rowButton->setCursor(Qt::PointingHandCursor);
        const bool isSelected = selected && *selected == i;
        rowButton->setProperty("selected", isSelected);
        if (isSelected) {
            rowButton->setIcon(
                LucideIcons::controlIcon(QStringLiteral("check"), AppColors::primaryText));
            rowButton->setLayoutDirection(Qt::RightToLeft);
        }
        // The index is captured, not the value, so choose checks it against _items again in case
        // setItems ran while the menu was open.
        connect(rowButton, &QPushButton::clicked, this, [this, i] { choose(i); });
        column->addWidget(rowButton);
    }
    scroll->setWidget(rows);
    menu->setFixedWidth(width());
    menu->setFixedHeight(qMin(300, rows->sizeHint().height() + 2));
    // itemAt(i) is row i because only the row buttons are added to the column.
    if (selected) scroll->ensureWidgetVisible(column->itemAt(*selected)->widget());
    menu->move(mapToGlobal(QPoint(0, height() + 4)));
    connect(menu, &QObject::destroyed, this, [this] {
        refresh();
        turnArrow();
    });
    // Set before refresh and turnArrow so both see the menu open and the arrow heads for 180.
    _menu = menu;
    menu->show();
    refresh();
    turnArrow();
}

void AppDropDown::close() {
    if (_menu) {
        disconnect(_menu, nullptr, this, nullptr);
        _menu->close();
    }
    // Deletion through WA_DeleteOnClose is deferred, so the pointer is cleared by hand for isOpen
    // to read closed at once.
    _menu.clear();
    refresh();
    turnArrow();
}

void AppDropDown::choose(int index) {
    if (index < 0 || index >= _items.size()) return;
    // Copied before close and the callback, since the callback may replace _items through
    // setItems.
    const QVariant value = _items[index].value;
    close();
    // Only the value is reported; the shown selection changes once the owner calls setSelected.
    if (_onChanged) _onChanged(value);
}

void AppDropDown::mousePressEvent(QMouseEvent* event) {
    toggle();
    event->accept();
}

void AppDropDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down) {
        open();
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace tarnwick
