#pragma once

#include <QCoroTask>
#include <functional>
#include <memory>

#include "controls/dialog_frame.h"
#include "models/script_models.h"
#include "provider_container.h"
#include "repositories/script_repository.h"

class QGridLayout;
class QLabel;
class QListWidget;

namespace tarnwick {

// "详细信息" of an assistant: name, author and version as the service gives them; size, MD5 and
// SHA-256 of its file and when they were verified on this machine; the host it came from; where
// it lies, with "打开所在文件夹"; and the last things that happened to it here, each with its
// local time. What this machine does not know says so in words ("尚未下载").
class ScriptDetailsDialog : public DialogFrame {
    Q_OBJECT
public:
    ScriptDetailsDialog(QWidget* over, ProviderContainer& container, ScriptModel script);

    // A history entry as a line: local time, what happened and its detail.
    static QString historyLine(const ScriptEvent& event);
    // What stands for a fact this machine does not know.
    static QString notDownloadedText() { return QStringLiteral("尚未下载"); }

private:
    void showFacts();
    QCoro::Task<> fetchInfo();

    ProviderContainer& _container;
    std::shared_ptr<ScriptRepository> _repository;
    ScriptModel _script;
    std::optional<ScriptModel> _served;
    bool _serviceFailed = false;
    ScriptLocalFacts _facts;
    QGridLayout* _rows;
    QListWidget* _history;
    QPushButton* _reveal;
    QPushButton* _closeButton;
};

// Shows the details of `script` over `context`'s window.
QCoro::Task<> showScriptDetailsDialog(QWidget* context, ProviderContainer& container,
                                      ScriptModel script);
// "详细信息" as a card menu's action: the dialog over `context`'s window, if `context` still lives.
std::function<void()> scriptDetailsAction(QWidget* context, ProviderContainer& container,
                                          ScriptModel script);

}  // namespace tarnwick
