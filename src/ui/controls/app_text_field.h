#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <optional>

class QLabel;
class QToolButton;

namespace tarnwick {

// A labelled single-line input: label row, a box whose border shows error, focus or idle (with
// a soft glow around the box while focused), an optional eye button for passwords, and an error
// line below.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString hint;
        bool obscured = false;
        bool showVisibilityToggle = false;
        QString prefixIcon;  // a catalog icon name, or empty
        // The eye shows what a press does (open eye while hidden) instead of the state
        // (struck-through eye while hidden).
        bool eyeShowsAction = false;
        // The focus border (and glow) wins over the error border while the field has the focus.
        bool focusOverError = false;
    };
    explicit AppTextField(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return _edit; }
    QString text() const { return _edit->text(); }
    void setText(const QString& text) { _edit->setText(text); }

    void setErrorText(const std::optional<QString>& error);
    const std::optional<QString>& errorText() const { return _errorText; }
    // The owner's obscured flag; the eye button's state goes back to it.
    void setObscured(bool obscured);
    bool isObscured() const { return _edit->echoMode() == QLineEdit::Password; }

Q_SIGNALS:
    // The eye button was pressed; `obscured` is the new state.
    void obscuredToggled(bool obscured);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The focus glow, drawn here beneath the box: the box's own children stay drawn directly.
    void paintEvent(QPaintEvent* event) override;

private:
    // "error", "focused" or "idle": what the box's border shows now (the box's "state").
    QString borderState() const;
    void refreshBox();

    QLabel* _label = nullptr;
    QFrame* _box;
    QLineEdit* _edit;
    QToolButton* _eye = nullptr;
    QLabel* _error;
    std::optional<QString> _errorText;
    bool _eyeShowsAction = false;
    bool _focusOverError = false;
};

}  // namespace tarnwick
