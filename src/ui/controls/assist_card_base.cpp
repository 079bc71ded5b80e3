/*
 * Builds and draws the frame shared by assistant cards. The constructor lays out a column that is
 * inset by the shadow outset plus 16, holding a header row, a fixed row of three tag chips and a
 * separator; the setters later slot the content and actions views in below. setAssistant fills the
 * header and chips from a ScriptModel. paintEvent draws the shadow and the rounded card itself,
 * choosing the look from the hover, raise and focus state that the pointer and focus handlers
 * keep. A left press and release inside cardRect make a tap that calls the stored callback, and
 * menu requests go out as a signal carrying a global point.
 */
#include "controls/assist_card_base.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "controls/elided_label.h"
#include "controls/server_text.h"
#include "theme/app_colors.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// Corner radius shared by the shadow look and the card outline.
constexpr int kRadius = 16;
// The chip labels are made once in the constructor and reused by setAssistant, so tags past the
// third are never shown.
constexpr int kShownTags = 3;

QLabel* iconLabel(const QIcon& icon, int size, QWidget* parent) {
    QLabel* label = LucideIcons::label(icon, size, parent);
    label->setObjectName(QStringLiteral("cardIcon"));
    return label;
}
}  // namespace

AssistCardBase::AssistCardBase(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("assistCard"));
    // Mouse tracking delivers move events with no button held, which mouseMoveEvent needs to
    // follow the pointer across the edge of cardRect. Qt's hover attribute is off because the
    // hovered state is kept by hand.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);

    _column = new QVBoxLayout(this);
    // The content sits inside cardRect with 16 of padding on each side: left 12+16=28, top
    // 8+16=24, right 28, bottom 16+16=32.
    const QMargins outset = shadowOutset();
    _column->setContentsMargins(outset.left() + 16, outset.top() + 16, outset.right() + 16,
                                outset.bottom() + 16);
    _column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    _iconBox = new QWidget(this);
    _iconBox->setObjectName(QStringLiteral("cardIconBox"));
    _iconBox->setAttribute(Qt::WA_StyledBackground);
    _iconBox->setFixedSize(44, 44);
    _iconLayout = new QHBoxLayout(_iconBox);
    _iconLayout->setContentsMargins(0, 0, 0, 0);
    _defaultIcon = iconLabel(
        LucideIcons::controlIcon(QStringLiteral("puzzle"), AppColors::primaryText), 24, _iconBox);
    _iconLayout->addWidget(_defaultIcon, 0, Qt::AlignCenter);
    header->addWidget(_iconBox);
    _name = new ElidedLabel(1, 0, this);
    _name->setObjectName(QStringLiteral("cardName"));
    // Stretch 1 gives the name all of the header's spare width and pushes the version label to the
    // right edge.
    header->addWidget(_name, 1);
    _version = new QLabel(this);
    _version->setObjectName(QStringLiteral("cardVersion"));
    _version->setTextFormat(Qt::PlainText);
    // The cap matches the 96 px elision width that setAssistant uses for the version text.
    _version->setMaximumWidth(96);
    header->addWidget(_version);
    _column->addLayout(header);

    _tagRow = new QWidget(this);
    _tagRow->setObjectName(QStringLiteral("cardTags"));
    auto* tags = new QHBoxLayout(_tagRow);
    tags->setContentsMargins(0, 0, 0, 0);
    tags->setSpacing(6);
    for (int i = 0; i < kShownTags; ++i) {
        auto* chip = new QLabel(_tagRow);
        chip->setObjectName(QStringLiteral("tagChip"));
        chip->setTextFormat(Qt::PlainText);
        chip->setMaximumWidth(110);
        tags->addWidget(chip);
        _tags << chip;
    }
    // The trailing stretch keeps the visible chips packed to the left when fewer than three are
    // shown.
    tags->addStretch();
    _column->addWidget(_tagRow);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("cardSeparator"));
    separator->setFixedHeight(1);
    _column->addWidget(separator);
}

void AssistCardBase::setAssistant(const ScriptModel& script) {
    // The model is stored so that assistant() can hand it back.
    _script = script;
    _name->setFullText(script.name);
    setAccessibleName(boundedText(script.name));
    setAccessibleDescription(boundedText(script.description));
    const QString version = script.version.value_or(QString());
    // An absent or empty version hides the label; for example "1.2" becomes "v1.2" and is elided
    // on the right to 96 px.
    _version->setVisible(!version.isEmpty());
    if (!version.isEmpty()) {
        const QString text = QStringLiteral("v") + version;
        _version->setText(_version->fontMetrics().elidedText(text, Qt::ElideRight, 96));
    }
    // With five tags the first three fill the chips and the rest are dropped; with one tag only
    // chip 0 shows and the other two are hidden.
    for (int i = 0; i < kShownTags; ++i) {
        QLabel* chip = _tags[i];
        if (i < script.tags.size()) {
            const QString tag = boundedText(script.tags[i], 40);
            chip->setText(chip->fontMetrics().elidedText(tag, Qt::ElideRight, 94));
            // The accessible name keeps the bounded but unelided tag, and tagsShown reads it back
            // from there.
            chip->setAccessibleName(tag);
            chip->show();
        } else {
            chip->hide();
        }
    }
    // The whole row is hidden when there are no tags, so the column spacing leaves no empty gap.
    _tagRow->setVisible(!script.tags.isEmpty());
    // A rebound card under a still pointer: hovered follows where the pointer is.
    setHovered(isVisible() && cardRect().contains(mapFromGlobal(QCursor::pos())) && underMouse());
}

void AssistCardBase::setContentView(QWidget* content) {
    // The previous content view is deleted (deleting null does nothing) before the new one takes
    // its place.
    delete _content;
    _content = content;
    // The view is inserted above an existing actions view, so content always precedes actions
    // whatever the setter order. Header, tags, separator and actions give a count of 4, so the
    // insert goes at index 3. Stretch 1 lets the content take the spare height.
    if (content) _column->insertWidget(_column->count() - (_actions ? 1 : 0), content, 1);
}

void AssistCardBase::setActionsView(QWidget* actions) {
    delete _actions;
    _actions = actions;
    // The actions view is appended after everything else, once any previous one has been deleted.
    if (actions) _column->addWidget(actions);
}

void AssistCardBase::setIconView(QWidget* icon) {
    // Passing null brings the default puzzle icon back into view.
    _defaultIcon->setVisible(!icon);
    if (icon) {
        icon->setParent(_iconBox);
        _iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    }
}

void AssistCardBase::setTapCallback(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    // The pointing cursor is shown only while a callback is set; an empty function restores the
    // arrow.
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString AssistCardBase::nameShown() const {
    const QStringList lines = _name->shownLines();
    // The first line the elided name shows, or an empty string when it shows none.
    return lines.isEmpty() ? QString() : lines.first();
}

QStringList AssistCardBase::tagsShown() const {
    QStringList shown;
    for (const QLabel* chip : _tags)
        if (!chip->isHidden()) shown << chip->accessibleName();
    return shown;
}

void AssistCardBase::setHovered(bool hovered) {
    // The early return spares a repaint on every mouse move. A change repaints only when the card
    // rises on hover, because a plain card looks the same hovered or not.
    if (hovered == _hovered) return;
    _hovered = hovered;
    if (_raisedOnHover) update();
}

void AssistCardBase::setRaisedOnHover(bool raised) {
    _raisedOnHover = raised;
    update();
}

bool AssistCardBase::isRaised() const {
    // Focus raises only cards that rise on hover; a focused library card is marked but not raised.
    return _raisedOnHover && (_hovered || hasFocus());
}

void AssistCardBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    // Raised (a catalog card hovered or focused): the primary border and glow. A library card
    // holding the keyboard focus shows the primary border on its plain shadow.
    const bool raised = isRaised();
    // Marked selects the primary border. A focused library card is marked without being raised, so
    // it gets the primary border over the plain shadow.
    const bool marked = raised || hasFocus();
    const ShadowLook look =
        raised ? ShadowLook{AppColors::withAlpha(AppColors::primary, 0.15), {0, 4}, 12, kRadius}
               : ShadowLook{AppColors::withAlpha(AppColors::shade, 0.04), {0, 4}, 10, kRadius};
    paintShadow(painter, card, look);
    // The edge is inset by half the pen so the stroke stays inside the card, and the radius
    // shrinks by the same half so the outer curve keeps kRadius. With a pen of 2 the inset is 1
    // and the radius 15.
    const qreal pen = marked ? 2 : 1;
    const QRectF edge = card.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(QPen(marked ? AppColors::primary.colour() : AppColors::border.colour(), pen));
    painter.setBrush(AppColors::surface.colour());
    painter.drawRoundedRect(edge, kRadius - pen / 2, kRadius - pen / 2);
}

void AssistCardBase::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // The widget also covers the shadow margin, so entering only that margin does not count as
    // hovering the card.
    setHovered(cardRect().contains(event->position().toPoint()));
}

void AssistCardBase::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void AssistCardBase::mouseMoveEvent(QMouseEvent* event) {
    // This depends on the mouse tracking turned on in the constructor.
    setHovered(cardRect().contains(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void AssistCardBase::mousePressEvent(QMouseEvent* event) {
    // Only a left press inside cardRect starts a tap. It is accepted so the release comes back
    // here, while presses in the shadow margin go to the base class.
    _pressed =
        event->button() == Qt::LeftButton && cardRect().contains(event->position().toPoint());
    if (_pressed) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AssistCardBase::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs both the press and the release inside the card, so dragging off the card before
    // letting go cancels it.
    const bool tap = _pressed && event->button() == Qt::LeftButton &&
                     cardRect().contains(event->position().toPoint());
    // The flag is cleared before the callback runs, so a callback that hides or rebinds the card
    // leaves no pending press behind.
    _pressed = false;
    if (tap && _onTap) {
        event->accept();
        _onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AssistCardBase::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus changes the border colour and can change the raised look, so the card repaints.
    update();
}

void AssistCardBase::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void AssistCardBase::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Press and hover are cleared so a card that is shown again neither starts out raised nor
    // finishes a tap from a press made before it was hidden.
    _pressed = false;
    setHovered(false);
}

void AssistCardBase::requestContextMenu() {
    // The point is the centre of the card proper, not the centre of the widget with its shadow
    // margin.
    Q_EMIT contextMenuRequested(mapToGlobal(cardRect().center()));
}

void AssistCardBase::contextMenuEvent(QContextMenuEvent* event) {
    // Keyboard and other non-mouse requests open the menu at the card's centre, while a mouse
    // request uses the pointer's global position. The event is accepted either way so it does not
    // reach the parent.
    if (event->reason() != QContextMenuEvent::Mouse) {
        requestContextMenu();
    } else {
        Q_EMIT contextMenuRequested(event->globalPos());
    }
    event->accept();
}

}  // namespace tarnwick
