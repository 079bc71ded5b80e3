/*
 * Opens the toolkit's save dialog without a nested loop over a window and awaits its answer
 * through a relay object. It returns the first selected path, or nothing on cancel. The provider
 * builds this chooser for the container.
 */
#include "dialogs/save_file_chooser.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>
#include <memory>

#include "controls/dialog_frame.h"
#include "controls/dialog_result_relay.h"

namespace tarnwick {

QCoro::Task<std::optional<QString>> QtSaveFileChooser::chooseSaveFile(QWidget* over, QString title,
                                                                      QString suggestedPath,
                                                                      QString filter) {
    QPointer<QFileDialog> dialog =
        new QFileDialog(over ? over->window() : nullptr, title, suggestedPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets '.txt'.
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer arrives also when the window takes the dialog with it.
    const auto relay = std::make_unique<DialogResultRelay>();
    QObject::connect(dialog, &QFileDialog::finished, relay.get(), &DialogResultRelay::answered);
    // If the dialog is destroyed without finishing, e.g. together with its window, the relay still
    // answers Rejected, so the await cannot hang.
    QObject::connect(dialog, &QObject::destroyed, relay.get(),
                     [r = relay.get()] { Q_EMIT r->answered(QDialog::Rejected); });
    dialog->open();
    const int result = co_await qCoro(relay.get(), &DialogResultRelay::answered);
    // The QPointer is checked again because the dialog, deleted on close, may already be gone when
    // the await resumes.
    if (result != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}

const Provider<SaveFileChooser> saveFileChooserProvider(
    QStringLiteral("saveFileChooserProvider"),
    [](ProviderContainer&) { return std::make_shared<QtSaveFileChooser>(); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick
