/*
 * Clipboard implementation that writes plain text through the Qt application clipboard.
 */
#pragma once

#include "platform/clipboard.h"

namespace tarnwick {

class QtClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};

}  // namespace tarnwick
