#pragma once

#include <QLineEdit>
#include <functional>

class QAction;

namespace tarnwick {

// The catalog and library search box: search icon, hint, and a clear button while not empty.
class SearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchField(const QString& initialText = QString(),
                         std::function<void(const QString&)> onChanged = {},
                         QWidget* parent = nullptr);

    // The owner's text; taken when it differs from what the box holds.
    void setInitialText(const QString& text);
    bool isClearButtonShown() const;
    void clearText();

protected:
    // Esc empties a field that holds text.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshClearButton();

    std::function<void(const QString&)> _onChanged;
    QAction* _clear;
};

}  // namespace tarnwick
