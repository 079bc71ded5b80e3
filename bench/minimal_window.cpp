// The yardstick of the start-up benchmark: a minimal Qt Widgets program that opens one window
// of the client's size and says when its first frame is painted. With "--text" the window
// also shows one line of Chinese text in a bold and a regular weight, so the CJK font is loaded
// as in any window with Chinese text.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (_painted) return;
        _painted = true;
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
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
