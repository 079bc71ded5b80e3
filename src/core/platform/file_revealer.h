#pragma once

#include <QString>

namespace tarnwick {

// Shows a file in the system's file manager: on Windows its folder with the file selected,
// elsewhere its folder. False when the system refused.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    virtual bool reveal(const QString& path) = 0;
};

}  // namespace tarnwick
