#pragma once

#include <QPushButton>

namespace tarnwick {

// A row of the binding section: icon, title, and the value or "绑定" at the right.
class BindingRow : public QPushButton {
    Q_OBJECT
public:
    BindingRow(const QString& icon, const QString& title, const QString& value,
               QWidget* parent = nullptr);
};

}  // namespace tarnwick
