#pragma once

#include "platform/file_revealer.h"

namespace tarnwick {

// Windows: "explorer /select,<path>" started with an argument list; elsewhere the file's folder
// through the system's URL handler.
class QtFileRevealer final : public FileRevealer {
public:
    bool reveal(const QString& path) override;
};

}  // namespace tarnwick
