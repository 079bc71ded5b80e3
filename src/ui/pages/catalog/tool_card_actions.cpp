/*
 * Shows a catalog card's single action button and decides what a press means from _inLibrary:
 * openLibraryRequested when the assistant is in the library, addRequested otherwise. setInLibrary
 * switches the text, icon and a stylesheet property; fitLabel shrinks the font to the card's width
 * on every change and resize; paintEvent draws a tinted shadow only under the add button.
 */
#include "pages/catalog/tool_card_actions.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

#include "theme/app_colors.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

ToolCardActions::ToolCardActions(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toolCardActions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    _button = new QPushButton(this);
    _button->setObjectName(QStringLiteral("cardAction"));
    _button->setFixedHeight(48);
    _button->setIconSize(QSize(14, 14));
    _button->setCursor(Qt::PointingHandCursor);
    // The card holds the keyboard focus and runs the button on Enter or Space.
    _button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, [this] {
        if (_inLibrary)
            Q_EMIT openLibraryRequested();
        else
            Q_EMIT addRequested();
    });
    // setInLibrary returns early when the value is unchanged, so the flag is flipped first to
    // force the initial text, icon and style to be applied.
    _inLibrary = true;
    setInLibrary(false);
}

void ToolCardActions::setInLibrary(bool inLibrary) {
    if (inLibrary == _inLibrary) return;
    _inLibrary = inLibrary;
    if (inLibrary) {
        _button->setText(QStringLiteral("查看我的辅助"));
        _button->setIcon(LucideIcons::icon(QStringLiteral("chevronRight"), AppColors::text, 14));
    } else {
        _button->setText(QStringLiteral("添加到我的辅助"));
        _button->setIcon(LucideIcons::icon(QStringLiteral("plus"), AppColors::onPrimary, 14));
    }
    // The stylesheet keys on this property; unpolish and polish make the style read it again, as a
    // changed property alone does not.
    _button->setProperty("inLibrary", inLibrary);
    _button->style()->unpolish(_button);
    _button->style()->polish(_button);
    fitLabel();
    update();
}

void ToolCardActions::press() {
    _button->click();
}

void ToolCardActions::fitLabel() {
    // The label shrinks to fit a narrow card, down to 10 px.
    QFont font = _button->font();
    int size = 13;
    font.setPixelSize(size);
    // 48 px of the width are kept for the icon and padding; at 200 px wide the text may take 152
    // px, and the font drops one pixel at a time from 13 until it fits or reaches 10.
    const int room = width() - 48;
    // With zero width, before the first layout, the label stays at 13 px; resizeEvent fits it once
    // the width is known.
    while (width() > 0 && size > 10 && QFontMetrics(font).horizontalAdvance(_button->text()) > room)
        font.setPixelSize(--size);
    // The font is only set when it changed, so repeated resizes at the same width do not restyle
    // the button.
    if (font != _button->font()) _button->setFont(font);
}

void ToolCardActions::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLabel();
}

void ToolCardActions::paintEvent(QPaintEvent*) {
    // The primary button stands out with a soft shadow of its own colour.
    if (_inLibrary) return;
    QPainter painter(this);
    paintShadow(painter, QRectF(_button->geometry()),
                ShadowLook{AppColors::withAlpha(AppColors::primary, 0.24), {0, 3}, 6, 8});
}

}  // namespace tarnwick
