/*
 * Declares the section with the phone and e-mail rows, its two request signals and a way to give
 * the phone row keyboard focus.
 */
#pragma once

#include <QWidget>
#include <optional>

#include "models/user_model.h"

namespace tarnwick {

class BindingRow;

// The phone and e-mail rows.
class BindingOptionsSection : public QWidget {
    Q_OBJECT
public:
    BindingOptionsSection(const std::optional<UserModel>& user, QWidget* parent = nullptr);
    void focusPhoneRow(Qt::FocusReason reason);

Q_SIGNALS:
    void phoneRequested();
    void emailRequested();

private:
    BindingRow* _phone;
    BindingRow* _email;
};

}  // namespace tarnwick
