/*
 * Reads one command per line from standard input and acts it out on the live widgets. Input
 * arrives in chunks: on Unix through a socket notifier, on Windows through a detached reader
 * thread that posts each chunk to the event loop. take buffers the chunks, splits off whole lines
 * and hands each one to run. run returns whether it found a target, and take reports "ok" or
 * "missing" for that line. Buttons and fields are looked up among all widgets by name, and only
 * shown, enabled ones count.
 */
#include "test_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSocketNotifier>

#include "detached_task.h"
#include "report_line.h"
#include "shell/tray_service.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <windows.h>

#include <QPointer>
#include <thread>
#endif

namespace tarnwick {

namespace {
// Visible on screen: the widget and every ancestor shown.
bool isShown(const QWidget* w) {
    return w->isVisible() && w->window()->isVisible();
}

template <class W>
W* findShown(const QString& name, bool (*matches)(const W*, const QString&)) {
    // The first match in allWidgets order wins. If two shown buttons share a name, which one is
    // pressed depends on that order.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* candidate = qobject_cast<W*>(w);
        if (candidate && isShown(candidate) && candidate->isEnabled() && matches(candidate, name))
            return candidate;
    }
    return nullptr;
}

bool buttonNamed(const QAbstractButton* b, const QString& name) {
    // Matching on either the text or the accessible name lets a button without text still be
    // named.
    return b->text() == name || b->accessibleName() == name;
}
bool fieldNamed(const QLineEdit* e, const QString& name) {
    // Fields match on accessible name only, because their text is the value being typed.
    return e->accessibleName() == name;
}
}  // namespace

void TestDriver::startIfAsked(QObject* parent) {
    // The driver is a child of parent and is deleted with it. Without the variable, nothing is
    // created and standard input is never read.
    if (qEnvironmentVariableIsSet("TARNWICK_TEST_DRIVER")) new TestDriver(parent);
}

TestDriver::TestDriver(QObject* parent) : QObject(parent) {
#ifdef Q_OS_UNIX
    _notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &TestDriver::readCommands);
#else
    // The reader blocks in ReadFile until the test writes or closes its end; it never touches
    // the driver itself, only posts what it read to it (dropped once the driver is gone).
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // Without a usable input handle the driver still exists but never reads anything.
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
    QPointer<TestDriver> self(this);
    std::thread([input, self] {
        char buffer[512];
        DWORD n = 0;
        // The loop ends when ReadFile fails or returns zero bytes, which happens once the test
        // closes its end.
        while (ReadFile(input, buffer, sizeof buffer, &n, nullptr) && n > 0) {
            const QByteArray bytes(buffer, qsizetype(n));
            // The chunk is posted to the application object, not to the driver, because the driver
            // may already be gone. The QPointer is then checked on the main thread before take is
            // called.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, bytes] {
                    if (self) self->take(bytes);
                },
                Qt::QueuedConnection);
        }
    }).detach();
#endif
}

void TestDriver::readCommands() {
#ifdef Q_OS_UNIX
    char buffer[512];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero means end of file and a negative value means a read error. Either way the notifier is
    // switched off so it stops firing on the closed input.
    if (n <= 0) {
        _notifier->setEnabled(false);  // the test closed its end
        return;
    }
    take(QByteArray(buffer, n));
#endif
}

void TestDriver::take(const QByteArray& bytes) {
    // A chunk may end in the middle of a line, and the tail waits in _pending for its newline. For
    // example, "click OK\nfill na" runs "click OK" and keeps "fill na".
    _pending.append(bytes);
    qsizetype end = 0;
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QString command = QString::fromUtf8(_pending.left(end)).trimmed();
        _pending.remove(0, end + 1);
        // Blank lines are dropped without any answer.
        if (command.isEmpty()) continue;
        const bool done = run(command);
        reportLine((done ? QByteArrayLiteral("ok ") : QByteArrayLiteral("missing ")) +
                   command.toUtf8());
    }
}

bool TestDriver::run(const QString& command) {
    const QString verb = command.section(QLatin1Char(' '), 0, 0);
    // Everything after the first space is the argument, so button names may contain spaces: "click
    // Sign in" looks for "Sign in".
    const QString rest = command.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("click")) {
        QAbstractButton* button = findShown<QAbstractButton>(rest, &buttonNamed);
        if (!button) return false;
        button->click();
        return true;
    }
    if (verb == QLatin1String("fill")) {
        // The field name is the next word and the text is all that follows. "fill user a b" types
        // "a b" into the field named "user", so a field name cannot contain a space.
        QLineEdit* field = findShown<QLineEdit>(rest.section(QLatin1Char(' '), 0, 0), &fieldNamed);
        if (!field) return false;
        field->setText(rest.section(QLatin1Char(' '), 1));
        return true;
    }
    if (verb == QLatin1String("key")) {
        // A key pressed where the keyboard is: the focused control, else the active window.
        static const QHash<QString, int> keys{{QStringLiteral("Return"), Qt::Key_Return},
                                              {QStringLiteral("Escape"), Qt::Key_Escape},
                                              {QStringLiteral("Tab"), Qt::Key_Tab},
                                              {QStringLiteral("Space"), Qt::Key_Space}};
        QWidget* target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        if (!target || !keys.contains(rest)) return false;
        const int key = keys.value(rest);
        // Return carries "\r" and Space carries " " as event text; Escape and Tab carry none.
        const QString text = key == Qt::Key_Return  ? QStringLiteral("\r")
                             : key == Qt::Key_Space ? QStringLiteral(" ")
                                                    : QString();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
        return true;
    }
    if (verb == QLatin1String("tray")) {
        // This branch always reports ok, because the chosen item runs detached and its outcome is
        // never awaited.
        startDetached(TrayService::instance().chooseMenuItem(rest), QStringLiteral("托盘操作失败"));
        return true;
    }
    // Any other verb is answered with "missing".
    return false;
}

}  // namespace tarnwick
