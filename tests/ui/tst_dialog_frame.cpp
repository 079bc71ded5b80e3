// The dialog frame: opening over a window, awaiting the result, Esc, Enter, focus and modality.

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/dialog_frame.h"
#include "test_support.h"

using namespace tarnwick;

namespace {
// A press where `target` is on screen, delivered as the window system would: to whatever widget
// lies on top at that point.
void clickOnScreenAt(QWidget* target) {
    QWidget* window = target->window();
    const QPoint at = target->mapTo(window, target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

// A window with something behind the dialog that must not be reachable while it is open.
struct Host {
    Host() {
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        behind = new QPushButton(QStringLiteral("背后的按钮"), &window);
        behindField = new QLineEdit(&window);
        column->addWidget(behind);
        column->addWidget(behindField);
        QObject::connect(behind, &QPushButton::clicked, &window, [this] { ++behindClicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        behindField->setFocus();
    }
    // A dialog with a field, "取消" and the default "确定".
    DialogFrame* open(DialogFrame::Look look = {}) {
        if (look.title.isEmpty()) look.title = QStringLiteral("测试对话框");
        auto* frame = new DialogFrame(behind, look);
        field = new QLineEdit(frame->card());
        cancel = new QPushButton(QStringLiteral("取消"), frame->card());
        ok = new QPushButton(QStringLiteral("确定"), frame->card());
        frame->body()->addWidget(field);
        frame->body()->addWidget(cancel);
        frame->body()->addWidget(ok);
        QObject::connect(cancel, &QPushButton::clicked, frame, &DialogFrame::reject);
        QObject::connect(ok, &QPushButton::clicked, frame, &DialogFrame::accept);
        frame->setDefaultButton(ok);
        frame->open();
        return frame;
    }

    QWidget window;
    QPushButton* behind;
    QLineEdit* behindField;
    int behindClicks = 0;
    QLineEdit* field = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
}  // namespace

class TestDialogFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensInsideTheWindowCentredWithTheFocus() {
        Host h;
        DialogFrame* frame = h.open();
        QVERIFY(frame->isVisible());
        QVERIFY(!frame->isWindow());  // no window of its own, so no system title bar
        QCOMPARE(frame->window(), &h.window);
        QCOMPARE(frame->geometry(), h.window.rect());  // the scrim covers the window
        const QRect card = frame->card()->geometry();
        QVERIFY(qAbs(card.center().x() - h.window.width() / 2) <= 1);
        QVERIFY(qAbs(card.center().y() - h.window.height() / 2) <= 1);
        QCOMPARE(QApplication::focusWidget(), h.field);  // the first control, not the cross

        // It follows the window's size.
        h.window.resize(1000, 700);
        QTRY_COMPARE(frame->geometry(), h.window.rect());
        QVERIFY(qAbs(frame->card()->geometry().center().x() - 500) <= 1);
    }

    // Opening gives the focus to the first field, also behind a link or button above it; a
    // dialog without fields gives it to its default button, else to its first control, never to
    // the title's cross.
    void firstFieldTakesTheFocus_data() {
        QTest::addColumn<QStringList>("content");  // "field", "button", "default" or "readonly"
        QTest::addColumn<int>("focused");          // index into content
        QTest::newRow("the field first")
            << QStringList{QStringLiteral("field"), QStringLiteral("button")} << 0;
        QTest::newRow("a link above the field")
            << QStringList{QStringLiteral("button"), QStringLiteral("field"),
                           QStringLiteral("field")}
            << 1;
        QTest::newRow("a read-only text first")
            << QStringList{QStringLiteral("readonly"), QStringLiteral("field")} << 1;
        QTest::newRow("no field") << QStringList{QStringLiteral("button"), QStringLiteral("button")}
                                  << 0;
        QTest::newRow("no field, a default button")
            << QStringList{QStringLiteral("button"), QStringLiteral("default")} << 1;
        QTest::newRow("a field and a default button")
            << QStringList{QStringLiteral("default"), QStringLiteral("field")} << 1;
    }
    void firstFieldTakesTheFocus() {
        QFETCH(QStringList, content);
        QFETCH(int, focused);
        QWidget window;
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QPushButton(QStringLiteral("背后的按钮"), &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* frame = new DialogFrame(&window, DialogFrame::Look{});
        QList<QWidget*> made;
        for (const QString& kind : content) {
            QWidget* w = nullptr;
            if (kind == QLatin1String("button") || kind == QLatin1String("default")) {
                auto* button = new QPushButton(QStringLiteral("返回"), frame->card());
                if (kind == QLatin1String("default")) frame->setDefaultButton(button);
                w = button;
            } else {
                auto* edit = new QLineEdit(frame->card());
                edit->setReadOnly(kind == QLatin1String("readonly"));
                w = edit;
            }
            frame->body()->addWidget(w);
            made << w;
        }
        frame->open();
        QCOMPARE(QApplication::focusWidget(), made.at(focused));
        frame->reject();
    }

    void tabStaysInTheCard() {
        Host h;
        DialogFrame* frame = h.open();
        QSet<QWidget*> visited;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.insert(QApplication::focusWidget());
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            visited.insert(QApplication::focusWidget());
        }
        for (QWidget* w : visited) QVERIFY(frame->card()->isAncestorOf(w));
        QCOMPARE(visited.size(), 4);  // the cross, the field and both buttons
    }

    void theScrimTakesThePointer() {
        Host h;
        clickOnScreenAt(h.behind);  // the way of clicking reaches the button without a dialog
        QCOMPARE(h.behindClicks, 1);
        h.behindClicks = 0;
        DialogFrame* frame = h.open();
        clickOnScreenAt(h.behind);
        QCOMPARE(h.behindClicks, 0);
        QVERIFY(frame->isOpen());  // a click outside does not close it unless the dialog says so

        DialogFrame::Look dismissible;
        dismissible.outsideCloses = true;
        frame->reject();
        DialogFrame* second = h.open(dismissible);
        QSignalSpy finished(second, &DialogFrame::finished);
        clickOnScreenAt(h.behind);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(DialogFrame::Rejected));
        QCOMPARE(h.behindClicks, 0);
    }

    void results_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("escapeCloses");
        QTest::addColumn<int>("result");  // -1: still open
        QTest::newRow("enter in the field presses the default") << "enter" << true << 1;
        QTest::newRow("enter on a focused 取消 presses it") << "enter-cancel" << true << 0;
        QTest::newRow("escape") << "escape" << true << 0;
        QTest::newRow("escape where the dialog forbids it") << "escape" << false << -1;
        QTest::newRow("the cross") << "cross" << true << 0;
        QTest::newRow("确定") << "ok" << true << 1;
    }
    void results() {
        QFETCH(QString, action);
        QFETCH(bool, escapeCloses);
        QFETCH(int, result);
        Host h;
        DialogFrame::Look look;
        look.escapeCloses = escapeCloses;
        QPointer<DialogFrame> frame = h.open(look);
        std::optional<int> got;
        const auto wait = [](DialogFrame* f, std::optional<int>& out) -> QCoro::Task<> {
            out = co_await f->result();
        };
        auto task = wait(frame, got);
        if (action == QLatin1String("enter")) {
            QTest::keyClick(h.field, Qt::Key_Return);
        } else if (action == QLatin1String("enter-cancel")) {
            h.cancel->setFocus();
            QTest::keyClick(h.cancel, Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(h.field, Qt::Key_Escape);
        } else if (action == QLatin1String("cross")) {
            QCOMPARE(frame->closeButton()->accessibleName(), QStringLiteral("关闭"));
            frame->closeButton()->click();
        } else {
            QTest::mouseClick(h.ok, Qt::LeftButton);
        }
        if (result < 0) {
            QTest::qWait(50);
            QVERIFY(frame && frame->isOpen() && !got);
            frame->reject();
        } else {
            QTRY_VERIFY(got.has_value());
            QCOMPARE(*got, result);
            QTRY_VERIFY(frame.isNull());                           // gone once closed
            QCOMPARE(QApplication::focusWidget(), h.behindField);  // the focus comes back
        }
        test::await(std::move(task));
    }

    // The window goes with the dialog still open: the waiter hears Rejected, it does not hang.
    void destroyedUnfinishedAnswersRejected() {
        auto* h = new Host;
        DialogFrame* frame = h->open(DialogFrame::Look{});
        std::optional<int> got;
        const auto wait = [](DialogFrame* f, std::optional<int>& out) -> QCoro::Task<> {
            out = co_await f->result();
        };
        auto task = wait(frame, got);
        delete h;
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, int(DialogFrame::Rejected));
        test::await(std::move(task));
    }

    // The scrim dims the window to half (black at 50 %); the card's shadow is the dialog's
    // elevation unless the dialog gives its own.
    void scrimAndShadow_data() {
        QTest::addColumn<bool>("ownShadow");
        QTest::newRow("the dialog elevation") << false;
        QTest::newRow("a shadow of its own") << true;
    }
    void scrimAndShadow() {
        QFETCH(bool, ownShadow);
        Host h;
        const QPoint corner(4, h.window.height() - 4);  // far from the card
        const QImage plain = h.window.grab().toImage();
        const QColor before = plain.pixelColor(corner);
        DialogFrame::Look look;
        const ShadowLook own{QColor(0, 0, 0, 26), QPointF(0, 4), 20, 16};
        if (ownShadow) look.shadow = own;
        DialogFrame* frame = h.open(look);
        QCOMPARE(DialogFrame::scrimColour(), QColor(0, 0, 0, 128));
        const QColor after = h.window.grab().toImage().pixelColor(corner);
        for (const auto& [was, is] :
             {std::pair{before.red(), after.red()}, std::pair{before.green(), after.green()},
              std::pair{before.blue(), after.blue()}})
            QVERIFY2(qAbs(is - was * 127 / 255) <= 1,
                     qPrintable(QStringLiteral("%1 -> %2").arg(was).arg(is)));
        const ShadowLook expected = ownShadow ? own : DialogFrame::raisedDialogShadow();
        QCOMPARE(frame->look().shadow.colour, expected.colour);
        QCOMPARE(frame->look().shadow.offset, expected.offset);
        QCOMPARE(frame->look().shadow.blur, expected.blur);
        // Under the card's lower edge the shadow darkens the scrim beyond the half.
        const QRect card = frame->card()->geometry();
        const QPoint below(card.center().x(), card.bottom() + int(expected.offset.y()) + 2);
        const int scrimOnly = plain.pixelColor(below).red() * 127 / 255;
        const int under = h.window.grab().toImage().pixelColor(below).red();
        QVERIFY2(under < scrimOnly - 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(under).arg(scrimOnly)));
        frame->reject();
    }

    void accessibleNames() {
        Host h;
        DialogFrame* frame = h.open();
        QCOMPARE(frame->card()->accessibleName(), QStringLiteral("测试对话框"));
        QAccessibleInterface* cross = QAccessible::queryAccessibleInterface(frame->closeButton());
        QVERIFY(cross);
        QCOMPARE(cross->text(QAccessible::Name), QStringLiteral("关闭"));
        QVERIFY(cross->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(h.ok);
        QCOMPARE(ok->text(QAccessible::Name), QStringLiteral("确定"));
    }
};

QTEST_MAIN(TestDialogFrame)
#include "tst_dialog_frame.moc"
