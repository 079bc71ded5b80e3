#pragma once

#include <QPushButton>

namespace tarnwick {

// "ID: …" and a copy icon; a press copies the ID.
class UserIdTile : public QPushButton {
    Q_OBJECT
public:
    explicit UserIdTile(const QString& id, QWidget* parent = nullptr);
};

}  // namespace tarnwick
