#pragma once

#include <QCoroTask>
#include <memory>

#include "controls/dialog_frame.h"
#include "datasources/diagnostics_source.h"
#include "provider_container.h"

class QGridLayout;
class QLabel;
class QPlainTextEdit;

namespace tarnwick {

// "诊断信息": what support needs to know, readable before anything leaves the machine — the
// client, the system, the service's host, the secure store, the assistants folder and its free
// space, the last log lines. "复制诊断信息" puts the summary on the clipboard, "导出诊断文件"
// writes it with the log files and the masked preferences to a file the user picks. Nothing is
// uploaded.
class DiagnosticsDialog : public DialogFrame {
    Q_OBJECT
public:
    DiagnosticsDialog(QWidget* over, ProviderContainer& container);

    // What is shown, as the clipboard and the file get it.
    QString summaryText() const;

private:
    void showFacts();
    QCoro::Task<> checkSecureStore();
    QCoro::Task<> exportFile();

    ProviderContainer& _container;
    std::shared_ptr<DiagnosticsSource> _source;
    DiagnosticsFacts _facts;
    QGridLayout* _rows;
    QPlainTextEdit* _log;
    QPushButton* _copy;
    QPushButton* _export;
    bool _exporting = false;
};

// Shows the diagnostics dialog over `context`'s window.
QCoro::Task<> showDiagnosticsDialog(QWidget* context, ProviderContainer& container);

}  // namespace tarnwick
