// The icon catalog: names, colours, sizes, and sharp drawing at any device pixel ratio.

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>
#include <stdexcept>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

using namespace tarnwick;

class TestLucideIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins the catalog's exact names and order, since QCOMPARE on a QStringList compares element
    // by element, then parses each generated SVG and checks that it is valid and drawn on a 24 by
    // 24 view box.
    void everyNameRendersValidSvg() {
        const QStringList expected{QStringLiteral("alertTriangle"),
                                   QStringLiteral("arrowUpDown"),
                                   QStringLiteral("chevronRight"),
                                   QStringLiteral("clock"),
                                   QStringLiteral("creditCard"),
                                   QStringLiteral("crown"),
                                   QStringLiteral("dollarSign"),
                                   QStringLiteral("download"),
                                   QStringLiteral("filter"),
                                   QStringLiteral("gamepad2"),
                                   QStringLiteral("info"),
                                   QStringLiteral("layers"),
                                   QStringLiteral("package"),
                                   QStringLiteral("play"),
                                   QStringLiteral("plus"),
                                   QStringLiteral("search"),
                                   QStringLiteral("settings"),
                                   QStringLiteral("share2"),
                                   QStringLiteral("star"),
                                   QStringLiteral("starFilled"),
                                   QStringLiteral("target"),
                                   QStringLiteral("trash2"),
                                   QStringLiteral("upload"),
                                   QStringLiteral("user"),
                                   QStringLiteral("zap")};
        QCOMPARE(LucideIcons::names(), expected);
        for (const QString& name : expected) {
            // Any colour serves here because only the SVG's validity and view box are checked.
            QSvgRenderer renderer(LucideIcons::svg(name, QColor(Qt::red)));
            QVERIFY2(renderer.isValid(), qPrintable(name));
            QCOMPARE(renderer.viewBox(), QRect(0, 0, 24, 24));
        }
    }

    void colours() {
        // colourText drops the alpha and writes the hex digits in upper case: red 0x12, green 0xab
        // and blue 0xef with alpha 0x40 give "#12ABEF".
        QCOMPARE(LucideIcons::colourText(QColor(0x12, 0xab, 0xef, 0x40)),
                 QStringLiteral("#12ABEF"));
        QVERIFY(LucideIcons::svg(QStringLiteral("search"), QColor(0xff, 0x8f, 0))
                    .contains("stroke=\"#FF8F00\""));
        // With no colour given, svg falls back to a default stroke colour instead of failing.
        QVERIFY(LucideIcons::svg(QStringLiteral("gamepad2"), std::nullopt)
                    .contains("stroke=\"#B45309\""));  // the brand colour as an icon on a surface
        const QByteArray play = LucideIcons::svg(QStringLiteral("play"), QColor(Qt::white));
        // The play icon is filled rather than stroked, so the colour goes to fill and the stroke
        // is "none".
        QVERIFY(play.contains("fill=\"#FFFFFF\""));
        QVERIFY(play.contains("stroke=\"none\""));
    }

    void sizes() {
        // size may override the requested size per icon: package asked at 64 comes back as 28, and
        // layers as 20, while search keeps the 18 it was asked for.
        QCOMPARE(LucideIcons::size(QStringLiteral("package"), 64), 28);
        QCOMPARE(LucideIcons::size(QStringLiteral("layers"), 64), 20);
        // With no requested size, each icon has its own default: 96 for target and 20 for clock.
        QCOMPARE(LucideIcons::size(QStringLiteral("target")), 96);
        QCOMPARE(LucideIcons::size(QStringLiteral("search"), 18), 18);
        QCOMPARE(LucideIcons::size(QStringLiteral("clock")), 20);
    }

    void unknownName() {
        try {
            // Names are case-sensitive, so "Search" misses the catalog's "search" and icon throws
            // std::invalid_argument naming the unknown icon; QFAIL is reached only if nothing is
            // thrown.
            LucideIcons::icon(QStringLiteral("Search"));
            QFAIL("no failure");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unknown icon: Search"));
        }
    }

    void sharpAtAnyScale_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("100 %") << 1.0;
        QTest::newRow("150 %") << 1.5;
        QTest::newRow("200 %") << 2.0;
    }
    void sharpAtAnyScale() {
        QFETCH(qreal, ratio);
        const QIcon icon = LucideIcons::icon(QStringLiteral("plus"), AppColors::primary, 24);
        // The backing image has the device size, for example 36 by 36 at ratio 1.5, while setting
        // the device pixel ratio lets the painter keep working in 24 by 24 logical coordinates.
        QImage image(QSize(24, 24) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        {
            // The painter lives in its own scope so that painting has ended before any pixel is
            // read.
            QPainter p(&image);
            icon.paint(&p, QRect(0, 0, 24, 24));
        }
        // Drawn from the vector data at the device resolution: the centre of the cross is solid
        // primary at every scale.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        // At ratio 1.5 the centre pixel is (18, 18); rgb() ignores alpha, so only the colour must
        // match.
        QCOMPARE(centre.rgb(), AppColors::primary.colour().rgb());
        const QPixmap pixmap = icon.pixmap(QSize(24, 24), ratio);
        // Asked for at ratio 1.5, the pixmap must come back at 36 by 36 device pixels rather than
        // at its logical 24 by 24 size.
        QCOMPARE(pixmap.size(), QSize(24, 24) * ratio);
    }
};

QTEST_MAIN(TestLucideIcons)
#include "tst_lucide_icons.moc"
