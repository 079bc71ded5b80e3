#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariant>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "client_waits.h"
#include "failure.h"
#include "platform/app_paths.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/file_revealer.h"
#include "platform/preferences.h"
#include "platform/process_runner.h"
#include "platform/protected_store.h"
#include "platform/system_theme.h"
#include "platform/taskbar_progress.h"
#include "platform/tray_icon.h"
#include "platform/url_opener.h"
#include "platform/window_manager.h"

namespace tarnwick {
// Readable QCOMPARE output for failures and records.
char* toString(const Failure& f);
}  // namespace tarnwick

namespace tarnwick::test {

namespace detail {
template <class T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>& out, std::exception_ptr& error) {
    try {
        out = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}
QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr& error);
}  // namespace detail

// Runs a task to its end. What the task throws is caught inside and rethrown here, so a
// failing task does not hang the test.
template <class T>
T await(QCoro::Task<T> task) {
    std::optional<T> out;
    std::exception_ptr error;
    QCoro::waitFor(detail::capture(std::move(task), out, error));
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}
void await(QCoro::Task<> task);

// The environment variables that name the temporary folder: TMPDIR on Linux, TMP and TEMP on
// Windows. Setting them moves where this process and what it starts put temporary files.
QStringList temporaryFolderVariables();
void setTemporaryFolder(QProcessEnvironment& environment, const QString& folder);
// Points this process's temporary-folder variables at `folder` while it lives, then puts back
// what they were.
class TemporaryFolderScope {
public:
    explicit TemporaryFolderScope(const QString& folder);
    ~TemporaryFolderScope();
    TemporaryFolderScope(const TemporaryFolderScope&) = delete;
    TemporaryFolderScope& operator=(const TemporaryFolderScope&) = delete;

private:
    QList<QPair<QByteArray, std::optional<QByteArray>>> _saved;
};

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime::currentDateTime()) : _now(std::move(now)) {}
    QDateTime now() const override { return _now; }
    void set(QDateTime t) { _now = std::move(t); }
    void advance(qint64 seconds) { _now = _now.addSecs(seconds); }

private:
    QDateTime _now;
};

// Preferences in memory, with typed values.
class MemoryPreferences final : public Preferences {
public:
    std::optional<bool> getBool(const QString& k) const override {
        return get<bool>(k, QMetaType::Bool);
    }
    std::optional<qint64> getInt(const QString& k) const override {
        return get<qint64>(k, QMetaType::LongLong);
    }
    std::optional<double> getDouble(const QString& k) const override {
        return get<double>(k, QMetaType::Double);
    }
    std::optional<QString> getString(const QString& k) const override {
        return get<QString>(k, QMetaType::QString);
    }
    std::optional<QStringList> getStringList(const QString& k) const override {
        return get<QStringList>(k, QMetaType::QStringList);
    }
    void setBool(const QString& k, bool v) override { values[k] = v; }
    void setInt(const QString& k, qint64 v) override { values[k] = v; }
    void setDouble(const QString& k, double v) override { values[k] = v; }
    void setString(const QString& k, const QString& v) override { values[k] = v; }
    void setStringList(const QString& k, const QStringList& v) override { values[k] = v; }
    bool contains(const QString& k) const override { return values.contains(k); }
    void remove(const QString& k) override { values.remove(k); }

    QMap<QString, QVariant> values;

private:
    template <class T>
    std::optional<T> get(const QString& k, QMetaType::Type type) const {
        auto it = values.find(k);
        if (it == values.end() || it->typeId() != type) return std::nullopt;
        return it->template value<T>();
    }
};

// A protected store in memory; `failWith` makes every operation throw.
class MemoryProtectedStore final : public ProtectedStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QMap<QString, QString> values;
    QStringList operations;  // "write:key", "remove:key", in order
    std::optional<QString> failWith;
};

// Folders of a test: both inside one temporary folder.
class TestAppPaths final : public AppPaths {
public:
    TestAppPaths(QString exe, QString temp) : _exe(std::move(exe)), _temp(std::move(temp)) {}
    QString executableDir() const override { return _exe; }
    QString tempDir() const override { return _temp; }
    QString logDir() const override { return _temp + QStringLiteral("/logs"); }

private:
    QString _exe, _temp;
};

// Records what would be started, and the exit code the client would end with. With
// `forwardTo` set, what it waits for is also run for real there.
class RecordingProcessRunner final : public ProcessRunner {
public:
    QCoro::Task<int> run(QString program, QStringList arguments) override {
        started.append({program, arguments});
        if (forwardTo) co_return co_await forwardTo->run(program, arguments);
        co_return 0;
    }
    void startDetached(QString program, QStringList arguments) override {
        if (failWith) throw ProcessError(*failWith);
        started.append({program, arguments});
    }
    void exitApplication(int code) override { exitCode = code; }

    QList<QPair<QString, QStringList>> started;
    std::optional<int> exitCode;
    std::optional<QString> failWith;
    std::shared_ptr<ProcessRunner> forwardTo;
};

// Captures what the process writes to standard error while it exists.
// Records every log message while it lives and hands each on to the handler installed
// before it, so QTest::ignoreMessage still applies. For checks that something was NOT logged
// (a secret, a line that must not appear) and for waiting on a line with QTRY_VERIFY.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;
    // Every message so far, one per line: the client's own as it writes them to standard error
    // ("[ERROR] " + message), any other as "category: message".
    QString text() const;
};

// The test function fails unless the client logs an error line containing `part` before it
// ends; the line is then kept out of the test's output.
void expectErrorLine(const QString& part);

// The client's log handler over the test's while it lives (every message still reaches the
// test's), writing the log file in `folder`; the file is closed at the end.
class LogFileScope {
public:
    explicit LogFileScope(const QString& folder);
    ~LogFileScope();
    LogFileScope(const LogFileScope&) = delete;
    LogFileScope& operator=(const LogFileScope&) = delete;

private:
    QtMessageHandler _before;
};

// Standard error of this process, redirected to a file while it lives.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Everything written so far.
    QString text();

private:
    QTemporaryFile _file;
    int _saved = -1;
};

// A window that remembers what it was told and can raise events like the real one.
class FakeWindowManager final : public WindowManager {
public:
    void hideTitleBar() override { log << QStringLiteral("hideTitleBar"); }
    bool isFullScreen() const override { return false; }
    void leaveFullScreen() override {}
    bool isMaximized() const override { return maximized; }
    bool isMinimized() const override { return minimized; }
    void maximize() override {
        maximized = true;
        log << QStringLiteral("maximize");
        if (onEvent) onEvent(WindowEvent::Maximize);  // the window reacts, as a real one does
    }
    void unmaximize() override {
        if (maximized && onEvent) onEvent(WindowEvent::Unmaximize);
        maximized = false;
    }
    void restore() override {}
    void setSize(QSizeF s) override {
        sizeValue = s;
        if (onEvent) onEvent(WindowEvent::Resized);
    }
    QSizeF size() const override { return sizeValue; }
    void setMinimumSize(QSizeF s) override { minimum = s; }
    void setPosition(QPointF p) override {
        pos = p;
        if (onEvent) onEvent(WindowEvent::Moved);
    }
    QPointF position() const override { return pos; }
    void center() override {
        centred = true;
        pos = QPointF((1920 - sizeValue.width()) / 2, (1080 - sizeValue.height()) / 2);
    }
    void setBackgroundTransparent() override {}
    void setSkipTaskbar(bool) override {}
    void setTitle(const QString& t) override { title = t; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
    void focus() override {}
    void minimize() override { minimized = true; }
    // Refuses native drags and resizes unless told otherwise, as some platforms do.
    bool startDragging() override {
        log << QStringLiteral("startDragging");
        return nativeMoves;
    }
    bool startResizing(Qt::Edges) override {
        log << QStringLiteral("startResizing");
        return nativeMoves;
    }
    void destroy() override { destroyed = true; }
    QList<QRectF> screens() const override { return {QRectF(0, 0, 1920, 1080)}; }

    bool maximized = false, minimized = false, centred = false, visible = false;
    bool nativeMoves = false, destroyed = false;
    QSizeF sizeValue{640, 480}, minimum;
    QPointF pos{10, 10};
    QString title;
    QStringList log;
};

// Records the links it was asked to open; `refuse` makes it report failure.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return !refuse;
    }
    QList<QUrl> opened;
    bool refuse = false;
};

// Records the files it was asked to show; `refuse` makes it report failure.
class RecordingFileRevealer final : public FileRevealer {
public:
    bool reveal(const QString& path) override {
        revealed << path;
        return !refuse;
    }
    QStringList revealed;
    bool refuse = false;
};

// A clipboard that keeps what was copied.
class RecordingClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { copied << text; }
    QStringList copied;
};

// The system's light or dark preference, switched by the test.
class SwitchableSystemTheme final : public SystemTheme {
public:
    explicit SwitchableSystemTheme(bool dark = false) : _dark(dark) {}
    bool prefersDark() const override { return _dark; }
    // Changes the preference and tells the owner, as the system does.
    void set(bool dark) {
        _dark = dark;
        if (onChanged) onChanged();
    }

private:
    bool _dark;
};

// A notification-area icon that records what it was told; `failIcon` refuses it.
// Records what the taskbar button was told, in order: "normal 42" (per cent), "paused 42",
// "error 100", "clear".
class RecordingTaskbarProgress final : public TaskbarProgress {
public:
    void setNormal(double fraction) override {
        calls << QStringLiteral("normal ") + percent(fraction);
    }
    void setPaused(double fraction) override {
        calls << QStringLiteral("paused ") + percent(fraction);
    }
    void setError(double fraction) override {
        calls << QStringLiteral("error ") + percent(fraction);
    }
    void clear() override { calls << QStringLiteral("clear"); }
    // The kinds alone, each run of the same kind once: "normal", "error", "clear".
    QStringList kinds() const {
        QStringList out;
        for (const QString& c : calls) {
            const QString kind = c.section(QLatin1Char(' '), 0, 0);
            if (out.isEmpty() || out.last() != kind) out << kind;
        }
        return out;
    }
    QStringList calls;

private:
    static QString percent(double fraction) { return QString::number(qRound(fraction * 100)); }
};

class FakeTrayIcon final : public TrayIcon {
public:
    QCoro::Task<> setIcon(QString path) override {
        if (failIcon) throw std::runtime_error("no tray");
        calls << QStringLiteral("icon:") + path;
        co_return;
    }
    QCoro::Task<> setToolTip(QString text) override {
        toolTip = text;
        calls << QStringLiteral("tooltip");
        co_return;
    }
    QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override {
        menu = items;
        calls << QStringLiteral("menu");
        co_return;
    }
    void popUpContextMenu() override { ++popUps; }
    QCoro::Task<> destroy() override {
        destroyed = true;
        co_return;
    }
    QStringList calls;
    QString toolTip;
    QList<TrayMenuItem> menu;
    int popUps = 0;
    bool destroyed = false;
    bool failIcon = false;
};

}  // namespace tarnwick::test
