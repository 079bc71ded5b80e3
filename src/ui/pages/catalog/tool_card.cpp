#include "pages/catalog/tool_card.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/elided_label.h"
#include "date_formatter.h"
#include "theme/app_colors.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
QLabel* smallIcon(const QString& name, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("cardIcon"));
    icon->setFixedSize(14, 14);
    LucideIcons::show(icon, LucideIcons::icon(name, AppColors::muted, 14), 14);
    return icon;
}
}  // namespace

ToolCardContent::ToolCardContent(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("toolCardContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Two lines of 13 px at 1.4: a box of fixed height.
    _description = new ElidedLabel(2, 1.4, this);
    _description->setObjectName(QStringLiteral("cardDescription"));
    _description->setFixedHeight(37);
    column->addWidget(_description);
    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    footer->addWidget(smallIcon(QStringLiteral("user"), this));
    _creator = new ElidedLabel(1, 0, this);
    _creator->setObjectName(QStringLiteral("cardFooterText"));
    footer->addWidget(_creator, 1);
    footer->addSpacing(8);
    footer->addWidget(smallIcon(QStringLiteral("clock"), this));
    _updated = new QLabel(this);
    _updated->setObjectName(QStringLiteral("cardFooterText"));
    footer->addWidget(_updated);
    column->addLayout(footer);
}

void ToolCardContent::setAssistant(const ScriptModel& script) {
    _description->setFullText(script.description);
    _creator->setFullText(script.creatorName);
    _updated->setText(DateFormatter::formatRelativeTime(script.updatedAt));
}

QString ToolCardContent::creatorShown() const {
    const QStringList lines = _creator->shownLines();
    return lines.isEmpty() ? QString() : lines.first();
}

QString ToolCardContent::updatedShown() const {
    return _updated->text();
}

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
    const int room = width() - 48;
    while (width() > 0 && size > 10 && QFontMetrics(font).horizontalAdvance(_button->text()) > room)
        font.setPixelSize(--size);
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

ToolCard::ToolCard(QWidget* parent) : AssistCardBase(parent) {
    setObjectName(QStringLiteral("toolCard"));
    setRaisedOnHover(true);  // the catalog's cards rise under the pointer
    auto* gamepad = new QLabel;
    gamepad->setObjectName(QStringLiteral("cardIcon"));
    gamepad->setFixedSize(24, 24);
    LucideIcons::show(gamepad, LucideIcons::icon(QStringLiteral("gamepad2"), std::nullopt, 24), 24);
    setIconView(gamepad);
    _content = new ToolCardContent(this);
    setContentView(_content);
    _actions = new ToolCardActions(this);
    setActionsView(_actions);
    setTapCallback([this] { Q_EMIT tapped(); });
    connect(_actions, &ToolCardActions::addRequested, this, &ToolCard::addRequested);
    connect(_actions, &ToolCardActions::openLibraryRequested, this,
            &ToolCard::openLibraryRequested);
}

void ToolCard::bind(const ScriptModel& script, bool inLibrary) {
    setAssistant(script);
    _content->setAssistant(script);
    _actions->setInLibrary(inLibrary);
}

void ToolCard::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (mods == Qt::NoModifier) {
                _actions->press();
                return;
            }
            break;
        case Qt::Key_F10:
            if (mods == Qt::ShiftModifier) {
                requestContextMenu();
                return;
            }
            break;
        default:
            break;
    }
    AssistCardBase::keyPressEvent(event);
}

}  // namespace tarnwick
