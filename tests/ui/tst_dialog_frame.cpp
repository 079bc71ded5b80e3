// The dialog frame: opening over a window, awaiting the result, Esc, Enter, focus and modality;
// the confirmations built on it: what they show and what each way of answering gives.

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "control_parts.h"
#include "controls/clamped_text_label.h"
#include "controls/dialog_frame.h"
#include "dialogs/confirm_dialog.h"
#include "test_support.h"

using namespace tarnwick;

namespace {
// A press where `target` is on screen, delivered as the window system would: to whatever widget
// lies on top at that point.
void clickOnScreenAt(QWidget* target) {
    QWidget* window = target->window();
    // The target's centre is mapped into window coordinates so the press can be sent to the window
    // handle rather than to the target, which lets the widget lying on top there, such as a
    // dialog's scrim, receive it instead.
    const QPoint at = target->mapTo(window, target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

// A window with something behind the dialog that must not be reachable while it is open.
struct Host {
    // The button and field sit behind any dialog: clicks on the button are counted, and the field
    // holds the focus so tests can check that it comes back after a dialog closes.
    Host() {
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        behind = new QPushButton(QStringLiteral("背后的按钮"), &window);
        behindField = new QLineEdit(&window);
        column->addWidget(behind);
        column->addWidget(behindField);
        // The window is the context object, so the counting lambda is disconnected once the window
        // goes away.
        QObject::connect(behind, &QPushButton::clicked, &window, [this] { ++behindClicks; });
        window.show();
        // QVERIFY only returns from the constructor, so a window that never shows leaves a
        // half-made host, and the test is then marked failed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        behindField->setFocus();
    }
    // A dialog with a field, "取消" and the default "确定".
    DialogFrame* open(DialogFrame::Look look = {}) {
        // A default title is given so the card's accessible name can be compared to "测试对话框".
        if (look.title.isEmpty()) look.title = QStringLiteral("测试对话框");
        // The dialog is parented to the button behind, yet it must still cover the whole host
        // window, as the first test checks.
        auto* frame = new DialogFrame(behind, look);
        // Controls are parented to the card, so the card-contains-focus checks and the Tab cycle
        // count them as the dialog's.
        field = new QLineEdit(frame->card());
        cancel = new QPushButton(QStringLiteral("取消"), frame->card());
        ok = new QPushButton(QStringLiteral("确定"), frame->card());
        frame->body()->addWidget(field);
        frame->body()->addWidget(cancel);
        frame->body()->addWidget(ok);
        // 取消 rejects and 确定 accepts, which the results test reads as 0 and 1.
        QObject::connect(cancel, &QPushButton::clicked, frame, &DialogFrame::reject);
        QObject::connect(ok, &QPushButton::clicked, frame, &DialogFrame::accept);
        // Making 确定 the default lets Return in the field accept.
        frame->setDefaultButton(ok);
        // The dialog is opened only after all its controls exist, so the first-field focus rule
        // sees the field.
        frame->open();
        return frame;
    }

    QWidget window;
    QPushButton* behind;
    QLineEdit* behindField;
    int behindClicks = 0;
    // The next three are set by each open call and point at the latest dialog's controls; they
    // stay null until then.
    QLineEdit* field = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
}  // namespace

// ---- confirmations
namespace {
// The markup in the name lets the confirmation tests check that the body shows it as plain text.
const QString kDeleteName = QStringLiteral("<b>塔防助手</b>");
// The query and the non-ASCII name make the shown detail differ from the raw text; it is expected
// in its fully encoded form.
const QUrl kExternalUrl(QStringLiteral("tarnwickchat://room?id=7&name=客服"));

// Opens one of the confirmations over `over` and keeps its answer: 1 yes, 0 no, -1 nothing.
QCoro::Task<> askConfirmation(QString which, QWidget* over, std::optional<int>& out) {
    if (which == QLatin1String("delete")) {
        const bool yes = co_await confirmDelete(over, kDeleteName);
        out = yes ? 1 : 0;
    } else if (which == QLatin1String("logout")) {
        const std::optional<bool> answer = co_await confirmLogout(over);
        // Only the logout confirmation can end without an answer: an empty optional becomes -1.
        out = answer ? (*answer ? 1 : 0) : -1;
    } else {
        const bool yes = co_await confirmExternalLink(over, kExternalUrl);
        out = yes ? 1 : 0;
    }
}

// One of the confirmations asked over the host's window: open once this is made.
struct Asking {
    Asking(Host& h, const QString& which)
        : task(askConfirmation(which, h.behind, got)), frame(h.window.findChild<DialogFrame*>()) {}
    std::optional<int> got;
    QCoro::Task<> task;
    QPointer<DialogFrame> frame;
};

// Returns the first push button whose text matches exactly, or null when there is none.
QPushButton* buttonNamed(QWidget* in, const QString& text) {
    for (QPushButton* b : in->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The focused widget's accessible name, or an empty string when nothing has the focus or it has no
// accessible interface; it lets tab orders be written as names.
QString focusName() {
    QWidget* w = QApplication::focusWidget();
    if (!w) return {};
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}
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
        // Rounding of odd sizes is allowed one pixel; for 800 by 600 the card's centre must be
        // within 1 of (400, 300).
        QVERIFY(qAbs(card.center().x() - h.window.width() / 2) <= 1);
        QVERIFY(qAbs(card.center().y() - h.window.height() / 2) <= 1);
        QCOMPARE(QApplication::focusWidget(), h.field);  // the first control, not the cross

        // It follows the window's size.
        h.window.resize(1000, 700);
        // QTRY is used because the frame follows the resize through events, not at once.
        QTRY_COMPARE(frame->geometry(), h.window.rect());
        // With the new width of 1000, the card's centre belongs near x 500.
        QVERIFY(qAbs(frame->card()->geometry().center().x() - 500) <= 1);
    }

    // Opening gives the focus to the first field, also behind a link or button above it; a
    // dialog without fields gives it to its default button, else to its first control, never to
    // the title's cross.
    void firstFieldTakesTheFocus_data() {
        QTest::addColumn<QStringList>("content");  // "field", "button", "default" or "readonly"
        QTest::addColumn<int>("focused");          // index into content
        // Each row lists the controls in order and the index expected to hold the focus: here the
        // field at 0.
        QTest::newRow("the field first")
            << QStringList{QStringLiteral("field"), QStringLiteral("button")} << 0;
        // A button comes before two fields; the focus goes to index 1, the first field, not the
        // second.
        QTest::newRow("a link above the field")
            << QStringList{QStringLiteral("button"), QStringLiteral("field"),
                           QStringLiteral("field")}
            << 1;
        // A read-only line edit is passed over, so the editable field at index 1 gets the focus.
        QTest::newRow("a read-only text first")
            << QStringList{QStringLiteral("readonly"), QStringLiteral("field")} << 1;
        // Without fields or a default button, the first button, index 0, gets it.
        QTest::newRow("no field") << QStringList{QStringLiteral("button"), QStringLiteral("button")}
                                  << 0;
        // The default button at index 1 is preferred over the plain button before it.
        QTest::newRow("no field, a default button")
            << QStringList{QStringLiteral("button"), QStringLiteral("default")} << 1;
        // A field outranks the default button: the field at index 1 wins over the default at 0.
        QTest::newRow("a field and a default button")
            << QStringList{QStringLiteral("default"), QStringLiteral("field")} << 1;
    }
    void firstFieldTakesTheFocus() {
        QFETCH(QStringList, content);
        QFETCH(int, focused);
        // A bare window is used instead of Host so the dialog holds only the controls the row
        // lists.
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
                // All buttons share one text, so which widget got the focus is checked by pointer,
                // not by name.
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
        // The dialog is rejected so it closes before the window is destroyed.
        frame->reject();
    }

    void tabStaysInTheCard() {
        Host h;
        DialogFrame* frame = h.open();
        QSet<QWidget*> visited;
        // Eight Tabs go twice round the four focusable controls, and three Backtabs go back part
        // of the way; every widget reached is collected.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.insert(QApplication::focusWidget());
        }
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            visited.insert(QApplication::focusWidget());
        }
        // Any widget outside the card, such as the field behind, would mean the focus escaped the
        // dialog.
        for (QWidget* w : visited) QVERIFY(frame->card()->isAncestorOf(w));
        QCOMPARE(visited.size(), 4);  // the cross, the field and both buttons
    }

    void theScrimTakesThePointer() {
        Host h;
        clickOnScreenAt(h.behind);  // the way of clicking reaches the button without a dialog
        QCOMPARE(h.behindClicks, 1);
        // The count is reset so the next check only sees clicks made while the dialog is open.
        h.behindClicks = 0;
        DialogFrame* frame = h.open();
        clickOnScreenAt(h.behind);
        QCOMPARE(h.behindClicks, 0);
        QVERIFY(frame->isOpen());  // a click outside does not close it unless the dialog says so

        DialogFrame::Look dismissible;
        dismissible.outsideCloses = true;
        // The first dialog is rejected before the second opens, since open overwrites the host's
        // field and button pointers.
        frame->reject();
        DialogFrame* second = h.open(dismissible);
        // The spy is attached before the click so the finished signal cannot be missed.
        QSignalSpy finished(second, &DialogFrame::finished);
        clickOnScreenAt(h.behind);
        QCOMPARE(finished.count(), 1);
        // The signal's first argument is the result code, which for an outside click must be
        // Rejected.
        QCOMPARE(finished.first().first().toInt(), int(DialogFrame::Rejected));
        // Even when the click closes the dialog, it is not passed on to the button behind.
        QCOMPARE(h.behindClicks, 0);
    }

    void results_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("escapeCloses");
        // 1 and 0 are the expected awaited results; -1 means the dialog must still be open
        // afterwards.
        QTest::addColumn<int>("result");  // -1: still open
        QTest::newRow("enter in the field presses the default") << "enter" << true << 1;
        QTest::newRow("enter on a focused 取消 presses it") << "enter-cancel" << true << 0;
        QTest::newRow("escape") << "escape" << true << 0;
        // Escape is pressed with escapeCloses false, so nothing may be answered.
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
        // QPointer lets the test see the frame delete itself once it is closed.
        QPointer<DialogFrame> frame = h.open(look);
        std::optional<int> got;
        const auto wait = [](DialogFrame* f, std::optional<int>& out) -> QCoro::Task<> {
            out = co_await f->result();
        };
        // The waiter starts before the action, so it is already suspended on the result when the
        // dialog finishes.
        auto task = wait(frame, got);
        if (action == QLatin1String("enter")) {
            QTest::keyClick(h.field, Qt::Key_Return);
        } else if (action == QLatin1String("enter-cancel")) {
            // The focus is moved to 取消 so Return presses the focused button instead of the default
            // 确定.
            h.cancel->setFocus();
            QTest::keyClick(h.cancel, Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(h.field, Qt::Key_Escape);
        } else if (action == QLatin1String("cross")) {
            QCOMPARE(test::dialogCloseOf(frame)->accessibleName(), QStringLiteral("关闭"));
            test::dialogCloseOf(frame)->click();
        } else {
            QTest::mouseClick(h.ok, Qt::LeftButton);
        }
        if (result < 0) {
            // A short wait gives a wrongly closing dialog time to answer before the still-open
            // check.
            QTest::qWait(50);
            QVERIFY(frame && frame->isOpen() && !got);
            // Rejecting lets the waiting coroutine end before the test returns.
            frame->reject();
        } else {
            QTRY_VERIFY(got.has_value());
            QCOMPARE(*got, result);
            QTRY_VERIFY(frame.isNull());                           // gone once closed
            // The field that had the focus before the dialog opened gets it back.
            QCOMPARE(QApplication::focusWidget(), h.behindField);  // the focus comes back
        }
        // The task is awaited before `got` and the host go out of scope.
        test::await(std::move(task));
    }

    // The window goes with the dialog still open: the waiter hears Rejected, it does not hang.
    void destroyedUnfinishedAnswersRejected() {
        // The host is made on the heap so it can be destroyed while the dialog is still open.
        auto* h = new Host;
        DialogFrame* frame = h->open(DialogFrame::Look{});
        std::optional<int> got;
        const auto wait = [](DialogFrame* f, std::optional<int>& out) -> QCoro::Task<> {
            out = co_await f->result();
        };
        auto task = wait(frame, got);
        // Deleting the host destroys its window, and with it the frame parented under the button
        // behind.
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
        // A pixel near the bottom-left corner is only under the scrim, never under the card or its
        // shadow.
        const QPoint corner(4, h.window.height() - 4);  // far from the card
        // The window is grabbed before the dialog opens, to get each pixel's colour without the
        // scrim.
        const QImage plain = h.window.grab().toImage();
        const QColor before = plain.pixelColor(corner);
        DialogFrame::Look look;
        // A shadow distinct enough to check that the look keeps the one the dialog gives.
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
        // The point lies below the card's bottom edge by the shadow's vertical offset plus 2: with
        // the own shadow's offset of 4, that is 6 pixels below.
        const QPoint below(card.center().x(), card.bottom() + int(expected.offset.y()) + 2);
        // The value the scrim alone would leave there, worked out from the grab taken before the
        // dialog opened.
        const int scrimOnly = plain.pixelColor(below).red() * 127 / 255;
        const int under = h.window.grab().toImage().pixelColor(below).red();
        // It must be more than one unit darker than the scrim alone, so rounding cannot pass for a
        // shadow.
        QVERIFY2(under < scrimOnly - 1,
                 qPrintable(QStringLiteral("%1 vs %2").arg(under).arg(scrimOnly)));
        frame->reject();
    }

    void accessibleNames() {
        Host h;
        DialogFrame* frame = h.open();
        QCOMPARE(frame->card()->accessibleName(), QStringLiteral("测试对话框"));
        QAccessibleInterface* cross =
            QAccessible::queryAccessibleInterface(test::dialogCloseOf(frame));
        QVERIFY(cross);
        QCOMPARE(cross->text(QAccessible::Name), QStringLiteral("关闭"));
        // The cross must offer the press action to assistive tools, not just a name.
        QVERIFY(cross->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(h.ok);
        QCOMPARE(ok->text(QAccessible::Name), QStringLiteral("确定"));
    }

    // What each confirmation shows, where the focus starts and where Tab takes it from there.
    void confirmationsShow_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");  // under the message; none when empty
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("tabOrder");  // the focus at opening, then Tab by Tab
        // Turns the UTF-8 literals into QStrings.
        const auto s = [](const char* text) { return QString::fromUtf8(text); };
        // For delete, the focus opens on 取消; Tab goes to 删除, wraps to the cross 关闭, and then back
        // to 取消.
        QTest::newRow("delete") << s("delete") << s("确认删除")
                                << s("确定要删除「") + kDeleteName + s("」吗？") << QString()
                                << s("删除") << true << 380
                                << QStringList{s("取消"), s("删除"), s("关闭"), s("取消")};
        // For logout the focus opens on 确定 instead, and its Tab order runs from there.
        QTest::newRow("logout") << s("logout") << s("退出登录") << s("确定要退出登录吗？")
                                << QString() << s("确定") << false << 360
                                << QStringList{s("确定"), s("关闭"), s("取消"), s("确定")};
        // Only this confirmation has a detail: the URL in its fully encoded form.
        QTest::newRow("external link")
            << s("external") << s("打开外部程序") << s("即将打开外部程序：")
            << kExternalUrl.toString(QUrl::FullyEncoded) << s("打开") << false << 400
            << QStringList{s("取消"), s("打开"), s("关闭"), s("取消")};
    }
    void confirmationsShow() {
        QFETCH(QString, which);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(QString, confirm);
        QFETCH(bool, danger);
        QFETCH(int, width);
        QFETCH(QStringList, tabOrder);
        Host h;
        // Making the Asking starts the coroutine, which opens the confirmation over the host
        // window.
        Asking ask(h, which);
        QVERIFY(ask.frame && ask.frame->isOpen());
        DialogFrame* frame = ask.frame;
        QCOMPARE(test::dialogTitleOf(frame)->text(), title);
        QCOMPARE(frame->card()->accessibleName(), title);
        QCOMPARE(frame->card()->width(), width);
        auto* body = frame->findChild<QLabel*>(QStringLiteral("dialogBody"));
        QVERIFY(body);
        QCOMPARE(body->text(), message);
        // A name from the server is shown as it is, never as markup.
        if (Qt::mightBeRichText(message)) QCOMPARE(body->textFormat(), Qt::PlainText);
        auto* link = frame->findChild<ClampedTextLabel*>();
        // The clamped label exists exactly when the row expects a detail.
        QCOMPARE(link != nullptr, !detail.isEmpty());
        if (link) QCOMPARE(link->fullText(), detail);

        // The card's only push buttons are 取消 and the confirm button; the cross, though in the Tab
        // order, is not a QPushButton.
        QCOMPARE(frame->card()->findChildren<QPushButton*>().size(), 2);
        QPushButton* cancel = buttonNamed(frame->card(), QStringLiteral("取消"));
        QPushButton* yes = buttonNamed(frame->card(), confirm);
        QVERIFY(cancel && yes);
        QCOMPARE(cancel->property("role").toString(), QStringLiteral("outlined"));
        // A dangerous action is marked by the object name, any other by the "primary" role
        // property.
        if (danger)
            QCOMPARE(yes->objectName(), QStringLiteral("dangerButton"));
        else
            QCOMPARE(yes->property("role").toString(), QStringLiteral("primary"));
        for (QPushButton* b : {cancel, yes}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), b->text());
        }

        QStringList order{focusName()};
        // The first entry is the focus at opening; each Tab adds one name until the list is as
        // long as the expected one.
        while (order.size() < tabOrder.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << focusName();
        }
        QCOMPARE(order, tabOrder);
        frame->reject();
        // Rejecting and waiting for the answer lets the task finish before `ask` is destroyed.
        QTRY_VERIFY(ask.got.has_value());
        test::await(std::move(ask.task));
    }

    // What each way of answering gives: 1 yes, 0 no, -1 closed without an answer.
    void confirmationAnswers_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("answer");
        // Each Row makes seven data rows, one per way of answering, for one confirmation.
        struct Row {
            const char* name;
            const char* which;
            const char* confirm;
            int enter;   // Enter, with the focus where the dialog put it
            int closed;  // Esc or the cross
        };
        for (const Row& r :
             {Row{"delete", "delete", "删除", 0, 0}, Row{"logout", "logout", "确定", 1, -1},
              Row{"external link", "external", "打开", 0, 0}}) {
            // Adds a row named like "logout: escape" carrying which, the action and the confirm
            // text; the caller appends the answer.
            const auto row = [&r](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", r.name, what)
                       << QString::fromUtf8(r.which) << QString::fromUtf8(what)
                       << QString::fromUtf8(r.confirm);
            };
            row("enter") << r.enter;
            row("escape") << r.closed;
            row("cross") << r.closed;
            row("click cancel") << 0;
            row("click confirm") << 1;
            row("space on cancel") << 0;
            row("enter on confirm") << 1;
        }
    }
    void confirmationAnswers() {
        QFETCH(QString, which);
        QFETCH(QString, action);
        QFETCH(QString, confirm);
        QFETCH(int, answer);
        Host h;
        Asking ask(h, which);
        QVERIFY(ask.frame && ask.frame->isOpen());
        // A reference to the QPointer, so the later null check sees the frame go away.
        const QPointer<DialogFrame>& frame = ask.frame;
        QPushButton* cancel = buttonNamed(frame->card(), QStringLiteral("取消"));
        QPushButton* yes = buttonNamed(frame->card(), confirm);
        QVERIFY(cancel && yes);
        if (action == QLatin1String("enter")) {
            // Return goes to whatever the dialog focused at opening, which decides the answer for
            // each confirmation.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (action == QLatin1String("cross")) {
            test::dialogCloseOf(frame)->click();
        } else if (action == QLatin1String("click cancel")) {
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (action == QLatin1String("click confirm")) {
            QTest::mouseClick(yes, Qt::LeftButton);
        } else if (action == QLatin1String("space on cancel")) {
            // The focus is set as if reached by Tab before Space presses 取消.
            cancel->setFocus(Qt::TabFocusReason);
            QTest::keyClick(cancel, Qt::Key_Space);
        } else {
            yes->setFocus(Qt::TabFocusReason);
            QTest::keyClick(yes, Qt::Key_Return);
        }
        QTRY_VERIFY(ask.got.has_value());
        QCOMPARE(*ask.got, answer);
        // The frame deletes itself once answered.
        QTRY_VERIFY(frame.isNull());
        QCOMPARE(QApplication::focusWidget(), h.behindField);  // the focus comes back
        test::await(std::move(ask.task));
    }
};

QTEST_MAIN(TestDialogFrame)
#include "tst_dialog_frame.moc"
