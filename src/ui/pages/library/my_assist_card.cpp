/*
 * Drives a library card's action area through a small state machine. bind takes the script,
 * download progress and the three optional messages, derives one State by fixed precedence, and
 * refreshButtons maps that state to a notice text and to one of three pages of a stacked widget:
 * the download button, the run and delete pair, or the continue and cancel prompt. Download
 * progress redraws are throttled with an elapsed timer and a single-shot catch-up timer, and the
 * run and delete buttons are held disabled for a short time after each press.
 */
#include "pages/library/my_assist_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/action_button.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// A ring filled to `fraction`, in the downloading button's text colour.
QIcon ring(qreal fraction) {
    // Drawn at twice the size with a device pixel ratio of 2, so the 16 px ring stays sharp on
    // high-density screens.
    QPixmap pixmap(QSize(16, 16) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = AppColors::primaryText;
    p.setPen(QPen(AppColors::withAlpha(ink, 0.35), 2));
    // A faint full circle as the track under the progress arc.
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // QPainter angles are in 1/16 degree; the arc starts at the top (90°) and a negative span runs
    // clockwise, so fraction 0.25 gives -1440, a quarter turn. Values outside 0 to 1 are clamped.
    p.drawArc(QRectF(1, 1, 14, 14), 90 * 16, -qRound(qBound(0.0, fraction, 1.0) * 360 * 16));
    return QIcon(pixmap);
}
}  // namespace

MyAssistCard::MyAssistCard(QWidget* parent) : AssistCardBase(parent) {
    setObjectName(QStringLiteral("myAssistCard"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("toolCardContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    _noticeRow = new QWidget(content);
    auto* row = new QHBoxLayout(_noticeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* warning = new QLabel(_noticeRow);
    LucideIcons::show(
        warning, LucideIcons::controlIcon(QStringLiteral("triangle-alert"), AppColors::warningText),
        16);
    row->addWidget(warning);
    _notice = new QLabel(QStringLiteral("下载完成将自动运行"), _noticeRow);
    _notice->setObjectName(QStringLiteral("downloadNotice"));
    row->addWidget(_notice, 1);
    column->addWidget(_noticeRow);
    column->addStretch();
    setContentView(content);

    // Page 0 is the download button, page 1 the run and delete pair, page 2 the change prompt;
    // refreshButtons selects them by these indices.
    _actions = new QStackedWidget(this);
    _actions->setObjectName(QStringLiteral("myCardActions"));
    _download = new QPushButton(_actions);
    _download->setObjectName(QStringLiteral("downloadAction"));
    _download->setFixedHeight(48);
    _download->setIconSize(QSize(16, 16));
    _download->setFocusPolicy(Qt::NoFocus);
    _download->setCursor(Qt::PointingHandCursor);
    // While downloading the click does nothing; a file problem asks for a redownload, every other
    // state for a download.
    connect(_download, &QPushButton::clicked, this, [this] {
        if (_state == State::fileProblem)
            Q_EMIT redownloadRequested();
        else if (_state != State::downloading)
            Q_EMIT downloadRequested();
    });
    _actions->addWidget(_download);
    auto* ready = new QWidget(_actions);
    auto* buttons = new QHBoxLayout(ready);
    buttons->setContentsMargins(0, 6, 0, 6);
    buttons->setSpacing(8);
    _start = new ActionButton(
        QStringLiteral("运行"), LucideIcons::icon(QStringLiteral("play"), AppColors::onPrimary, 14),
        AppColors::primary, std::nullopt, std::nullopt, [this] { pressStart(); }, ready);
    _delete = new ActionButton(
        QStringLiteral("删除"), LucideIcons::icon(QStringLiteral("trash2"), AppColors::text, 14),
        AppColors::surface, AppColors::text, AppColors::border, [this] { pressDelete(); }, ready);
    _start->setObjectName(QStringLiteral("startAction"));
    _delete->setObjectName(QStringLiteral("deleteAction"));
    for (ActionButton* b : {_start, _delete}) b->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(_start, 2);
    buttons->addWidget(_delete, 1);
    _actions->addWidget(ready);
    auto* prompt = new QWidget(_actions);
    auto* answers = new QHBoxLayout(prompt);
    answers->setContentsMargins(0, 6, 0, 6);
    answers->setSpacing(8);
    _continue = new QPushButton(QStringLiteral("继续运行"), prompt);
    _continue->setObjectName(QStringLiteral("changeContinue"));
    _continue->setProperty("role", QStringLiteral("primary"));
    _cancel = new QPushButton(QStringLiteral("取消"), prompt);
    _cancel->setObjectName(QStringLiteral("changeCancel"));
    _cancel->setProperty("role", QStringLiteral("outlined"));
    for (QPushButton* b : {_continue, _cancel}) {
        b->setFixedHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        b->setAccessibleName(b->text());
        answers->addWidget(b, 1);
    }
    connect(_continue, &QPushButton::clicked, this, [this] { Q_EMIT changeAnswered(true); });
    connect(_cancel, &QPushButton::clicked, this, [this] { Q_EMIT changeAnswered(false); });
    _actions->addWidget(prompt);
    // All three pages share this 48 px height, so switching pages does not change the card's
    // height.
    _actions->setFixedHeight(48);
    setActionsView(_actions);
    // Single-shot so that a burst of throttled progress reports schedules only one delayed redraw.
    _progressCatchUp.setSingleShot(true);
    connect(&_progressCatchUp, &QTimer::timeout, this, &MyAssistCard::refreshButtons);
}

MyAssistCard::State MyAssistCard::stateFor(const ScriptModel& script,
                                           const std::optional<DownloadProgress>& progress,
                                           const std::optional<QString>& fileProblem,
                                           const std::optional<QString>& changePrompt) {
    // Precedence: a change prompt wins over all, then a running download, then a finished one,
    // then a file problem; a script that is not downloaded needs a download; otherwise it is
    // ready. A running download with a file problem therefore shows as downloading.
    if (changePrompt) return State::changePrompt;
    if (progress && progress->isDownloading) return State::downloading;
    if (progress && progress->isSuccess) return State::justDownloaded;
    if (fileProblem) return State::fileProblem;
    if (!script.isDownloaded) return State::needsDownload;
    return State::ready;
}

int MyAssistCard::percentOf(const DownloadProgress& progress) {
    // An unknown or zero total shows 0% instead of dividing by zero; otherwise integer division,
    // so 512 of 2048 bytes gives 25.
    if (progress.totalBytes <= 0) return 0;
    return static_cast<int>(progress.currentBytes * 100 / progress.totalBytes);
}

void MyAssistCard::bind(const ScriptModel& script, const std::optional<DownloadProgress>& progress,
                        const std::optional<QString>& fileProblem,
                        const std::optional<QString>& startNotice,
                        const std::optional<QString>& changePrompt) {
    // Compared before setAssistant replaces the id; the card can be reused for another row.
    const bool sameAssistant = script.id == assistant().id;
    setAssistant(script);
    _progress = progress;
    _fileProblem = fileProblem;
    _startNotice = startNotice;
    _changePrompt = changePrompt;
    // Read before _state is replaced, so the focus move below fires only when the prompt first
    // appears.
    const bool wasAsking = _state == State::changePrompt;
    _state = stateFor(script, progress, fileProblem, changePrompt);
    if (!sameAssistant) {
        // A pooled card shown for another assistant starts with free buttons.
        _startBusy = false;
        _deleteBusy = false;
    }
    refreshButtons();
    // The question takes the focus the card had, so that the keyboard answers it at once.
    if (_state == State::changePrompt && !wasAsking && hasFocus())
        _continue->setFocus(Qt::OtherFocusReason);
}

void MyAssistCard::refreshButtons() {
    // The notice row hides only in the ready state without a start notice.
    _noticeRow->setVisible(_state != State::ready || _startNotice);
    // Where the card tells what comes after: a file that is gone or changed by name, and a
    // download that waits (to retry, for a virus scanner) says so.
    QString notice = QStringLiteral("下载完成将自动运行");
    if (_state == State::downloading && _progress && _progress->notice)
        notice = *_progress->notice;
    else if (_state == State::fileProblem && _fileProblem)
        notice = *_fileProblem;
    else if (_state == State::changePrompt && _changePrompt)
        notice = *_changePrompt;
    else if (_state == State::ready && _startNotice)
        notice = *_startNotice;
    // Text and wrapping are only touched when the notice changes, which avoids relayout on each
    // progress report.
    if (_notice->text() != notice) {
        _notice->setText(notice);
        _notice->setWordWrap(_state == State::fileProblem || _state == State::changePrompt);
    }
    _notice->setAccessibleName(notice);
    _actions->setCurrentIndex(_state == State::ready ? 1 : _state == State::changePrompt ? 2 : 0);
    QString look = QStringLiteral("download");
    switch (_state) {
        case State::fileProblem:
        case State::needsDownload:
            _download->setText(QStringLiteral("重新下载"));
            _download->setIcon(
                LucideIcons::icon(QStringLiteral("download"), AppColors::onPrimary, 16));
            break;
        case State::downloading: {
            look = QStringLiteral("downloading");
            // True when the button already shows the downloading look, meaning this is an update
            // rather than the first frame of a download.
            const bool drawn = _download->property("look").toString() == look;
            const int percent = _progress ? percentOf(*_progress) : 0;
            // Reports that do not change the whole percentage do not redraw.
            if (drawn && percent == _percentShown) break;
            // Progress reports can come far faster than anyone can read: one ring per 33 ms at
            // most, and the latest one once the reports stop.
            if (drawn && _lastProgressDrawn.isValid() && _lastProgressDrawn.elapsed() < 33) {
                // If the last frame was drawn 20 ms ago, the timer fires in 13 ms; its
                // refreshButtons then finds at least 33 ms elapsed and draws the latest percent.
                if (!_progressCatchUp.isActive())
                    _progressCatchUp.start(33 - static_cast<int>(_lastProgressDrawn.elapsed()));
                break;
            }
            _lastProgressDrawn.start();
            _percentShown = percent;
            _download->setText(QStringLiteral("下载中 ") + QString::number(percent) +
                               QStringLiteral("%"));
            _download->setIcon(ring(percent / 100.0));
            break;
        }
        case State::justDownloaded:
            _download->setText(QStringLiteral("已下载"));
            _download->setIcon(
                LucideIcons::controlIcon(QStringLiteral("check"), AppColors::onSuccess));
            look = QStringLiteral("downloaded");
            break;
        case State::ready:
        case State::changePrompt:
            break;
    }
    // Reset outside downloading so that the next download always draws its first frame, even at
    // the same percent as before.
    if (_state != State::downloading) _percentShown = -1;
    // Repolish only when the look changes, since it restyles the whole button.
    if (_download->property("look").toString() != look) {
        _download->setProperty("look", look);
        _download->style()->unpolish(_download);
        _download->style()->polish(_download);
    }
    _download->setEnabled(_state != State::downloading);
    _start->setEnabled(!_startBusy);
    _delete->setEnabled(!_deleteBusy);
}

void MyAssistCard::pressStart() {
    // Ignores presses while the previous one is still in its one-second window.
    if (_startBusy) return;
    _startBusy = true;
    refreshButtons();
    Q_EMIT startRequested();
    // One press a second at most; the notifier guards the rest.
    QPointer<MyAssistCard> self(this);
    // The timer has the card as its context and the lambda also checks the QPointer before
    // touching the card.
    QTimer::singleShot(1000, this, [self] {
        if (!self) return;
        self->_startBusy = false;
        self->refreshButtons();
    });
}

void MyAssistCard::pressDelete() {
    // The button is disabled for two seconds after a press; deleteRequested is emitted on every
    // call.
    if (!_deleteBusy) {
        _deleteBusy = true;
        refreshButtons();
        QPointer<MyAssistCard> self(this);
        QTimer::singleShot(2000, this, [self] {
            if (!self) return;
            self->_deleteBusy = false;
            self->refreshButtons();
        });
    }
    Q_EMIT deleteRequested();
}

void MyAssistCard::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Keypad modifier is masked as in the catalog card, so the numeric Enter counts as unmodified.
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
            case Qt::Key_Escape:
                // Escape answers the prompt with cancel; in any other state it goes to the base
                // class.
                if (_state == State::changePrompt) {
                    _cancel->click();
                    return;
                }
                break;
            case Qt::Key_Menu:
                requestContextMenu();
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                // Enter and Space press whichever button the current page shows; in downloading
                // the download button is disabled.
                if (_state == State::changePrompt)
                    _continue->click();
                else if (_state == State::ready)
                    _start->click();
                else
                    _download->click();
                return;
            case Qt::Key_Delete:
                // Delete only acts on the ready page; in other states the key is consumed without
                // effect.
                if (_state == State::ready) _delete->click();
                return;
            default:
                break;
        }
    }
    // Shift+F10 opens the context menu like the menu key, which is checked separately because it
    // carries a modifier.
    if (event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        requestContextMenu();
        return;
    }
    AssistCardBase::keyPressEvent(event);
}

}  // namespace tarnwick
