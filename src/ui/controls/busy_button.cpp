/*
 * Implements a dialog's primary button, which swaps its label for a centred spinner while busy,
 * and a factory for its outlined companion button. Both set a "role" dynamic property and a fixed
 * height of 48.
 */
#include "controls/busy_button.h"

#include "controls/spinner.h"

namespace tarnwick {

BusyButton::BusyButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setObjectName(QStringLiteral("dialogPrimary"));
    setProperty("role", QStringLiteral("primary"));
    setFixedHeight(48);
    setCursor(Qt::PointingHandCursor);
    _spinner = new Spinner(20, 2, AppColors::onPrimary, this);
    _spinner->hide();
}

void BusyButton::setBusy(bool busy) {
    // The early return keeps a second setBusy(true) from saving the already emptied text over the
    // real one.
    if (busy == _busy) return;
    _busy = busy;
    if (busy) _text = text();
    // The name stays for assistive technology while the spinner stands in for the text.
    setAccessibleName(busy ? _text : QString());
    setText(busy ? QString() : _text);
    setEnabled(!busy);
    _spinner->setVisible(busy);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The spinner is recentred on every resize: a 300 by 48 button with the 20 px spinner puts it
    // at (140, 14).
    _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
}

QPushButton* outlinedButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("dialogOutlined"));
    button->setProperty("role", QStringLiteral("outlined"));
    button->setFixedHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace tarnwick
