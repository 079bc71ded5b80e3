// The theme layer, decorations and the pulsing icon.

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "controls/pulsing_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"

using namespace tarnwick;

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void themes() {
        const QString light = AppTheme::lightTheme();
        QVERIFY(light.contains(AppColors::primary.name()));
        QVERIFY(light.contains(QStringLiteral("Microsoft YaHei")));
        QVERIFY(AppTheme::darkTheme().contains(QStringLiteral("#1A1A2E"), Qt::CaseInsensitive));
        AppTheme::apply(*qApp);
        QCOMPARE(qApp->styleSheet(), AppTheme::systemPrefersDark() ? AppTheme::darkTheme() : light);
        qApp->setStyleSheet(QString());
    }

    void decorations() {
        QWidget card;
        card.setObjectName(QStringLiteral("card"));
        DecorationStyles::card(&card);
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card.graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->offset(), QPointF(0, 4));
        QCOMPARE(shadow->blurRadius(), 10.0);
        QCOMPARE(qRound(shadow->color().alphaF() * 100), 4);
        QVERIFY(card.styleSheet().contains(QStringLiteral("border-radius: 16px")));
        DecorationStyles::cardHovered(&card);
        shadow = qobject_cast<QGraphicsDropShadowEffect*>(card.graphicsEffect());
        QCOMPARE(shadow->blurRadius(), 12.0);
        QCOMPARE(shadow->color().rgb(), AppColors::primary.rgb());
        QVERIFY(
            card.styleSheet().contains(QStringLiteral("2px solid ") + AppColors::primary.name()));
        QPushButton add;
        ButtonStyles::compact(&add);
        QCOMPARE(
            qRound(
                qobject_cast<QGraphicsDropShadowEffect*>(add.graphicsEffect())->color().alphaF() *
                100),
            30);
    }

    void pulse() {
        auto* label = new QLabel(QStringLiteral("★"));
        PulsingIcon icon(label);
        auto* group = icon.animation();
        QCOMPARE(group->loopCount(), -1);
        QCOMPARE(group->duration(), 3000);
        const auto at = [&](int ms) {
            group->setCurrentTime(ms);
            return icon.scale();
        };
        QCOMPARE(at(0), 1.0);
        QVERIFY(qAbs(at(750) - 1.05) < 0.001);  // ease in and out: halfway in time is halfway
        QVERIFY(qAbs(at(1500) - 1.1) < 0.001 || qAbs(at(1499) - 1.1) < 0.001);
        QVERIFY(at(375) < 1.025);  // slow start
        QVERIFY(qAbs(at(2250) - 1.05) < 0.001);
        QVERIFY(label->width() <= icon.width());
    }
};

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
