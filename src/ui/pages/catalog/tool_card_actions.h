#pragma once

#include <QPushButton>
#include <QWidget>

namespace tarnwick {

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

}  // namespace tarnwick
