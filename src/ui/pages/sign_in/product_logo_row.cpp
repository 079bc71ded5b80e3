/*
 * Lays out a row with a 48-pixel tile holding the 40-pixel app logo and the product name beside
 * it; equal stretches on both sides keep the pair centred.
 */
#include "pages/sign_in/product_logo_row.h"

#include <QHBoxLayout>
#include <QLabel>

#include "theme/app_theme.h"

namespace tarnwick {

ProductLogoRow::ProductLogoRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("logoTile"));
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(appLogo(40));
    row->addWidget(tile);
    auto* name = new QLabel(QStringLiteral("塔恩维克"), this);
    name->setObjectName(QStringLiteral("authLogoName"));
    row->addWidget(name);
    row->addStretch(1);
}

}  // namespace tarnwick
