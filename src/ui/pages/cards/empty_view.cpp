/*
 * Builds the empty-grid placeholder as a vertically centred column of icon, title and advice line.
 * The page can replace the two texts later, while the icon stays as it was constructed.
 */
#include "pages/cards/empty_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "pages/cards/placeholder_parts.h"

namespace tarnwick {

using placeholder::mutedIcon;
using placeholder::textLine;

EmptyView::EmptyView(const QString& iconFile, int iconSize, const QString& title,
                     const QString& text, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emptyView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // The stretches above and below keep the group centred; spacing 0 leaves only the explicit 16
    // and 8 pixel gaps.
    column->addStretch();
    column->addWidget(mutedIcon(iconFile, iconSize, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _title = textLine(title, "emptyTitle", this);
    column->addWidget(_title);
    column->addSpacing(8);
    _line = textLine(text, "placeholderLine", this);
    column->addWidget(_line);
    column->addStretch();
}

// Only the texts change; the icon file and size are fixed at construction.
void EmptyView::setTexts(const QString& title, const QString& text) {
    _title->setText(title);
    _line->setText(text);
}

}  // namespace tarnwick
