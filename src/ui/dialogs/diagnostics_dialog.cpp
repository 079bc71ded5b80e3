/*
 * Shows facts about the local installation and the most recent log lines, with buttons to copy
 * them or export them to a file. The facts are collected once, in the constructor. `showFacts`
 * draws the rows by parsing the source's summary text, so the screen, the clipboard and the
 * exported file all rest on the same `_facts`. `checkSecureStore` runs after construction, stores
 * its finding in `_facts` and redraws. Export asks for a path through the save-file chooser, then
 * writes through the source.
 */
#include "dialogs/diagnostics_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "controls/fact_rows.h"
#include "controls/toast_helper.h"
#include "date_formatter.h"
#include "detached_task.h"
#include "dialogs/save_file_chooser.h"
#include "infrastructure_providers.h"
#include "platform/clipboard.h"

namespace tarnwick {

namespace {
DialogFrame::Look diagnosticsLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("诊断信息");
    look.icon = QStringLiteral("circle-help");
    look.iconSize = 18;
    look.iconBadge = true;
    look.width = 600;
    return look;
}
}  // namespace

// `_container` is kept as a reference and used by the button slots, so the container must outlive
// the dialog.
DiagnosticsDialog::DiagnosticsDialog(QWidget* over, ProviderContainer& container)
    : DialogFrame(over, diagnosticsLook()),
      _container(container),
      _source(container.read(diagnosticsSourceProvider)) {
    setObjectName(QStringLiteral("diagnosticsDialog"));
    QWidget* host = card();
    body()->setSpacing(12);
    body()->addWidget(FactRows::divider(host));
    auto* note = new QLabel(
        QStringLiteral("以下信息只保存在本机，不会自动上传；发送给客服前可以先查看全部内容。"),
        host);
    note->setObjectName(QStringLiteral("diagnosticsNote"));
    note->setWordWrap(true);
    body()->addWidget(note);
    _rows = FactRows::grid();
    body()->addLayout(_rows);
    auto* logLabel = FactRows::caption(
        QStringLiteral("最近 %1 行日志").arg(DiagnosticsSource::kLogLinesShown), host);
    body()->addWidget(logLabel);
    _log = new QPlainTextEdit(host);
    _log->setObjectName(QStringLiteral("diagnosticsLog"));
    _log->setReadOnly(true);
    _log->setTabChangesFocus(true);
    _log->setLineWrapMode(QPlainTextEdit::NoWrap);
    _log->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // The log box takes its accessible name from the caption, and the caption's buddy is the box.
    _log->setAccessibleName(logLabel->text());
    _log->setFixedHeight(180);
    logLabel->setBuddy(_log);
    body()->addWidget(_log);

    _copy = new QPushButton(QStringLiteral("复制诊断信息"), host);
    _copy->setObjectName(QStringLiteral("diagnosticsCopy"));
    _copy->setProperty("role", QStringLiteral("outlined"));
    _export = new QPushButton(QStringLiteral("导出诊断文件"), host);
    _export->setObjectName(QStringLiteral("diagnosticsExport"));
    _export->setProperty("role", QStringLiteral("primary"));
    addButtonRow({_copy, _export});

    connect(_copy, &QPushButton::clicked, this, [this] {
        // `tryRead` allows the clipboard to be missing: in that case nothing is copied and no
        // toast appears.
        if (const auto clipboard = _container.tryRead(clipboardProvider)) {
            clipboard->setText(summaryText());
            ToastHelper::showSuccess(this, QStringLiteral("诊断信息已复制"));
        }
    });
    connect(_export, &QPushButton::clicked, this,
            [this] { startDetached(exportFile(), QStringLiteral("导出诊断文件失败")); });

    // The facts are collected before they are first shown; the secure-store check, which is
    // awaited, fills in its part later and redraws.
    _facts = _source->collect();
    showFacts();
    startDetached(checkSecureStore(), QStringLiteral("检查安全存储失败"));
}

QString DiagnosticsDialog::summaryText() const {
    return _source->summaryText(_facts);
}

void DiagnosticsDialog::showFacts() {
    // The summary's own lines, so that what is shown is what is copied and exported.
    const QStringList lines = summaryText().split(QLatin1Char('\n'));
    int row = 0;
    for (const QString& text : lines) {
        if (text.isEmpty()) break;  // the log follows below, in its own box
        const qsizetype colon = text.indexOf(QStringLiteral(": "));
        FactRows::set(_rows, row, text.left(colon), text.mid(colon + 2), card());
        ++row;
    }
    FactRows::keepRows(_rows, row);
    // The log box shows the stored last log lines, joined with newlines and passed through
    // `withoutHome`.
    _log->setPlainText(DiagnosticsSource::withoutHome(_facts.lastLogLines.join(QLatin1Char('\n'))));
    fitContent();
}

QCoro::Task<> DiagnosticsDialog::checkSecureStore() {
    QPointer<DiagnosticsDialog> self(this);
    // A local copy of the shared source stays alive across the await even if the dialog is
    // destroyed.
    const auto source = _source;
    const std::optional<QString> problem = co_await source->checkSecureStore();
    // A finding that arrives after the dialog was destroyed is dropped.
    if (!self) co_return;
    _facts.secureStoreChecked = true;
    _facts.secureStoreProblem = problem;
    showFacts();
}

QCoro::Task<> DiagnosticsDialog::exportFile() {
    // While the chooser is open, a second click does nothing.
    if (_exporting) co_return;
    _exporting = true;
    QPointer<DiagnosticsDialog> self(this);
    const auto source = _source;
    const auto chooser = _container.read(saveFileChooserProvider);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name carries the date and time to the second, so exports made at different
    // moments get different suggested names in the documents folder.
    const QString suggested = QDir(folder).filePath(
        QStringLiteral("tarnwick-diagnostics-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".txt"));
    const QString title = QStringLiteral("导出诊断文件");
    const QString filter = QStringLiteral("文本文件 (*.txt)");
    const std::optional<QString> path =
        co_await chooser->chooseSaveFile(this, title, suggested, filter);
    // If the dialog was destroyed while the chooser was open, the task returns without touching
    // any member.
    if (!self) co_return;
    _exporting = false;
    // A cancelled chooser or an empty path writes nothing and shows no toast.
    if (!path || path->isEmpty()) co_return;
    // The file is written from the same `_facts` that are on screen, including the secure-store
    // finding once it has arrived.
    const tarnwick::Result<void> written = source->writeExport(_facts, *path);
    if (written.isSuccess())
        ToastHelper::showSuccess(this, QStringLiteral("诊断文件已导出"));
    else
        ToastHelper::showError(this, written.failure().message());
}

// The task finishes when the dialog closes and yields nothing; it returns at once when `context`
// is null.
QCoro::Task<> showDiagnosticsDialog(QWidget* context, ProviderContainer& container) {
    if (!context) co_return;
    QPointer<QWidget> window = context->window();
    auto* dialog = new DiagnosticsDialog(window, container);
    dialog->open();
    co_await dialog->result();
}

}  // namespace tarnwick
