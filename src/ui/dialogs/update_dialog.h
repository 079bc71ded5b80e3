#pragma once

#include <QCoroTask>
#include <memory>

#include "controls/dialog_frame.h"
#include "models/client_version.h"
#include "watched.h"

class QLabel;
class QProgressBar;

namespace tarnwick {

class Spinner;
class UpdateNotifier;

// An available client update: notes, size, date, current version; download with progress,
// then the installer starts by itself. A forced update cannot be declined or closed.
class UpdateDialog : public DialogFrame {
    Q_OBJECT
public:
    UpdateDialog(QWidget* over, ProviderContainer& container, ClientVersionCheckResponse response);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void refresh();
    bool closable() const;
    void pressPrimary();

    Watched<UpdateNotifier> _notifier;
    ClientVersionCheckResponse _response;
    bool _wasDownloaded = false;
    QLabel* _info;
    QWidget* _progressBox;
    QProgressBar* _progress;
    QLabel* _progressText;
    QWidget* _installingBox;
    QLabel* _error;
    QPushButton* _skip;
    QPushButton* _primary;
};

// Opens the update dialog for `response` over `context`'s window.
QCoro::Task<> showUpdateDialog(QWidget* context, ProviderContainer& container,
                               ClientVersionCheckResponse response);

}  // namespace tarnwick
