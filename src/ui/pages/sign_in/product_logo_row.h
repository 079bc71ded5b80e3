#pragma once

#include <QWidget>

namespace tarnwick {

// The narrow layout's logo row: the logo on a white tile beside the product name, centred.
class ProductLogoRow : public QWidget {
    Q_OBJECT
public:
    explicit ProductLogoRow(QWidget* parent = nullptr);
};

}  // namespace tarnwick
