// The running assistant's floating card on the real shell: what it shows, pause, resume, stop,
// dragging within reach, the position carried across a page change, and how long the running
// state lives.

#include <QAccessible>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QTest>
#include <QToolButton>

#include "client_fixture.h"
#include "root/my_app.h"
#include "scripts/script_running.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/running_assist_overlay.h"
#include "shell_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {
// Counts the paint events of each widget it filters, and what they painted.
class PaintCounter : public QObject {
public:
    int of(QObject* widget) const { return _paints.value(widget); }
    QRegion regionOf(QObject* widget) const { return _regions.value(widget); }
    void clear() {
        _paints.clear();
        _regions.clear();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++_paints[watched];
            _regions[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QHash<QObject*, int> _paints;
    QHash<QObject*, QRegion> _regions;
};

struct Shown {
    Shown() {
        app = c.openSignedIn(QStringLiteral("player01"), QStringLiteral("Secret 123"));
        ready = app != nullptr;
    }
    MainShell* shell() const {
        return qobject_cast<MainShell*>(test::shell::navigatorOf(*app)->currentWidget());
    }
    RunningAssistOverlay* overlay() const { return test::shell::overlayOf(shell()); }
    std::shared_ptr<ScriptRunning> running() { return c.container.read(scriptRunningProvider); }

    test::ClientFixture c;
    bool ready = false;
    std::unique_ptr<MyApp> app;
};
}  // namespace

class TestRunningOverlay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    // Assistive technology (and any automation) hears each value with its caption, and the
    // caption labels the value.
    void valuesReachAssistiveTechnology_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::newRow("duration") << QStringLiteral("运行时长") << QStringLiteral("00:01:23");
        QTest::newRow("runs") << QStringLiteral("执行次数") << QStringLiteral("0次");
        QTest::newRow("errors") << QStringLiteral("错误次数") << QStringLiteral("0次");
    }
    void valuesReachAssistiveTechnology() {
        QFETCH(QString, caption);
        QFETCH(QString, value);
        Shown s;
        QVERIFY(s.ready);
        QVERIFY(s.running()->markAsRunning(test::scriptModel("1001", "原神自动钓鱼")));
        for (int i = 0; i < 83; ++i) s.running()->_onTick();
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(s.overlay());
        QVERIFY(card);
        QAccessibleInterface* found = nullptr;
        QStringList names;
        QList<QAccessibleInterface*> pending{card};
        while (!pending.isEmpty()) {
            QAccessibleInterface* node = pending.takeFirst();
            for (int i = 0; i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                if (!child) continue;
                names << child->text(QAccessible::Name);
                if (child->text(QAccessible::Name) == caption + QLatin1Char(' ') + value)
                    found = child;
                pending << child;
            }
        }
        QVERIFY2(found, qPrintable(names.join(u'|')));
        // Its caption is the label of the value.
        const auto labels = found->relations(QAccessible::Label);
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const auto& relation) {
            return relation.first->text(QAccessible::Name) == caption;
        }));
    }

    void showsTheRunAndItsControls() {
        Shown s;
        QVERIFY(s.ready);
        QVERIFY(!s.overlay()->isVisible());  // nothing running, nothing shown
        QVERIFY(s.running()->markAsRunning(test::scriptModel("1001", "原神自动钓鱼")));
        QVERIFY(s.overlay()->isVisible());
        QCOMPARE(s.overlay()->pos(), QPoint(100, 100));
        QCOMPARE(s.overlay()->size(), QSize(360, 280));
        QCOMPARE(test::shell::overlayNameShown(s.overlay()), QStringLiteral("原神自动钓鱼"));
        QCOMPARE(s.overlay()->accessibleName(), QStringLiteral("原神自动钓鱼"));
        QCOMPARE(test::shell::overlayStatus(s.overlay()), QStringLiteral("运行中"));
        QCOMPARE(test::shell::overlayValue(s.overlay(), QStringLiteral("运行时长")),
                 QStringLiteral("00:00:00"));
        QCOMPARE(test::shell::overlayValue(s.overlay(), QStringLiteral("执行次数")),
                 QStringLiteral("0次"));
        QCOMPARE(test::shell::overlayValue(s.overlay(), QStringLiteral("错误次数")),
                 QStringLiteral("0次"));
        QCOMPARE(test::find<QPushButton>(s.overlay(), QStringLiteral("overlayPause"))->text(),
                 QStringLiteral("暂停"));
        QCOMPARE(test::find<QPushButton>(s.overlay(), QStringLiteral("停止"))->text(),
                 QStringLiteral("停止"));
        // The clock: 3 725 unpaused seconds.
        for (int i = 0; i < 3725; ++i) s.running()->_onTick();
        QCOMPARE(test::shell::overlayValue(s.overlay(), QStringLiteral("运行时长")),
                 QStringLiteral("01:02:05"));
        // Paused: the ticks are lost; resumed: they count again.
        QTest::mouseClick(test::find<QPushButton>(s.overlay(), QStringLiteral("overlayPause")),
                          Qt::LeftButton);
        QTRY_COMPARE(test::shell::overlayStatus(s.overlay()), QStringLiteral("已暂停"));
        QCOMPARE(test::find<QPushButton>(s.overlay(), QStringLiteral("overlayPause"))->text(),
                 QStringLiteral("恢复"));
        for (int i = 0; i < 10; ++i) s.running()->_onTick();
        QCOMPARE(test::shell::overlayValue(s.overlay(), QStringLiteral("运行时长")),
                 QStringLiteral("01:02:05"));
        QTest::mouseClick(test::find<QPushButton>(s.overlay(), QStringLiteral("overlayPause")),
                          Qt::LeftButton);
        QTRY_COMPARE(test::shell::overlayStatus(s.overlay()), QStringLiteral("运行中"));
        // Counting again (the run's own timer may have ticked meanwhile on a busy machine).
        const auto counted = s.running()->state()->duration;
        s.running()->_onTick();
        QCOMPARE(s.running()->state()->duration, counted + std::chrono::seconds(1));
        // "停止": gone, nothing running; the cross does the same for a new run.
        QTest::mouseClick(test::find<QPushButton>(s.overlay(), QStringLiteral("停止")),
                          Qt::LeftButton);
        QVERIFY(!s.overlay()->isVisible());
        QVERIFY(!s.running()->state());
        QVERIFY(s.running()->markAsRunning(test::scriptModel("1002", "英雄联盟连招助手")));
        QCOMPARE(test::shell::overlayValue(s.overlay(), QStringLiteral("运行时长")),
                 QStringLiteral("00:00:00"));
        QTest::mouseClick(test::find<QToolButton>(s.overlay(), QStringLiteral("关闭")),
                          Qt::LeftButton);
        QVERIFY(!s.overlay()->isVisible());
        QVERIFY(!s.running()->state());
    }

    // The overlay keeps the running state alive: it is not released a turn after a start.
    // A tick of the clock redraws the clock: the card is not restacked (which repaints the whole
    // card, its shadow and the page under them) and the pause button keeps its icon until the
    // run is paused.
    void aTickRedrawsTheClockOnly() {
        Shown s;
        QVERIFY(s.ready);
        QVERIFY(s.running()->markAsRunning(test::scriptModel("1001", "原神自动钓鱼")));
        QVERIFY(QTest::qWaitForWindowExposed(s.app.get()));
        RunningAssistOverlay* card = s.overlay();
        QPushButton* pause = test::find<QPushButton>(card, QStringLiteral("overlayPause"));
        const qint64 icon = pause->icon().cacheKey();

        PaintCounter paints;
        pause->installEventFilter(&paints);
        card->installEventFilter(&paints);
        QTRY_VERIFY(paints.of(pause) > 0);  // the card's first frame
        QCoreApplication::processEvents();
        paints.clear();
        s.running()->_onTick();
        QCOMPARE(test::shell::overlayValue(card, QStringLiteral("运行时长")),
                 QStringLiteral("00:00:01"));
        QTRY_VERIFY(paints.of(card) > 0);
        QLabel* clock = nullptr;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->text() == test::shell::overlayValue(card, QStringLiteral("运行时长")))
                clock = label;
        QVERIFY(clock);
        const QRect clockArea(clock->mapTo(card, QPoint(0, 0)), clock->size());
        QVERIFY2(clockArea.contains(paints.regionOf(card).boundingRect()),
                 qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                .arg(paints.regionOf(card).boundingRect().x())
                                .arg(paints.regionOf(card).boundingRect().y())
                                .arg(paints.regionOf(card).boundingRect().width())
                                .arg(paints.regionOf(card).boundingRect().height())));
        QCOMPARE(paints.of(pause), 0);
        QCOMPARE(pause->icon().cacheKey(), icon);

        QTest::mouseClick(pause, Qt::LeftButton);
        QTRY_COMPARE(pause->text(), QStringLiteral("恢复"));
        QVERIFY(pause->icon().cacheKey() != icon);
    }

    void theStateLivesWhileShown() {
        Shown s;
        QPointer<ScriptRunning> running = s.running().get();
        QVERIFY(running->markAsRunning(test::scriptModel("1001", "甲")));
        QTest::qWait(50);
        QVERIFY(running);
        QVERIFY(running->state().has_value());
        QVERIFY(running->isTimerActive());
    }

    void dragWithinReachAndAcrossPages() {
        Shown s;
        QVERIFY(s.running()->markAsRunning(test::scriptModel("1001", "甲")));
        RunningAssistOverlay* overlay = s.overlay();
        // Held by the status area and moved 200 right and 150 down.
        const QPoint hold(180, 120);
        QTest::mousePress(overlay, Qt::LeftButton, {}, hold);
        QTest::mouseMove(overlay, hold + QPoint(200, 150));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, hold + QPoint(200, 150));
        QCOMPARE(overlay->pos(), QPoint(300, 250));
        QCOMPARE(s.running()->state()->overlayPosition, std::optional<QPointF>(QPointF(300, 250)));
        // Another page, the same place.
        test::shell::navigatorOf(*s.app)->replace(QStringLiteral("/my-scripts"));
        QTRY_VERIFY(s.overlay() != overlay && s.overlay()->isVisible());
        QCOMPARE(s.overlay()->pos(), QPoint(300, 250));
        // Above the new page's content, not under it.
        QWidget* hit = s.shell()->childAt(s.overlay()->geometry().center());
        QVERIFY(hit == s.overlay() || s.overlay()->isAncestorOf(hit));

        // Thrown far out: a 48-pixel strip stays inside.
        overlay = s.overlay();
        QTest::mousePress(overlay, Qt::LeftButton, {}, hold);
        QTest::mouseMove(overlay, hold + QPoint(5000, 5000));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, hold + QPoint(5000, 5000));
        const QSize area = s.shell()->size();
        QCOMPARE(overlay->pos(), QPoint(area.width() - 48, area.height() - 48));
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(overlay, QPoint(-5000, -5000));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(-5000, -5000));
        QCOMPARE(overlay->pos(), QPoint(48 - 360, 48 - 280));
        // The window shrinks: the card comes back within reach.
        overlay->move(900, 600);
        s.app->resize(700, 500);
        QTRY_VERIFY(overlay->pos().x() <= s.shell()->width() - 48);
        QVERIFY(overlay->pos().y() <= s.shell()->height() - 48);

        // A new run on a fresh page starts at (100, 100).
        s.running()->stopScript();
        test::shell::navigatorOf(*s.app)->replace(QStringLiteral("/scripts"));
        QVERIFY(s.running()->markAsRunning(test::scriptModel("1002", "乙")));
        QTRY_VERIFY(s.overlay()->isVisible());
        QCOMPARE(s.overlay()->pos(), QPoint(100, 100));
    }

    void clampRule() {
        const QSize area(800, 600);
        QCOMPARE(RunningAssistOverlay::clamped(QPoint(100, 100), area), QPoint(100, 100));
        QCOMPARE(RunningAssistOverlay::clamped(QPoint(2000, 2000), area), QPoint(752, 552));
        QCOMPARE(RunningAssistOverlay::clamped(QPoint(-2000, -2000), area), QPoint(-312, -232));
        // A page narrower than the strip: the card still covers it.
        QCOMPARE(RunningAssistOverlay::clamped(QPoint(0, 0), QSize(20, 20)), QPoint(-28, -28));
    }
};

QTEST_MAIN(TestRunningOverlay)
#include "tst_running_overlay.moc"
