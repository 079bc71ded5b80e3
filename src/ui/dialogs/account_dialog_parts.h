#pragma once

#include <QString>

#include "controls/dialog_frame.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tarnwick {

// Pieces the account dialogs share.

// The frame of the binding dialogs: radius 16, at most 448 wide, margin 24, no cross, not
// closed by a click outside.
DialogFrame::Look accountDialogLook();

// A 64-unit light-orange circle holding an icon, the title (18, semi-bold) and the subtitle.
QWidget* dialogHeader(const QString& iconFile, const QString& title, const QString& subtitle,
                      QWidget* parent, QLabel** titleOut = nullptr, QLabel** subtitleOut = nullptr);
// A light-orange box with an information icon and a dark-orange line of advice.
QFrame* tipBox(const QString& text, QWidget* parent);
// A text link in the primary colour.
QPushButton* linkButton(const QString& text, QWidget* parent);
// A verification code as the field keeps it: any characters but white space, at most
// `maxLength`; from a longer paste, its one run of `maxLength` letters and digits.
QString codeFromInput(const QString& text, int maxLength);
// The code field takes any characters (a code may hold letters), at most `maxLength`, and
// keeps the code of a pasted sentence ("验证码：123 456" gives 123456).
void acceptCode(QLineEdit* edit, int maxLength);

}  // namespace tarnwick
