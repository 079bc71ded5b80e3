/*
 * Shows an offered client update and follows it through the UpdateNotifier's phases. The
 * constructor builds every part once, and refresh shows, hides and relabels them from the
 * notifier's state on each stateChanged. pressPrimary maps the single primary button to the
 * current phase's action: start, cancel or retry. refresh itself starts the installer once a
 * download has been verified. Because the frame's own Escape and outside-press closing are turned
 * off, closable decides both here.
 */
#include "dialogs/update_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app_constants.h"
#include "controls/server_text.h"
#include "controls/spinner.h"
#include "controls/toast_helper.h"
#include "date_formatter.h"
#include "detached_task.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "update/update_notifier.h"

namespace tarnwick {

namespace {
DialogFrame::Look updateLook(const ClientVersionCheckResponse& response) {
    DialogFrame::Look look;
    // A forced update's title carries no version; otherwise the version is capped at 40 characters
    // and left empty when the service gives none.
    look.title = response.forceUpdate
                     ? QStringLiteral("需要更新")
                     : QStringLiteral("发现新版本 ") +
                           boundedText(response.latestVersion.value_or(QString()), 40);
    look.icon = response.forceUpdate ? QStringLiteral("refresh-cw") : QStringLiteral("download");
    look.iconColour = AppColors::primaryText;
    look.iconSize = 24;
    // A forced update gets no close button.
    look.closeButton = !response.forceUpdate;
    look.escapeCloses = false;  // decided by the dialog's state
    // Outside presses are handled in mousePressEvent instead, where closable decides.
    look.outsideCloses = false;
    look.width = 420;
    return look;
}

// Tries an ISO date-time with milliseconds, then without, then a bare ISO date; text that parses
// as none of these is shown as received, within the 40-character bound.
QString releaseDate(const QString& received) {
    // The service's words, without controls that would turn the rest of the line around.
    const QString text = boundedText(received, 40);
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        // A bare date has no time to format, so only its day is shown as yyyy-MM-dd.
        if (day.isValid()) return day.toString(QStringLiteral("yyyy-MM-dd"));
        return text;
    }
    return DateFormatter::formatDate(at);
}
}  // namespace

UpdateDialog::UpdateDialog(QWidget* over, ProviderContainer& container,
                           ClientVersionCheckResponse response)
    : DialogFrame(over, updateLook(response)), _response(std::move(response)) {
    _notifier = Watched(container, updateNotifierProvider);
    QWidget* host = card();
    body()->setSpacing(12);
    auto* line = new QFrame(host);
    line->setObjectName(QStringLiteral("menuDivider"));
    line->setFixedHeight(1);
    body()->addWidget(line);
    const QString notes = _response.releaseNotes.value_or(QString());
    // The notes heading and box appear only when the service sends notes; the notes are capped at
    // 4000 characters and shown as plain text.
    if (!notes.isEmpty()) {
        auto* label = new QLabel(QStringLiteral("更新说明："), host);
        label->setObjectName(QStringLiteral("updateNotesLabel"));
        body()->addWidget(label);
        auto* box = new QLabel(boundedText(notes, 4000), host);
        box->setObjectName(QStringLiteral("updateNotes"));
        box->setTextFormat(Qt::PlainText);
        box->setWordWrap(true);
        body()->addWidget(box);
    }
    QStringList info;
    // The size is shown only when known and positive, and the date only when present and
    // non-empty; the current version is always added, so the line is never empty.
    if (_response.fileSize && *_response.fileSize > 0)
        info << QStringLiteral("文件大小：") + DateFormatter::formatFileSize(*_response.fileSize);
    if (_response.publishDate && !_response.publishDate->isEmpty())
        info << QStringLiteral("发布日期：") + releaseDate(*_response.publishDate);
    info << QStringLiteral("当前版本：") + AppConstants::displayVersion();
    _info = new QLabel(info.join(QStringLiteral("  |  ")), host);
    _info->setObjectName(QStringLiteral("updateInfo"));
    _info->setTextFormat(Qt::PlainText);
    _info->setWordWrap(true);
    body()->addWidget(_info);

    _progressBox = new QWidget(host);
    auto* progressColumn = new QVBoxLayout(_progressBox);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    _progress = new QProgressBar(_progressBox);
    _progress->setObjectName(QStringLiteral("updateProgress"));
    // A range of 0–1000 gives the bar a step per tenth of a percent; refresh scales the 0–1
    // fraction to match.
    _progress->setRange(0, 1000);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(8);
    progressColumn->addWidget(_progress);
    _progressText = new QLabel(_progressBox);
    _progressText->setObjectName(QStringLiteral("updateProgressText"));
    progressColumn->addWidget(_progressText);
    body()->addWidget(_progressBox);

    _installingBox = new QWidget(host);
    auto* installingRow = new QHBoxLayout(_installingBox);
    installingRow->setContentsMargins(0, 0, 0, 0);
    installingRow->addStretch();
    installingRow->addWidget(new Spinner(16, 2, AppColors::primary, _installingBox));
    installingRow->addWidget(new QLabel(QStringLiteral("正在安装，请稍候..."), _installingBox));
    installingRow->addStretch();
    body()->addWidget(_installingBox);

    _error = new QLabel(host);
    _error->setObjectName(QStringLiteral("updateError"));
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    body()->addWidget(_error);

    _skip = new QPushButton(QStringLiteral("跳过此版本"), host);
    _skip->setObjectName(QStringLiteral("updateSkip"));
    _primary = new QPushButton(host);
    _primary->setObjectName(QStringLiteral("updatePrimary"));
    addButtonRow({_skip, _primary});
    // Enter takes the update (and the dialog opens with the focus there), never skips it.
    setDefaultButton(_primary);

    connect(_skip, &QPushButton::clicked, this, [this] {
        // The notifier is told about the skip before the dialog closes.
        _notifier->dismissUpdate();
        reject();
    });
    connect(_primary, &QPushButton::clicked, this, &UpdateDialog::pressPrimary);
    // Every change in the notifier's state redraws the dialog.
    connect(_notifier.get(), &UpdateNotifier::stateChanged, this, &UpdateDialog::refresh);
    // The dialog starts from no previous state: opened on a download that has already been
    // verified (the dialog was closed while it ran), the first refresh starts the installer.
    _wasDownloaded = false;
    // Also sets the initial visibility and texts, since the constructor leaves the boxes and
    // buttons unconfigured.
    refresh();
}

void UpdateDialog::pressPrimary() {
    const UpdateState& s = _notifier->state();
    switch (s.phase) {
        // While downloading, the primary button reads "取消下载" and cancels.
        case UpdatePhase::downloading:
            _notifier->cancelDownload();
            return;
        // The button is disabled while installing; this guards a press arriving anyway.
        case UpdatePhase::installing:
            return;
        case UpdatePhase::downloaded:
            // The installer did not start: it may be started again (or fetched again if it
            // went). Without an error it is about to start by itself.
            if (s.errorMessage)
                startDetached(_notifier->retryInstall(), QStringLiteral("安装更新失败"));
            return;
        case UpdatePhase::idle:
            // After an error the download is reset and started again; without an error and without
            // a download URL there is nothing to fetch, so the dialog just closes.
            if (s.errorMessage) {
                _notifier->resetDownload();
            } else if (_response.downloadUrl.value_or(QString()).isEmpty()) {
                reject();
                return;
            }
            startDetached(_notifier->startDownload(), QStringLiteral("下载更新失败"));
            return;
    }
}

void UpdateDialog::refresh() {
    const UpdateState& s = _notifier->state();
    // A download that has just been verified starts the installer, right after this change; a
    // failed start (back from `installing`) waits for "重试".
    if (s.phase == UpdatePhase::downloaded && !_wasDownloaded) {
        // Deferred to the next turn of the event loop, so the install starts after this
        // stateChanged handler returns, and never if the dialog has been deleted by then.
        QPointer<UpdateDialog> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                startDetached(self->_notifier->installUpdate(), QStringLiteral("安装更新失败"));
        });
    }
    // Counting installing as well means that a failed start, which falls back from installing to
    // downloaded, does not start the installer again by itself.
    _wasDownloaded = s.phase == UpdatePhase::downloaded || s.phase == UpdatePhase::installing;
    _progressBox->setVisible(s.phase == UpdatePhase::downloading);
    // The fraction is clamped to 0–1 in both places: for example, 0.4567 sets the bar to 457 and
    // the text to "已下载 45.7%".
    _progress->setValue(qRound(qBound(0.0, s.downloadProgress, 1.0) * 1000));
    _progressText->setText(QStringLiteral("已下载 ") +
                           QString::number(qBound(0.0, s.downloadProgress, 1.0) * 100, 'f', 1) +
                           QStringLiteral("%"));
    _installingBox->setVisible(s.phase == UpdatePhase::installing);
    _error->setVisible(s.errorMessage.has_value());
    _error->setText(boundedText(s.errorMessage.value_or(QString()), 500));
    // Skipping is offered only for an optional update that has not started downloading.
    _skip->setVisible(!_response.forceUpdate && s.phase == UpdatePhase::idle);
    QString role = QStringLiteral("primary");
    if (s.phase == UpdatePhase::downloading) {
        _primary->setText(QStringLiteral("取消下载"));
        role = QStringLiteral("quiet");
        _primary->setEnabled(true);
    } else if (s.phase == UpdatePhase::installing ||
               (s.phase == UpdatePhase::downloaded && !s.errorMessage)) {
        _primary->setText(QStringLiteral("正在安装..."));
        _primary->setEnabled(false);
    } else {
        // Idle, or verified after a failed install, shows "重试" when there is an error and "立即更新"
        // otherwise.
        _primary->setText(s.errorMessage ? QStringLiteral("重试") : QStringLiteral("立即更新"));
        _primary->setEnabled(true);
    }
    // The role is a style property: "quiet" only while downloading, "primary" otherwise.
    AppTheme::setStyleState(_primary, "role", role);
    // Parts have just been shown or hidden, so the card is refitted to its content.
    fitContent();
}

bool UpdateDialog::closable() const {
    const UpdateState& s = _notifier->state();
    // Closable only when the update is optional and nothing is downloading or installing.
    return !_response.forceUpdate && s.phase != UpdatePhase::downloading &&
           s.phase != UpdatePhase::installing;
}

void UpdateDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (closable()) reject();
        // Escape is consumed even when the dialog may not close, so the frame never handles it.
        event->accept();
        return;
    }
    DialogFrame::keyPressEvent(event);
}

void UpdateDialog::mousePressEvent(QMouseEvent* event) {
    // A press on the scrim closes the dialog only when it may be closed.
    if (!card()->geometry().contains(event->position().toPoint())) {
        if (closable()) reject();
        event->accept();
        return;
    }
    DialogFrame::mousePressEvent(event);
}

QCoro::Task<> showUpdateDialog(QWidget* context, ProviderContainer& container,
                               ClientVersionCheckResponse response) {
    if (!context) co_return;
    // The dialog is parented to the top-level window and awaited; nothing follows its result.
    auto* dialog = new UpdateDialog(context->window(), container, std::move(response));
    dialog->open();
    co_await dialog->result();
}

}  // namespace tarnwick
