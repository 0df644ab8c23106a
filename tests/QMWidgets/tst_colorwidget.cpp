/*
 * Tests a colour swatch button and the grid of preset colours it drops down. Painting is checked
 * by rendering the swatch and comparing pixels with blends worked out by hand. Interaction follows
 * the user's path: a click on the swatch opens the pop-up, a click on a preset sends the colour
 * from pop-up to swatch and on to the swatch's own signal, and leaving the pop-up closes it with
 * no colour sent. The preset table is kept apart from the widget's code, so a changed preset shows
 * up as a mismatch.
 */
#include "TestSupport.h"

#include "widgets/ColorWidget.h"

#include <QGridLayout>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

using QMWidgets::ColorWidget;
using QMWidgets::ColorWidgetPopup;

namespace {

// The presets as the user sees them, typed in by hand row by row.
const int presetTable[6][8][3] = {
    { { 255, 255, 255 }, { 255, 192, 192 }, { 255, 224, 192 }, { 255, 255, 192 }, { 192, 255, 192 },
        { 192, 255, 255 }, { 192, 192, 255 }, { 255, 192, 255 } },
    { { 224, 224, 224 }, { 255, 128, 128 }, { 255, 192, 128 }, { 255, 255, 128 }, { 128, 255, 128 },
        { 128, 255, 255 }, { 128, 128, 255 }, { 255, 128, 255 } },
    { { 192, 192, 192 }, { 255, 0, 0 }, { 255, 128, 0 }, { 255, 255, 0 }, { 0, 255, 0 }, { 0, 255, 255 },
        { 0, 0, 255 }, { 255, 0, 255 } },
    { { 128, 128, 128 }, { 192, 0, 0 }, { 192, 64, 0 }, { 192, 192, 0 }, { 0, 192, 0 }, { 0, 192, 192 },
        { 0, 0, 192 }, { 192, 0, 192 } },
    { { 64, 64, 64 }, { 128, 0, 0 }, { 128, 64, 0 }, { 128, 128, 0 }, { 0, 128, 0 }, { 0, 128, 128 },
        { 0, 0, 128 }, { 128, 0, 128 } },
    { { 0, 0, 0 }, { 64, 0, 0 }, { 128, 64, 64 }, { 64, 64, 0 }, { 0, 64, 0 }, { 0, 64, 64 }, { 0, 0, 64 },
        { 64, 0, 64 } },
};

// Compares channel by channel and ignores alpha. A delta of 0 asks for an exact match.
bool near(QRgb actual, int r, int g, int b, int delta = 1)
{
    return qAbs(qRed(actual) - r) <= delta && qAbs(qGreen(actual) - g) <= delta
        && qAbs(qBlue(actual) - b) <= delta;
}

} // namespace

// The pop-up is looked up as a child of the swatch, so popupOf() returns null if the swatch has
// not created one; newSwatchIsGreen() checks that it exists from the start.
class TestColorWidget : public QObject {
    Q_OBJECT

    static ColorWidgetPopup* popupOf(ColorWidget& swatch) { return swatch.findChild<ColorWidgetPopup*>(); }

    // Default render flags are used, so the widget's background is part of the picture as well.
    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        widget.render(&image);
        return image;
    }

private slots:
    void newSwatchIsGreen()
    {
        ColorWidget swatch;
        QCOMPARE(swatch.color(), QColor(0, 255, 0));
        QCOMPARE(swatch.minimumSize(), QSize(10, 10));
        QVERIFY(swatch.hasMouseTracking());
        ColorWidgetPopup* popup = popupOf(swatch);
        QVERIFY(popup);
        QVERIFY(popup->isHidden());
        QCOMPARE(popup->objectName(), QStringLiteral("ColorWidgetPopup"));
        // Although it is a child object of the swatch, the Popup type makes it a window of its own
        // that can reach beyond the swatch.
        QCOMPARE(popup->windowType(), Qt::Popup);
    }

    void setColorEmitsNothing()
    {
        ColorWidget swatch;
        QSignalSpy spy(&swatch, &ColorWidget::colorChanged);
        swatch.setColor(QColor(10, 20, 30));
        QCOMPARE(swatch.color(), QColor(10, 20, 30));
        // Setting a colour from code is silent; the signal is for picks made in the pop-up, as
        // pickingAPresetEmitsOnce() shows.
        QCOMPARE(spy.count(), 0);
    }

    void paintsColourGlossAndMark()
    {
        ColorWidget swatch;
        swatch.resize(40, 20);
        // Expected values are averages of gloss and swatch colour. Qt::gray is (160, 160, 164),
        // and half of it over green (0, 255, 0) gives (80, 207.5, 82); white over green gives
        // (127.5, 255, 127.5).
        QImage image = render(swatch);
        // Beyond the gloss radius (20) the gradient is Qt::gray, half over green.
        QVERIFY2(near(image.pixel(38, 1), 80, 208, 82, 2), qPrintable(QColor(image.pixel(38, 1)).name()));
        // At the gloss centre it is white, half over green.
        QVERIFY2(near(image.pixel(5, 5), 128, 255, 128, 2), qPrintable(QColor(image.pixel(5, 5)).name()));
        // Inside the white drop-down mark at (30, 12)..(38, 12)..(34, 16).
        QVERIFY2(near(image.pixel(34, 13), 255, 255, 255, 0), qPrintable(QColor(image.pixel(34, 13)).name()));
        // Below the mark's tip the swatch shows again.
        QVERIFY(!near(image.pixel(34, 18), 255, 255, 255, 10));

        swatch.setColor(QColor(0, 0, 255));
        image = render(swatch);
        // The same sum over blue: (80, 80, (164 + 255) / 2 = 209.5).
        QVERIFY2(near(image.pixel(38, 1), 80, 80, 210, 2), qPrintable(QColor(image.pixel(38, 1)).name()));
    }

    // Disabled, the swatch greys with its label: none of its colour shows,
    // and enabled again it shows it again.
    void disabledSwatchIsGrey_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << QColor(255, 0, 0);
        QTest::newRow("blue") << QColor(0, 0, 255);
        QTest::newRow("yellow") << QColor(255, 255, 0);
    }
    void disabledSwatchIsGrey()
    {
        QFETCH(QColor, colour);
        ColorWidget swatch;
        swatch.resize(40, 20);
        swatch.setColor(colour);
        // Saturation is 0 for a pure grey and 255 for a full colour. The blend over red, about
        // (208, 80, 82), gives 128 / 208 * 255 = 157, well over 100. A tint as faint as that of
        // Qt::gray gives 4 / 164 * 255 = 6, under the limit of 20.
        const auto saturation = [](QRgb pixel) { return QColor(pixel).hsvSaturation(); };
        // Without this first look, a pixel that never had any colour would pass the grey check
        // below.
        QVERIFY(saturation(render(swatch).pixel(38, 1)) > 100);
        swatch.setEnabled(false);
        const QImage disabled = render(swatch);
        // The points cover the area beyond the gloss, the gloss centre, the middle and the strip
        // below the mark.
        for (const QPoint& at : { QPoint(38, 1), QPoint(5, 5), QPoint(20, 10), QPoint(34, 18) })
            QVERIFY2(saturation(disabled.pixel(at)) < 20, qPrintable(QColor(disabled.pixel(at)).name()));
        // setColor() is not called again, so the colour must have survived being disabled.
        swatch.setEnabled(true);
        QVERIFY(saturation(render(swatch).pixel(38, 1)) > 100);
    }

    void popupOpensAtBottomLeftCorner_data()
    {
        QTest::addColumn<QPoint>("windowPos");
        QTest::newRow("top left of the screen") << QPoint(0, 0);
        QTest::newRow("middle of the screen") << QPoint(300, 200);
        // No attempt to keep the pop-up on the screen.
        QTest::newRow("near the bottom edge") << QPoint(100, 570);
        QTest::newRow("near the right edge") << QPoint(760, 100);
    }
    void popupOpensAtBottomLeftCorner()
    {
        QFETCH(QPoint, windowPos);
        QWidget window;
        // With no frame, the window's client area starts exactly at windowPos, which the absolute
        // comparison further down needs.
        window.setWindowFlags(Qt::FramelessWindowHint);
        auto* swatch = new ColorWidget(&window);
        swatch->setGeometry(4, 3, 30, 20);
        window.resize(40, 26);
        window.move(windowPos);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ColorWidgetPopup* popup = popupOf(*swatch);
        QVERIFY(popup->isVisible());
        // The pop-up window's outer corner; the offscreen platform puts a
        // simulated 2-pixel frame around it, so its client area starts further in.
        QVERIFY(popup->windowHandle());
        // The first comparison uses the swatch's own mapping, the second plain numbers. For
        // windowPos (300, 200) the swatch starts at (304, 203) and is 20 high, so the pop-up must
        // start at (304, 223), directly under it.
        QCOMPARE(popup->windowHandle()->framePosition(), swatch->mapToGlobal(QPoint(0, swatch->height())));
        QCOMPARE(popup->windowHandle()->framePosition(), windowPos + QPoint(4, 3 + 20));

        // The swatch's own press toggles it closed again.
        QTest::mousePress(swatch, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!popup->isVisible());
    }

    void pickingAPresetEmitsOnce_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Row and column are the data, and the colour is looked up again in the test. Its channels
        // go into the row's name so that a failure tells which preset is wrong.
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                const int* rgb = presetTable[row][column];
                QTest::addRow("row %d column %d (%d,%d,%d)", row, column, rgb[0], rgb[1], rgb[2])
                    << row << column;
            }
        }
    }
    void pickingAPresetEmitsOnce()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        const int* rgb = presetTable[row][column];
        // Three channels give an alpha of 255, so the comparisons below also demand an opaque
        // colour.
        const QColor expected(rgb[0], rgb[1], rgb[2]);

        ColorWidget swatch;
        swatch.resize(30, 20);
        swatch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&swatch));
        ColorWidgetPopup* popup = popupOf(swatch);
        // Both ends of the chain are watched: one click must give one signal from the pop-up and
        // one from the swatch.
        QSignalSpy swatchSpy(&swatch, &ColorWidget::colorChanged);
        QSignalSpy popupSpy(popup, &ColorWidgetPopup::colorChanged);

        QTest::mouseClick(&swatch, Qt::LeftButton);
        QVERIFY(popup->isVisible());
        auto* grid = qobject_cast<QGridLayout*>(popup->layout());
        QVERIFY(grid);
        // The grid must be exactly as large as the table, or presets beyond it would go unnoticed.
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(grid->columnCount(), 8);
        auto* button = qobject_cast<QPushButton*>(grid->itemAtPosition(row, column)->widget());
        QVERIFY(button);
        QCOMPARE(button->size(), QSize(20, 20));
        QVERIFY(button->isFlat());
        QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(popupSpy.count(), 1);
        QCOMPARE(popupSpy.at(0).at(0).value<QColor>(), expected);
        QCOMPARE(swatchSpy.count(), 1);
        QCOMPARE(swatchSpy.at(0).at(0).value<QColor>(), expected);
        QCOMPARE(swatch.color(), expected);
        QCOMPARE(swatch.color().alpha(), 255);
        // A pick closes the pop-up and leaves its mouse-over flag down for the next opening.
        QVERIFY(!popup->isVisible());
        QVERIFY(!popup->isMouseOver());
    }

    void hoverInAndOutHidesWithoutPick()
    {
        ColorWidget swatch;
        swatch.resize(30, 20);
        swatch.move(100, 100);
        swatch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&swatch));
        ColorWidgetPopup* popup = popupOf(swatch);
        QSignalSpy swatchSpy(&swatch, &ColorWidget::colorChanged);
        QSignalSpy popupSpy(popup, &ColorWidgetPopup::colorChanged);

        QTest::mouseClick(&swatch, Qt::LeftButton);
        QVERIFY(popup->isVisible());
        // The moves below need a window that is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(popup));

        // The pointer has to enter first, since it is the leaving that closes the pop-up. The next
        // move ends 50 pixels past its far corner.
        QTest::mouseMove(popup, QPoint(popup->width() / 2, popup->height() / 2));
        QTRY_VERIFY(popup->isMouseOver());
        QVERIFY(popup->isVisible());

        QTest::mouseMove(popup, QPoint(popup->width() + 50, popup->height() + 50));
        // Enter and leave arrive through the event loop, so their effects are polled for.
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(!popup->isMouseOver());
        QCOMPARE(popupSpy.count(), 0);
        QCOMPARE(swatchSpy.count(), 0);
        // Still the colour of a new swatch.
        QCOMPARE(swatch.color(), QColor(Qt::green));
    }
};

GW_TEST_MAIN(TestColorWidget)
#include "tst_colorwidget.moc"
