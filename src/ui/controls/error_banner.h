#pragma once

#include <QFrame>
#include <QPointer>

namespace tarnwick {

class ClampedTextLabel;

// One error message in a red box, selectable and wrapping.
class ErrorBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;
    // A longer message is cut (with "…") before it is shown anywhere, the tooltip included.
    static constexpr int kLongestMessage = 1000;

    explicit ErrorBanner(const QString& message = {}, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    // The whole message, also when the banner shows it cut.
    QString message() const;
    // Whenever the banner shows or changes, the forms' scroll areas bring `target` (the form's
    // button) into view, so a message never leaves the button out of reach.
    void keepInView(QWidget* target);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void bringTargetIntoView();

    ClampedTextLabel* _text;
    QPointer<QWidget> _target;
};

}  // namespace tarnwick
