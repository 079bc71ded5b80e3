#pragma once

#include <QPushButton>
#include <QWidget>

#include "controls/assist_card_base.h"

namespace tarnwick {

class ElidedLabel;

// The catalog card's middle: the description in two lines at most, and a footer of the creator
// and how long ago the assistant was updated.
class ToolCardContent : public QWidget {
    Q_OBJECT
public:
    explicit ToolCardContent(QWidget* parent = nullptr);
    void setAssistant(const ScriptModel& script);
    QString creatorShown() const;
    QString updatedShown() const;

private:
    ElidedLabel* _description;
    ElidedLabel* _creator;
    QLabel* _updated;
};

// The catalog card's one button: "添加到我的辅助", or "查看我的辅助" once the assistant is in the
// user's library.
class ToolCardActions : public QWidget {
    Q_OBJECT
public:
    explicit ToolCardActions(QWidget* parent = nullptr);
    void setInLibrary(bool inLibrary);
    bool isInLibrary() const { return _inLibrary; }
    // Runs the button, as a press on it does.
    void press();

Q_SIGNALS:
    void addRequested();
    void openLibraryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLabel();

    QPushButton* _button;
    bool _inLibrary = false;
};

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
