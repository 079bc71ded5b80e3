#pragma once

#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "dialogs/save_file_chooser.h"
#include "graph_fixture.h"
#include "provider_container.h"
#include "repositories/auth_repository_impl.h"
#include "service_fixture.h"
#include "service_graph.h"
#include "settings_preferences.h"
#include "test_support.h"

class QLineEdit;
class QWidget;

namespace tarnwick {
class AppTextField;
class MyApp;
class TrayIcon;
}  // namespace tarnwick

namespace tarnwick::test {

// The client wired as start-up wires it, around an in-process local service: the container
// with every shared object, preferences on disk, secrets in the real keyring, a fake window
// behind the window-state listener and a tray that records the exit instead of ending the test.
struct ClientFixture {
    explicit ClientFixture(devservice::Options options = defaultOptions());

    // The local service, quiet, advertising no newer client: the start-up update check finds
    // nothing, so no update dialog covers the pages under test.
    static devservice::Options defaultOptions();
    ~ClientFixture();

    QTemporaryDir dir;
    ServiceFixture f;
    std::shared_ptr<SettingsPreferences> preferences;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
    std::shared_ptr<RecordingUrlOpener> urlOpener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    std::shared_ptr<RecordingFileRevealer> fileRevealer = std::make_shared<RecordingFileRevealer>();
    std::shared_ptr<RecordingProcessRunner> processes = std::make_shared<RecordingProcessRunner>();
    std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
    ProviderContainer container;
    PlatformPieces platform;  // what the graph was built on
    ServiceGraph graph;       // built as start-up builds it, on the fixture's keyring store

    // The root view as start-up makes it around this fixture: the tray (with `trayIcon`, none
    // by default), the fake window manager, the update check after the first frame. Not shown.
    std::unique_ptr<MyApp> startWindow(std::shared_ptr<TrayIcon> trayIcon = nullptr);
    // The root view from startWindow, kept by the fixture until its end (before the service
    // stops); later calls give the same one. Not shown.
    MyApp& root(std::shared_ptr<TrayIcon> trayIcon = nullptr);
    // Signs in as `username` (registering the account first), then starts the window as above,
    // shows it at `size` (none: the client's default size) on `route` and activates it. None
    // when the sign-in failed.
    std::unique_ptr<MyApp> openSignedIn(const QString& username, const QString& password,
                                        const QString& route = QStringLiteral("/scripts"),
                                        QSize size = {},
                                        std::shared_ptr<TrayIcon> trayIcon = nullptr);

    // Registers the account on the service and signs in through Auth, as the login page does.
    bool signIn(const QString& username, const QString& password);

private:
    std::unique_ptr<MyApp> _root;
};

// The save dialog answered at once with `path` (nothing: cancelled).
class ChosenSavePath final : public SaveFileChooser {
public:
    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget*, QString, QString,
                                                       QString) override {
        ++asked;
        const std::optional<QString> answer = path;  // a copy: co_return moves from what it gets
        co_return answer;
    }
    std::optional<QString> path;
    int asked = 0;
};

// Shows `app` at `size` (none: the client's default size) on `route` and activates it.
void showOn(MyApp& app, const QString& route, QSize size = {});

// Types the account into the login page `app` shows and presses "登 录"; true once the catalog
// shows.
bool signInOnTheLoginPage(MyApp& app, const QString& username, const QString& password);

// The text of the toast on screen; empty when none is (it may have gone already on a slow
// machine).
QString toastText();

// Serves the installer the update notifier was offered slowly, in 200 pieces `pieceMs` apart,
// so that its download can be seen under way.
void serveInstallerSlowly(ClientFixture& c, int pieceMs);

// Every toast shown while the watch lives, whether or not it is still on screen when the test
// looks: a toast lasts two or three seconds, which a test that waited elsewhere meanwhile (a
// process started under Wine, a loaded machine) would otherwise miss.
class ToastWatch {
public:
    ToastWatch();
    ~ToastWatch();
    ToastWatch(const ToastWatch&) = delete;
    ToastWatch& operator=(const ToastWatch&) = delete;
    // The newest toast shown since the watch began or was restarted; empty when none was.
    QString last() const;
    QStringList seen() const;
    // Forgets what was shown: the next toast is the one an action about to come shows.
    void restart();

private:
    class Listener;
    std::unique_ptr<Listener> _listener;
};

// Clicks into `edit` (focus as a mouse gives it), clears it and types `text` key by key.
void type(QLineEdit* edit, const QString& text);
void type(AppTextField* field, const QString& text);

// Hands `text` to `field` as an input method commits it (how Chinese text arrives).
void commitText(QWidget* field, const QString& text);

}  // namespace tarnwick::test
