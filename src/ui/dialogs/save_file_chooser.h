#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "provider_container.h"

class QWidget;

namespace tarnwick {

// Asks the user where to save a file: the system's save dialog, opened with open() over the
// window and awaited, never a nested event loop. Nothing when the user cancels.
class SaveFileChooser {
public:
    virtual ~SaveFileChooser() = default;
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget* over, QString title,
                                                               QString suggestedPath,
                                                               QString filter) = 0;
};

// The toolkit's file dialog.
class QtSaveFileChooser final : public SaveFileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget* over, QString title,
                                                       QString suggestedPath,
                                                       QString filter) override;
};

// The chooser the diagnostics export asks: the toolkit's unless overridden.
extern const Provider<SaveFileChooser> saveFileChooserProvider;

}  // namespace tarnwick
