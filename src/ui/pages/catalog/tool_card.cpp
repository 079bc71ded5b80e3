/*
 * Makes a catalog tile on AssistCardBase: a fixed gamepad icon, a ToolCardContent in the middle
 * and a ToolCardActions button at the bottom. bind pushes a script into all three parts, and the
 * button's signals are re-emitted as the card's own, so the page only connects to the card.
 * Keyboard handling maps Enter and Space to the button and Shift+F10 to the context menu, passing
 * everything else to the base class.
 */
#include "pages/catalog/tool_card.h"

#include "pages/catalog/tool_card_actions.h"
#include "pages/catalog/tool_card_content.h"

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
    // A tap on the card body is emitted as tapped; the page decides whether that opens the library
    // or adds the assistant.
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
    // Keypad keys carry KeypadModifier; masking it lets the numeric Enter count as an unmodified
    // Enter.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A modified Enter or Space falls through to the base class instead of pressing the
            // button.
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
    // The menu key and other keys are left to AssistCardBase.
    AssistCardBase::keyPressEvent(event);
}

}  // namespace tarnwick
