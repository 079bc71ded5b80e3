// The shared controls, driven with QTest on real widgets.

#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

#include "client_waits.h"
#include "control_parts.h"
#include "controls/action_button.h"
#include "controls/app_drop_down.h"
#include "controls/app_text_field.h"
#include "controls/captcha_input_field.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "pages/sign_in/auth_close_button.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"
#include "ui_find.h"

using namespace tarnwick;

// Qt Test fixture whose private slots QTEST_MAIN runs as separate test cases, in declaration
// order; each slot builds its own widgets on the stack or under a stack parent, so they are
// destroyed when the slot returns.
class TestControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test; the light theme's style sheet applies to every widget built
    // later, so the pixel comparisons in textField sample the themed look and not the platform's
    // default one.
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    // A second toast must remove the first at once and sit 16 px from the window's left and bottom
    // edges, and it must outlive the first toast's own timer.
    void toastsReplaceEachOther() {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        // The 200 passed here is shorter than the 400 ms waited below, so if the second toast is
        // still there after that wait, the first toast's timer did not close it.
        ToastHelper::show(&window, QStringLiteral("第一条"), 200);
        // QPointer turns null when the label is deleted, which is how every check below sees that
        // a toast has gone.
        QPointer<QLabel> first = ToastHelper::current();
        QVERIFY(first);
        ToastHelper::showError(&window, QStringLiteral("第二条"));
        QVERIFY(first.isNull());  // gone at once
        QPointer<QLabel> second = ToastHelper::current();
        QCOMPARE(second->text(), QStringLiteral("第二条"));
        // QRect::bottom() is top + height - 1, so a label ending 16 px above the bottom of a 700
        // px window reports 700 - 16 - 1 = 683.
        QCOMPARE(second->geometry().bottom(), 700 - 16 - 1);
        QCOMPARE(second->x(), 16);
        QTest::qWait(400);
        QVERIFY(second);  // the first toast's timer does not end the second
        // QTRY_VERIFY polls until its timeout, so the error toast only has to disappear within
        // that time, whatever its own duration.
        QTRY_VERIFY(second.isNull());
        QCOMPARE(ToastHelper::current(), nullptr);
    }

    // The initial value "nope" matches neither item's value, so the button shows the hint; the
    // test then covers the arrow animation, a mouse choice, the accessible name and opening with
    // the keyboard.
    void dropDown() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QVariant chosen;
        // Items are label/value pairs; then the initial selection, the hint, the callback that
        // receives the chosen row's value, and 160, which is checked below as the menu's width.
        auto* drop = new AppDropDown(
            {{QStringLiteral("所有标签"), QString()},
             {QStringLiteral("自动化"), QStringLiteral("t1")}},
            QVariant(QStringLiteral("nope")), QStringLiteral("标签"),
            [&](const QVariant& v) { chosen = v; }, 160, 44);
        layout->addWidget(drop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(test::dropDownTextOf(drop), QStringLiteral("标签"));  // no item matches: the hint
        QCOMPARE(drop->accessibleName(), QStringLiteral("标签"));

        QTest::mouseClick(drop, Qt::LeftButton);
        QVERIFY(test::dropDownShown(drop));
        QCOMPARE(test::dropDownMenuOf(drop)->width(), 160);
        // The arrow turns half a turn over 200 ms.
        QTest::qWait(80);
        QVERIFY(drop->arrowAngle() > 0 && drop->arrowAngle() < 180);
        QTRY_COMPARE(drop->arrowAngle(), 180.0);
        // Closing without a choice hides the menu and also turns the arrow back.
        drop->close();
        QVERIFY(!test::dropDownShown(drop));
        QTRY_COMPARE(drop->arrowAngle(), 0.0);  // back where it started

        QTest::mouseClick(drop, Qt::LeftButton);
        // Row 1 is the second item, so the callback gets its value "t1", and the menu closes after
        // the choice.
        test::chooseRow(drop, 1);
        QCOMPARE(chosen, QVariant(QStringLiteral("t1")));
        QVERIFY(!test::dropDownShown(drop));
        // The chosen value is passed back through setSelected, as the owner of the control would,
        // before the shown text is checked.
        drop->setSelected(chosen);
        QCOMPARE(test::dropDownTextOf(drop), QStringLiteral("自动化"));
        // A reader hears the value with the field's purpose.
        QCOMPARE(drop->accessibleName(), QStringLiteral("标签：自动化"));

        // Keyboard: focus and Space open it.
        drop->setFocus();
        // Space on the focused control opens the menu; the close() after it leaves the menu shut
        // before the window is destroyed.
        QTest::keyClick(drop, Qt::Key_Space);
        QVERIFY(test::dropDownShown(drop));
        drop->close();
    }

    // Many items: the menu stops at 300 pixels and scrolls to reach the rest, the chosen one
    // in view.
    void longDropDownScrolls() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QList<DropdownItem> items;
        // Forty items, labelled "标签 0" to "标签 39", with the integers 0 to 39 as values, so the row
        // index equals the value.
        for (int i = 0; i < 40; ++i) items.append({QStringLiteral("标签 %1").arg(i), i});
        QVariant chosen;
        // Starting on 35 puts the selected row near the end, so it can only be in view if the menu
        // opens scrolled down.
        auto* drop = new AppDropDown(
            items, QVariant(35), QStringLiteral("标签"), [&](const QVariant& v) { chosen = v; },
            160, 44);
        layout->addWidget(drop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(drop, Qt::LeftButton);
        QVERIFY(test::dropDownShown(drop));
        QCOMPARE(test::dropDownMenuOf(drop)->height(), 300);
        auto* scroll = test::dropDownMenuOf(drop)->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // A maximum above 0 shows the rows are taller than the 300 px menu; a value above 0 shows
        // the menu opened already scrolled toward row 35.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);  // the chosen row is in view
        // One QPushButton per item; indexing rows[35] relies on findChildren returning them in the
        // order the items were given.
        const auto rows = test::dropDownMenuOf(drop)->findChildren<QPushButton*>();
        QCOMPARE(rows.size(), 40);
        QTest::mouseClick(rows[35], Qt::LeftButton);
        QCOMPARE(chosen, QVariant(35));
    }

    void textField() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // With these options the field starts obscured and has a show/hide button, both checked
        // below.
        auto* field = new AppTextField(
            {QStringLiteral("密码"), QStringLiteral("请输入密码"), true, true, QString()});
        auto* other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(field->isObscured());
        // Focus is removed first so that the idle reference picture is taken without focus, even
        // if showing the window gave focus to the line edit.
        field->lineEdit()->clearFocus();
        QTRY_COMPARE(test::borderStateOf(field), QStringLiteral("idle"));
        // grab() renders the field to a pixmap; this unfocused image is the reference for every
        // glow check below.
        const QImage idle = field->grab().toImage();
        field->lineEdit()->setFocus();
        QTRY_COMPARE(test::borderStateOf(field), QStringLiteral("focused"));
        // A soft primary glow around the focused box, painted by the field itself: no widget of
        // it carries a graphics effect (that would draw the input through an offscreen picture).
        const QImage focused = field->grab().toImage();
        // Every descendant is checked, and the failure message carries the object name of the
        // widget that has an effect.
        for (const QWidget* part : field->findChildren<QWidget*>())
            QVERIFY2(!part->graphicsEffect(), qPrintable(part->objectName()));
        const QWidget* box = field->findChild<QFrame*>(QStringLiteral("fieldBox"));
        QVERIFY(box);
        // Samples the pixel `gap` pixels above the top edge of the fieldBox frame, at its
        // horizontal centre, in the given screenshot.
        const auto above = [&](const QImage& shot, int gap) {
            return shot.pixel(box->geometry().center().x(), box->y() - gap);
        };
        // A drop of more than 8 in blue at 1 px means a clear orange tint and not antialiasing
        // noise; for example, an idle blue of 255 needs 246 or less here.
        QVERIFY(qBlue(above(focused, 1)) < qBlue(above(idle, 1)) - 8);  // tinted orange
        // At 4 px the tint is still there but weaker than at 1 px, and at 7 px the pixel equals
        // the idle one, so the glow is less than 7 px wide.
        QVERIFY(qBlue(above(focused, 4)) < qBlue(above(idle, 4)));      // fading out
        QVERIFY(qBlue(above(focused, 4)) > qBlue(above(focused, 1)));
        QCOMPARE(above(focused, 7), above(idle, 7));  // and gone
        field->setErrorText(QStringLiteral("两次输入的密码不一致"));
        // The error state is set while the line edit still has focus, which is why this shows
        // error taking priority over focus.
        QCOMPARE(test::borderStateOf(field), QStringLiteral("error"));  // error wins over focus
        // std::nullopt removes the error, so the border can go back to following focus.
        field->setErrorText(std::nullopt);
        // The eye button is the field's only QToolButton; while the text is hidden its accessible
        // name offers to show the password.
        auto* eye = field->findChild<QToolButton*>();
        QVERIFY(eye);
        QCOMPARE(eye->accessibleName(), QStringLiteral("显示密码"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QVERIFY(!field->isObscured());
        // After the user's click showed the text, the owner's call puts the field back to
        // obscured.
        field->setObscured(true);  // the owner's flag resets the toggle
        QVERIFY(field->isObscured());
        field->lineEdit()->clearFocus();
        QTRY_COMPARE(test::borderStateOf(field), QStringLiteral("idle"));
        // Once focus has gone, the pixel 1 px above the box matches the idle picture again.
        QCOMPARE(above(field->grab().toImage(), 1),
                 above(idle, 1));  // the glow gone with the focus
    }

    void searchField() {
        QStringList seen;
        // The callback receives the field's text after every edit.
        SearchField field(QString(), [&](const QString& t) { seen << t; });
        field.show();
        QVERIFY(!field.isClearButtonShown());
        // keyClicks sends one key press per character, so the callback sees each growing prefix in
        // turn: four calls.
        QTest::keyClicks(&field, QStringLiteral("fish"));
        QCOMPARE(seen, (QStringList{QStringLiteral("f"), QStringLiteral("fi"),
                                    QStringLiteral("fis"), QStringLiteral("fish")}));
        QVERIFY(field.isClearButtonShown());
        // Clearing reports the empty text through the same callback and hides the clear button.
        field.clearText();
        QCOMPARE(seen.last(), QString());
        QVERIFY(!field.isClearButtonShown());
        // Setting text from code also shows the clear button, not only typing does.
        field.setInitialText(QStringLiteral("新的"));
        QCOMPARE(field.text(), QStringLiteral("新的"));
        QVERIFY(field.isClearButtonShown());
    }

    void actionButton() {
        int pressed = 0;
        // Label, icon, fill colour, two optional values left empty, and the callback run on each
        // click.
        ActionButton run(QStringLiteral("运行"),
                         LucideIcons::icon(QStringLiteral("play"), QColor(Qt::white), 16),
                         AppColors::primary, std::nullopt, std::nullopt, [&] { ++pressed; });
        QCOMPARE(run.height(), 36);
        // On a fill, the fill's own text colour (white on the orange reads at 2.3:1 only).
        QCOMPARE(run.foregroundColour(), AppColors::onPrimary.colour());
        QTest::mouseClick(&run, Qt::LeftButton);
        QCOMPARE(pressed, 1);
        // A transparent fill with no callback: the text takes the primary text colour, and the
        // button is disabled because there is nothing to run.
        ActionButton ghost(QStringLiteral("删除"), QIcon(), QColor(Qt::transparent));
        QCOMPARE(ghost.foregroundColour(), AppColors::primaryText.colour());
        QVERIFY(!ghost.isEnabled());  // no action
    }

    // The captcha input: spinner while loading, the picture when the bytes are one, the refresh
    // icon otherwise; both boxes ask for a new captcha; the error follows the text.
    void captchaInputField() {
        // The 4 is the longest text accepted (typing "ab12cd" leaves "ab12"); the validator
        // returns error text for empty input and std::nullopt otherwise.
        CaptchaInputField field({QStringLiteral("请输入图形验证码"), 4, true,
                                 [](const QString& text) -> std::optional<QString> {
                                     if (text.isEmpty()) return QStringLiteral("请输入图形验证码");
                                     return std::nullopt;
                                 }});
        // QSignalSpy counts refreshRequested emissions from both the picture and the refresh icon.
        QSignalSpy refresh(&field, &CaptchaInputField::refreshRequested);
        field.show();
        QCOMPARE(test::captchaBoxShows(&field), QStringLiteral("refresh"));  // no image yet
        // The validator already applies to the empty starting text, so the error shows before
        // anything is typed.
        QCOMPARE(test::shownErrorOf(&field), QStringLiteral("请输入图形验证码"));
        field.setLoading(true);
        QCOMPARE(test::captchaBoxShows(&field), QStringLiteral("spinner"));
        field.setLoading(false);
        // Bytes that do not decode as an image fall back to the refresh icon, just like having no
        // image.
        field.setImage(QByteArrayLiteral("not a picture"));
        QCOMPARE(test::captchaBoxShows(&field), QStringLiteral("refresh"));
        // A real 120×48 PNG is encoded in memory through QBuffer so that setImage gets decodable
        // bytes.
        QImage picture(120, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        field.setImage(png);
        QCOMPARE(test::captchaBoxShows(&field), QStringLiteral("image"));
        QTest::mouseClick(test::captchaImageOf(&field), Qt::LeftButton);
        QTest::mouseClick(test::captchaRefreshOf(&field), Qt::LeftButton);
        // One request from the picture and one from the refresh icon make 2.
        QCOMPARE(refresh.count(), 2);
        QTest::keyClicks(field.lineEdit(), QStringLiteral("ab12cd"));
        QCOMPARE(field.text(), QStringLiteral("ab12"));  // at most the given length
        QCOMPARE(test::shownErrorOf(&field), QString());
    }

    void authCloseButtonTurnsRedUnderThePointer() {
        AuthCloseButton button;
        // Shortening the hover animation to 40 ms lets the QTRY waits below finish quickly.
        button.hoverAnimation()->setDuration(40);
        button.show();
        // The enter event is sent directly, so the test needs no real pointer over the button.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&button, &enter);
        QTRY_COMPARE(button.hoverProgress(), 1.0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QTRY_COMPARE(button.hoverProgress(), 0.0);
        QCOMPARE(button.accessibleName(), QStringLiteral("关闭"));
    }

    // The tests' lookup finds a widget by its object name, by the text a screen reader reads
    // (also where only the visible text gives it) or, for an icon-only control, by its tooltip
    // name; a text field by its label. None or several is a failure that names what was sought.
    void lookupByName() {
        QWidget root;
        root.setObjectName(QStringLiteral("root"));
        auto* column = new QVBoxLayout(&root);
        // This button has neither an object name nor an accessible name, so only its visible text
        // can match.
        auto* ok = new QPushButton(QStringLiteral("确定"), &root);  // named by its text only
        auto* icon = new QToolButton(&root);
        icon->setToolTip(QStringLiteral("刷新"));
        // An icon-only control whose accessible name is copied from its tooltip.
        icon->setAccessibleName(icon->toolTip());
        auto* first = new QPushButton(QStringLiteral("一"), &root);
        auto* second = new QPushButton(QStringLiteral("二"), &root);
        // Two buttons share the object name "row", so a lookup that expects one of them is
        // ambiguous.
        for (QPushButton* row : {first, second}) row->setObjectName(QStringLiteral("row"));
        auto* name = new AppTextField(
            {QStringLiteral("用户名"), QStringLiteral("请输入用户名"), false, false, {}}, &root);
        // A field without a label, which must be found by its hint "搜索".
        auto* hintOnly =
            new AppTextField({QString(), QStringLiteral("搜索"), false, false, {}}, &root);
        for (QWidget* w : std::initializer_list<QWidget*>{ok, icon, first, second, name, hintOnly})
            column->addWidget(w);

        QCOMPARE(test::find<QPushButton>(&root, QStringLiteral("确定")), ok);
        QCOMPARE(test::find<QToolButton>(&root, QStringLiteral("刷新")), icon);
        QCOMPARE(test::find<QPushButton>(&root, QStringLiteral("二")), second);
        QCOMPARE(test::findAll<QPushButton>(&root, QStringLiteral("row")),
                 (QList<QPushButton*>{first, second}));
        QCOMPARE(test::findAt<QPushButton>(&root, QStringLiteral("row"), 1), second);
        // Only the three plain QPushButtons are counted; the two AppTextFields add none.
        QCOMPARE(test::findAll<QPushButton>(&root).size(), 3);
        // The type filters too: a QToolButton lookup ignores the QPushButton with that text.
        QVERIFY(test::findAll<QToolButton>(&root, QStringLiteral("确定")).isEmpty());
        QCOMPARE(test::field(&root, QStringLiteral("用户名")), name);
        QCOMPARE(test::field(&root, QStringLiteral("搜索")), hintOnly);

        // The lookup is expected to record a test failure and then throw std::runtime_error;
        // qExpectFail turns that recorded failure into an expected one, and the thrown message
        // must equal `message` exactly.
        const auto failsWith = [](const std::function<void()>& lookup,
                                  const char* message) -> bool {
            if (!QTest::qExpectFail("", "a lookup that does not find exactly what it seeks fails",
                                    QTest::Continue, __FILE__, __LINE__))
                return false;
            try {
                lookup();
            } catch (const std::runtime_error& error) {
                return QString::fromUtf8(error.what()) == QString::fromUtf8(message);
            }
            // Nothing failed: the expected failure is spent here and the check below fails.
            QTest::qFail("the lookup found what it should not", __FILE__, __LINE__);
            return false;
        };
        // No button has that name, so the message says "no".
        QVERIFY(failsWith([&root] { test::find<QPushButton>(&root, QStringLiteral("取消")); },
                          "no QPushButton named \"取消\" under QWidget \"root\" (one expected)"));
        // Two matches where one is expected gives a message with the count, 2.
        QVERIFY(failsWith([&root] { test::find<QPushButton>(&root, QStringLiteral("row")); },
                          "2 QPushButton named \"row\" under QWidget \"root\" (one expected)"));
        // Index 2 needs at least three matches, and only two exist.
        QVERIFY(
            failsWith([&root] { test::findAt<QPushButton>(&root, QStringLiteral("row"), 2); },
                      "2 QPushButton named \"row\" under QWidget \"root\" (at least 3 expected)"));
        // No field is labelled "密码"; the message names the type with its namespace.
        QVERIFY(failsWith([&root] { test::field(&root, QStringLiteral("密码")); },
                          "no tarnwick::AppTextField named \"密码\" under QWidget \"root\" (one "
                          "expected)"));
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
