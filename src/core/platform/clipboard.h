#pragma once

#include <QString>

namespace tarnwick {

// The system clipboard: what the client copies for the user.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
};

}  // namespace tarnwick
