#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <optional>

#include "models/user_model.h"

namespace tarnwick {

class UserIdTile;

// Avatar, name (or "用户") and, with a user, the ID tile, on a light-orange band.
class UserProfileHeader : public QFrame {
    Q_OBJECT
public:
    UserProfileHeader(const std::optional<UserModel>& user, std::function<void(QString)> onCopy,
                      QWidget* parent = nullptr);
    // Puts the focus on the ID tile; false when there is none (no user).
    bool focusIdTile();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserIdTile* _idTile = nullptr;
};

}  // namespace tarnwick
