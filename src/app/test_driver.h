#pragma once

#include <QObject>

class QSocketNotifier;

namespace tarnwick {

// Lets an end-to-end test drive the real client through its own controls: with the
// environment variable TARNWICK_TEST_DRIVER set, the client reads one command a line from its
// standard input and answers "ok <command>" or "missing <command>" on standard output.
//
//   click <name>          presses the visible, enabled button whose text or accessible name it is
//   fill <name> <text>    types into the visible field of that accessible name
//   key <name>            presses a key (Return, Escape, Tab, Space) where the keyboard is
//   tray <key>            chooses the tray menu's item ("show", "quit"), as a click on it would
//
// Nothing is read and nothing changes without the variable. On Windows, where standard input
// cannot be watched by the event loop, a thread of its own reads it and hands the lines over.
class TestDriver : public QObject {
public:
    // Starts reading when the variable is set; otherwise does nothing.
    static void startIfAsked(QObject* parent);

private:
    explicit TestDriver(QObject* parent);
    void readCommands();
    void take(const QByteArray& bytes);
    bool run(const QString& command);

    QSocketNotifier* _notifier = nullptr;
    QByteArray _pending;
};

}  // namespace tarnwick
