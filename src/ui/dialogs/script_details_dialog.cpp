/*
 * Shows a script's details from three sources: facts recorded on this machine, read synchronously
 * from the repository at construction; a service lookup that runs detached; and the local event
 * history. showFacts() repaints every row and the history list from _script, _served,
 * _serviceFailed and _facts. It runs once at construction and again when the lookup completes,
 * whether it succeeded or failed. The reveal button opens the file's folder only when a path is
 * known and the file exists.
 */
#include "dialogs/script_details_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/fact_rows.h"
#include "controls/toast_helper.h"
#include "date_formatter.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "platform/file_revealer.h"

namespace tarnwick {

namespace {
// The look has a fixed 600-pixel width and an info icon badge in the title.
DialogFrame::Look detailsLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("详细信息");
    look.icon = QStringLiteral("info");
    look.iconSize = 18;
    look.iconBadge = true;
    look.width = 600;
    return look;
}

// Turns epoch milliseconds into local time as year-month-day hours:minutes:seconds.
QString localTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
}  // namespace

ScriptDetailsDialog::ScriptDetailsDialog(QWidget* over, ProviderContainer& container,
                                         ScriptModel script)
    : DialogFrame(over, detailsLook()),
      _container(container),
      _repository(container.read(scriptRepositoryProvider)),
      _script(std::move(script)) {
    setObjectName(QStringLiteral("scriptDetailsDialog"));
    QWidget* host = card();
    body()->setSpacing(12);
    body()->addWidget(FactRows::divider(host));
    _rows = FactRows::grid();
    body()->addLayout(_rows);

    auto* historyLabel = FactRows::caption(
        QStringLiteral("本机记录（最近 %1 条）").arg(ScriptLocalDatasource::kHistoryLength), host);
    body()->addWidget(historyLabel);
    _history = new QListWidget(host);
    _history->setObjectName(QStringLiteral("detailsHistory"));
    _history->setAccessibleName(historyLabel->text());
    _history->setSelectionMode(QAbstractItemView::SingleSelection);
    _history->setWordWrap(true);
    _history->setFixedHeight(150);
    // The caption is both the list's buddy and its accessible name.
    historyLabel->setBuddy(_history);
    body()->addWidget(_history);

    _reveal = new QPushButton(QStringLiteral("打开所在文件夹"), host);
    _reveal->setObjectName(QStringLiteral("revealFile"));
    _reveal->setProperty("role", QStringLiteral("outlined"));
    _closeButton = new QPushButton(QStringLiteral("关闭"), host);
    _closeButton->setObjectName(QStringLiteral("closeDetails"));
    _closeButton->setProperty("role", QStringLiteral("primary"));
    addButtonRow({_reveal, _closeButton});
    setDefaultButton(_closeButton);

    connect(_closeButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(_reveal, &QPushButton::clicked, this, [this] {
        // The revealer may be absent; the button then does nothing.
        const auto revealer = _container.tryRead(fileRevealerProvider);
        // These conditions are checked again at click time, although showFacts already disables
        // the button in these cases.
        if (!_facts.path || !_facts.fileExists || !revealer) return;
        if (!revealer->reveal(*_facts.path))
            ToastHelper::showError(this, QStringLiteral("无法打开所在文件夹"));
    });

    // Local facts are read before the first showFacts(), which needs them. The lookup starts
    // afterwards, so the first paint shows '正在获取…' in the service rows.
    _facts = _repository->getScriptLocalFacts(_script.id);
    showFacts();
    startDetached(fetchInfo(), QStringLiteral("获取辅助详情失败"));
}

// Produces '<time>  <kind>：<detail>' for an event with a detail, and leaves out the colon part
// when the detail is empty.
QString ScriptDetailsDialog::historyLine(const ScriptEvent& event) {
    QString line = localTime(event.atMs) + QStringLiteral("  ") + ScriptEvent::kindText(event.kind);
    if (!event.detail.isEmpty()) line += QStringLiteral("：") + event.detail;
    return line;
}

void ScriptDetailsDialog::showFacts() {
    const QString unknown = notDownloadedText();
    // Recorded before this machine kept it (an older client verified the file).
    const QString notRecorded = QStringLiteral("未记录（下次下载后显示）");
    const QString fetching = QStringLiteral("正在获取…");
    const QString failed = QStringLiteral("无法从服务获取");
    // Once the service has answered, its model replaces the passed-in one for name, author and
    // version.
    const ScriptModel& shown = _served ? *_served : _script;
    // Service rows show '正在获取…' while waiting and '无法从服务获取' after a failure. After an answer they
    // show the served text, or '未提供' when it is empty.
    const auto fromService = [&](const QString& text) {
        if (_served) return text.isEmpty() ? QStringLiteral("未提供") : text;
        return _serviceFailed ? failed : fetching;
    };
    const std::optional<VerifiedFile>& verified = _facts.verified;
    // Local rows show the not-downloaded text when nothing was verified, and '未记录…' when the file
    // was verified but this field is empty.
    const auto known = [&](const QString& text) {
        if (!verified) return unknown;
        return text.isEmpty() ? notRecorded : text;
    };
    int row = 0;
    FactRows::set(_rows, row++, QStringLiteral("名称"),
                  shown.name.isEmpty() ? fromService({}) : shown.name, card());
    FactRows::set(_rows, row++, QStringLiteral("作者"), fromService(shown.creatorName), card());
    FactRows::set(_rows, row++, QStringLiteral("版本"),
                  fromService(shown.version.value_or(QString())), card());
    // E.g. 1536 bytes reads as the formatted size followed by '（1536 字节）'.
    FactRows::set(_rows, row++, QStringLiteral("大小"),
                  verified ? QStringLiteral("%1（%2 字节）")
                                 .arg(DateFormatter::formatFileSize(verified->size))
                                 .arg(verified->size)
                           : unknown,
                  card());
    FactRows::set(_rows, row++, QStringLiteral("MD5"), known(verified ? verified->md5 : QString()),
                  card());
    FactRows::set(_rows, row++, QStringLiteral("SHA-256"),
                  known(verified ? verified->sha256 : QString()), card());
    FactRows::set(_rows, row++, QStringLiteral("校验时间"),
                  known(verified && verified->verifiedAtMs > 0 ? localTime(verified->verifiedAtMs)
                                                               : QString()),
                  card());
    FactRows::set(_rows, row++, QStringLiteral("下载来源"),
                  known(verified ? verified->host : QString()), card());
    QString where = unknown;
    // The path is shown with native separators and flagged when the file is missing; without a
    // path the row keeps the unknown text.
    if (_facts.path) {
        where = QDir::toNativeSeparators(*_facts.path);
        if (!_facts.fileExists) where += QStringLiteral("（文件不存在）");
    }
    FactRows::set(_rows, row++, QStringLiteral("文件位置"), where, card());
    _reveal->setEnabled(_facts.path && _facts.fileExists);

    // The list is rebuilt on every call, so repeated calls add no duplicates, and it ends scrolled
    // to the last entry.
    _history->clear();
    for (const ScriptEvent& event : _facts.history) _history->addItem(historyLine(event));
    if (_facts.history.isEmpty()) _history->addItem(QStringLiteral("本机暂无记录"));
    _history->scrollToBottom();
    fitContent();
}

QCoro::Task<> ScriptDetailsDialog::fetchInfo() {
    // self guards against the dialog being destroyed during the lookup. The repository pointer and
    // the id are copied so the coroutine needs no members until self is checked.
    QPointer<ScriptDetailsDialog> self(this);
    const auto repository = _repository;
    const QString id = _script.id;
    const tarnwick::Result<ScriptModel> info = co_await repository->getScriptInfo(id);
    if (!self) co_return;
    // Success replaces the shown model. Failure only sets the flag, which keeps the passed model
    // and switches the service rows to the failure text.
    if (info.isSuccess())
        _served = info.value();
    else
        _serviceFailed = true;
    showFacts();
}

QCoro::Task<> showScriptDetailsDialog(QWidget* context, ProviderContainer& container,
                                      ScriptModel script) {
    if (!context) co_return;
    QPointer<QWidget> window = context->window();
    auto* dialog = new ScriptDetailsDialog(window, container, std::move(script));
    dialog->open();
    co_await dialog->result();
}

std::function<void()> scriptDetailsAction(QWidget* context, ProviderContainer& container,
                                          ScriptModel script) {
    // The action holds the page weakly and a copy of the script, so nothing opens once the page is
    // gone. The container is captured by reference and must outlive the action.
    return [page = QPointer<QWidget>(context), &container, script = std::move(script)] {
        if (page)
            startDetached(showScriptDetailsDialog(page, container, script),
                          QStringLiteral("打开辅助详细信息失败"));
    };
}

}  // namespace tarnwick
