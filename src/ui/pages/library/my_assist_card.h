#pragma once

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "controls/assist_card_base.h"
#include "scripts/download_progress.h"

class QLabel;
class QStackedWidget;

namespace tarnwick {

class ActionButton;

// A library card on the shared frame. Its state follows the assistant and its download:
// needs download ("重新下载"), downloading (a ring and "下载中 N%"), just downloaded ("已下载"),
// ready ("运行" and "删除"), and a file gone or changed after it was verified (what happened,
// and "重新下载", which fetches it afresh), and a start that asks whether to go on with a
// changed source ("继续运行", "取消"). Enter or Space runs the card's main button ("继续运行" in
// the prompt, Esc there "取消"); Delete asks to delete; the menu key and Shift+F10 open the menu.
class MyAssistCard : public AssistCardBase {
    Q_OBJECT
public:
    enum class State {
        needsDownload,
        downloading,
        justDownloaded,
        ready,
        fileProblem,
        changePrompt
    };

    explicit MyAssistCard(QWidget* parent = nullptr);
    // `startNotice`: what a start that waits says meanwhile (a ready card shows it too).
    // `changePrompt`: what the card asks before a start goes on with a changed source.
    void bind(const ScriptModel& script, const std::optional<DownloadProgress>& progress,
              const std::optional<QString>& fileProblem = std::nullopt,
              const std::optional<QString>& startNotice = std::nullopt,
              const std::optional<QString>& changePrompt = std::nullopt);

    State state() const { return _state; }
    static State stateFor(const ScriptModel& script,
                          const std::optional<DownloadProgress>& progress,
                          const std::optional<QString>& fileProblem = std::nullopt,
                          const std::optional<QString>& changePrompt = std::nullopt);
    // current × 100 / total, whole; 0 for an unknown total.
    static int percentOf(const DownloadProgress& progress);

Q_SIGNALS:
    void startRequested();
    void deleteRequested();
    void downloadRequested();
    void redownloadRequested();
    // The answer to the change prompt.
    void changeAnswered(bool goOn);

protected:
    // The menu key and Shift+F10 open the card's menu, as the right button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pressStart();
    void pressDelete();
    void refreshButtons();

    // The ring is redrawn at most every 33 ms (30 times a second); the last report is never lost.
    QElapsedTimer _lastProgressDrawn;
    QTimer _progressCatchUp;
    int _percentShown = -1;
    State _state = State::needsDownload;
    std::optional<DownloadProgress> _progress;
    std::optional<QString> _fileProblem;
    std::optional<QString> _startNotice;
    std::optional<QString> _changePrompt;
    bool _startBusy = false;
    bool _deleteBusy = false;
    QWidget* _noticeRow;
    QLabel* _notice;
    QStackedWidget* _actions;
    QPushButton* _download;
    ActionButton* _start;
    ActionButton* _delete;
    QPushButton* _continue;
    QPushButton* _cancel;
};

}  // namespace tarnwick
