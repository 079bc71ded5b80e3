#pragma once

#include <QPushButton>
#include <QWidget>

#include "controls/assist_card_base.h"

namespace tarnwick {

class ToolCardActions;
class ToolCardContent;

// One tile of the catalog on the shared card frame. Enter or Space runs its button; the menu key,
// Shift+F10 or the right mouse button ask for the context menu.
class ToolCard : public AssistCardBase {
    Q_OBJECT
public:
    explicit ToolCard(QWidget* parent = nullptr);
    void bind(const ScriptModel& script, bool inLibrary);

Q_SIGNALS:
    void tapped();
    void addRequested();
    void openLibraryRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ToolCardContent* _content;
    ToolCardActions* _actions;
};

}  // namespace tarnwick
