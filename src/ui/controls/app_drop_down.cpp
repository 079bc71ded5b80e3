#include "controls/app_drop_down.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>

#include "theme/app_colors.h"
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
    if (width > 0) setFixedWidth(width);
    setFixedHeight(height);
    setStyleSheet(
        QStringLiteral(
            "QFrame#dropDown { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(AppColors::fieldFill.name(), AppColors::border.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    if (leading) row->addWidget(leading);
    _text = new QLabel(this);
    _text->setMinimumWidth(0);
    row->addWidget(_text, 1);
    _arrow = new QLabel(this);
    _arrow->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(_arrow);
    refresh();
}

AppDropDown::~AppDropDown() {
    // The open menu goes first, without calling back into this half-destroyed field.
    if (_menu) {
        disconnect(_menu, nullptr, this, nullptr);
        delete _menu.data();
    }
}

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
    _text->setText(_text->fontMetrics().elidedText(text, Qt::ElideRight, qMax(40, _text->width())));
    _text->setToolTip(text);
    _text->setStyleSheet(
        QStringLiteral("font-size: 14px; color: %1; background: transparent; border: none;")
            .arg((chosen ? AppColors::text : AppColors::muted).name()));
    const QPixmap arrow =
        LucideIcons::controlIcon(QStringLiteral("chevron-down"), AppColors::muted).pixmap(20, 20);
    _arrow->setPixmap(arrowRotation() ? arrow.transformed(QTransform().rotate(180)) : arrow);
}

void AppDropDown::toggle() {
    if (isOpen())
        close();
    else
        open();
}

void AppDropDown::open() {
    auto* menu = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("dropDownMenu"));
    menu->setStyleSheet(
        QStringLiteral(
            "QFrame#dropDownMenu { background: white; border: 1px solid %1; border-radius: 8px; }")
            .arg(AppColors::border.name()));
    auto* column = new QVBoxLayout(menu);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    const auto selected = selectedIndex();
    for (int i = 0; i < _items.size(); ++i) {
        auto* rowButton = new QPushButton(_items[i].label, menu);
        rowButton->setObjectName(QStringLiteral("dropDownRow"));
        rowButton->setCursor(Qt::PointingHandCursor);
        const bool isSelected = selected && *selected == i;
        QColor highlight = AppColors::primary;
        highlight.setAlphaF(0.1);
        rowButton->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 10px 12px; border: none; "
                           "border-radius: 6px; "
                           "font-size: 14px; background: %1; color: %2; font-weight: %3; }"
                           "QPushButton:hover { background: %4; }")
                .arg(isSelected ? highlight.name(QColor::HexArgb) : QStringLiteral("transparent"),
                     (isSelected ? AppColors::primary : AppColors::text).name(),
                     isSelected ? QStringLiteral("500") : QStringLiteral("400"),
                     AppColors::fieldFill.name()));
        if (isSelected) {
            rowButton->setIcon(
                LucideIcons::controlIcon(QStringLiteral("check"), AppColors::primary));
            rowButton->setLayoutDirection(Qt::RightToLeft);
        }
        connect(rowButton, &QPushButton::clicked, this, [this, i] { choose(i); });
        column->addWidget(rowButton);
    }
    menu->setFixedWidth(width());
    menu->setMaximumHeight(300);
    menu->adjustSize();
    menu->move(mapToGlobal(QPoint(0, height() + 4)));
    connect(menu, &QObject::destroyed, this, [this] { refresh(); });
    _menu = menu;
    menu->show();
    refresh();
}

void AppDropDown::close() {
    if (_menu) {
        disconnect(_menu, nullptr, this, nullptr);
        _menu->close();
    }
    _menu.clear();
    refresh();
}

void AppDropDown::choose(int index) {
    if (index < 0 || index >= _items.size()) return;
    const QVariant value = _items[index].value;
    close();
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
