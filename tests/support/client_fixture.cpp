/*
 * Wires a client around the in-process local service the way start-up does and gives tests ways to
 * drive it. The constructor clears process-wide state, puts preferences in the fixture's temporary
 * folder, swaps recording fakes into the platform pieces and builds the provider graph on them.
 * Root views are then started from that container, and tests sign in, type, commit input-method
 * text, read toasts or slow the installer download through the free helpers. The destructor runs
 * the start-up order backwards: root view first, then pending tasks, then the graph, then
 * process-wide state. ToastWatch collects toast texts through an application-wide event filter.
 */
#include "client_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>

#include "auth/auth_provider.h"
#include "client_start.h"
#include "controls/app_text_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "pages/sign_in/login_form.h"
#include "pages/sign_in/login_page.h"
#include "repositories/auth_repository_impl.h"
#include "root/my_app.h"
#include "services/api_client.h"
#include "services/token_manager.h"
#include "settings_preferences.h"
#include "shell/navigator.h"
#include "shell/tray_service.h"
#include "shell/window_state_listener.h"
#include "shell_parts.h"
#include "sign_in_parts.h"
#include "update/update_notifier.h"

namespace tarnwick::test {

devservice::Options ClientFixture::defaultOptions() {
    devservice::Options o = ServiceFixture::quietOptions();
    o.latestCode = 1;
    o.latestVersion = QStringLiteral("1.0.0");
    return o;
}

ClientFixture::ClientFixture(devservice::Options options) : f(std::move(options)) {
    // What an earlier client left in the process-wide pieces goes first.
    releaseProcessWide();
    preferences =
        std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
    platform = testPlatform(f, dir.path(), preferences);
    const auto paths = platform.paths;
    // The recording fakes replace what testPlatform supplied, so tests can check the processes,
    // URLs, clipboard and revealed files the client asked for; this must come before the graph is
    // built on `platform`.
    platform.processes = processes;
    platform.urlOpener = urlOpener;
    platform.clipboard = clipboard;
    platform.fileRevealer = fileRevealer;
    platform.preferencesFile = preferences->filePath();
    graph = createProviderOverrides(container, platform);
    authRepository = graph.authRepository;

    TrayService::instance().configure(nullptr, nullptr, paths, processes);
    initWindowManager(window, preferences);
}

std::unique_ptr<MyApp> ClientFixture::startWindow(std::shared_ptr<TrayIcon> trayIcon) {
    ShellPieces shell;
    shell.trayIcon = std::move(trayIcon);
    // Every window gets the same shared fake whatever its parent widget, so tests see one window
    // state.
    shell.windowManager = [fake = window](QWidget*) { return fake; };
    return startShell(container, platform, shell);
}

MyApp& ClientFixture::root(std::shared_ptr<TrayIcon> trayIcon) {
    // Created once; on later calls `trayIcon` is ignored and the existing view is returned.
    if (!_root) _root = startWindow(std::move(trayIcon));
    return *_root;
}

std::unique_ptr<MyApp> ClientFixture::openSignedIn(const QString& username, const QString& password,
                                                   const QString& route, QSize size,
                                                   std::shared_ptr<TrayIcon> trayIcon) {
    // A failed sign-in returns null without starting any window.
    if (!signIn(username, password)) return nullptr;
    auto app = startWindow(std::move(trayIcon));
    showOn(*app, route, size);
    return app;
}

void showOn(MyApp& app, const QString& route, QSize size) {
    // The default `QSize{}` is invalid, so it falls back to the client's default width and height.
    app.resize(size.isValid() ? size : QSize(MyApp::kDefaultWidth, MyApp::kDefaultHeight));
    app.show();
    test::shell::navigatorOf(app)->replace(route);
    app.activateWindow();
}

bool signInOnTheLoginPage(MyApp& app, const QString& username, const QString& password) {
    auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
    if (!login) return false;
    LoginForm* form = sign_in::loginForm(login);
    QTest::keyClicks(sign_in::usernameField(form)->lineEdit(), username);
    QTest::keyClicks(sign_in::passwordField(form)->lineEdit(), password);
    QTest::mouseClick(sign_in::loginButton(form), Qt::LeftButton);
    // False after kClientWaitMs without reaching "/scripts", for example when the password is
    // rejected.
    return QTest::qWaitFor(
        [&app] {
            return test::shell::navigatorOf(app)->currentRouteName() == QLatin1String("/scripts");
        },
        kClientWaitMs);
}

QString toastText() {
    return ToastHelper::current() ? ToastHelper::current()->text() : QString();
}

void serveInstallerSlowly(ClientFixture& c, int pieceMs) {
    devservice::ScriptedAnswer slow;
    slow.body = c.f.service->installerBytes();
    slow.contentType = "application/octet-stream";
    slow.trickleMs = pieceMs;
    // About 200 pieces: a 100000-byte installer trickles 500 bytes at a time, while a 150-byte
    // body gives 0, which is raised to 1 byte per piece.
    slow.trickleBytes = int(std::max<qsizetype>(1, slow.body.size() / 200));
    const auto notifier = c.container.read(updateNotifierProvider);
    // Requires the update notifier to already hold update info with a download URL; only that
    // URL's path is scripted, for GET.
    c.f.service->script(QStringLiteral("GET"),
                        QUrl(*notifier->state().updateInfo->downloadUrl).path(), slow);
}

class ToastWatch::Listener : public QObject {
public:
    Listener() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only shown labels named "toast" are recorded; returning false lets every event through
        // unchanged.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("toast"))
            if (const auto* label = qobject_cast<QLabel*>(watched)) seen << label->text();
        return false;
    }
    QStringList seen;
};

ToastWatch::ToastWatch() : _listener(std::make_unique<Listener>()) {}
ToastWatch::~ToastWatch() = default;

QString ToastWatch::last() const {
    return _listener->seen.isEmpty() ? QString() : _listener->seen.constLast();
}

QStringList ToastWatch::seen() const {
    return _listener->seen;
}

void ToastWatch::restart() {
    _listener->seen.clear();
}

void type(QLineEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    // Clearing after focusing means the typed text replaces any earlier contents rather than
    // adding to them.
    edit->clear();
    QTest::keyClicks(edit, text);
}

void type(AppTextField* field, const QString& text) {
    type(field->lineEdit(), text);
}

void commitText(QWidget* field, const QString& text) {
    // A commit string puts the text in as one input-method commit, with no key events.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(field, &event);
}

bool ClientFixture::signIn(const QString& username, const QString& password) {
    f.registerAccount(username, password);
    const Credentials credentials{username, password};
    const DeviceDescription device{QStringLiteral("d"), QStringLiteral("n"), QStringLiteral("pc")};
    // Blocks on the login coroutine, using a fixed device description.
    return await(container.read(authProvider)->login(credentials, device));
}

ClientFixture::~ClientFixture() {
    // The root view goes first so that its widgets start no new work while the pending tasks below
    // drain for up to five seconds.
    _root.reset();
    // What the widgets started (a load, its short waits) ends while the service still answers;
    // a task left waiting when the test program ends would never finish, and the leak check
    // would report its frames.
    const QDeadlineTimer settle(5000);
    while (runningDetachedTasks() > 0 && !settle.hasExpired()) QTest::qWait(10);
    // Signed out and disconnected before the local service stops.
    shutDown(graph);
    releaseProcessWide();
}

}  // namespace tarnwick::test
