// The yardstick of the start-up benchmark: a minimal Qt Widgets program that opens one window
// of the client's size and says when its first frame is painted. With "--text" the window
// also shows one line of Chinese text in a bold and a regular weight, so the CJK font is loaded
// as in any window with Chinese text.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
// "first-frame" on the standard output; a Windows GUI program writes to the handle it was given,
// as the client does.
void reportFirstFrame() {
#ifdef Q_OS_WIN
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        WriteFile(handle, "first-frame\n", 12, &written, nullptr);
#else
    std::fputs("first-frame\n", stdout);
    std::fflush(stdout);
#endif
}

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (_painted) return;
        _painted = true;
        reportFirstFrame();
    }

private:
    bool _painted = false;
};
}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.resize(1000, 700);
    if (app.arguments().contains(QStringLiteral("--text"))) {
        auto* column = new QVBoxLayout(&window);
        auto* title = new QLabel(QStringLiteral("塔恩维克"), &window);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        column->addWidget(title);
        column->addWidget(new QLabel(QStringLiteral("登录账号"), &window));
    }
    window.show();
    return QApplication::exec();
}
