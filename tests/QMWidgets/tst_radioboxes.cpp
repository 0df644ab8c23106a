/*
 * Checks two kinds of radio button container. One keeps the last clicked of its buttons checked,
 * while the other paints a picture of one button and offers the choices in a popup that holds a
 * twin for each. The tests drive them with clicks and hand-sent events, then read back button
 * states, settings and grabbed pixels. Every test but the first builds its own Ultra, and twinOf
 * leads from a popup text to the matching twin.
 */
#include "TestSupport.h"

#include "controls/RadioBox.h"
#include "controls/UltraRadioBox.h"
#include "frame/App.h"

#include <QPushButton>
#include <QSettings>

using QMWidgets::RadioBox;
using QMWidgets::UltraRadioBox;

class TestRadioBoxes : public QObject {
    Q_OBJECT
private slots:
    void radioBoxKeepsLastClicked();
    void ultraShowsLastAddedUntilSelected();
    void selectingHidesItsRow();
    void twinClickSelectsAndHides();
    void pressTogglesPopupAndReports();
    void popupOpacityFromSetting_data();
    void popupOpacityFromSetting();
    void hoverSwapsPictures();
    void visibilityOfUnaddedButton();
    void popupHidesOnDeactivate();

private:
    struct Ultra {
        UltraRadioBox box;
        QPushButton* b[3];
        Ultra()
        {
            // Each button has its own colour while unchecked and turns black when checked, so one
            // grabbed pixel tells both which button is painted and in which state.
            const char* colours[3] = { "red", "green", "blue" };
            for (int i = 0; i < 3; ++i) {
                b[i] = new QPushButton(QString::number(i + 1));
                b[i]->setFixedSize(40, 30);
                b[i]->setStyleSheet(QString("QPushButton{background:%1}QPushButton:checked{background:black}")
                                        .arg(colours[i]));
                // The button itself reads "1" while its popup text is "Choice 1", so a search for
                // the long text finds the twin and not the original.
                box.addButton(b[i], QString("Choice %1").arg(i + 1));
            }
        }
    };
    // Gives nullptr when no twin has the text. The callers use the result directly, so they must
    // pass a text the constructor above added.
    static QPushButton* twinOf(UltraRadioBox& box, const QString& text)
    {
        for (QPushButton* button : box.popup()->findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
};

void TestRadioBoxes::radioBoxKeepsLastClicked()
{
    RadioBox box(QBoxLayout::LeftToRight);
    QPushButton* buttons[3];
    for (auto& button : buttons) {
        button = new QPushButton("x");
        box.addButton(button);
        // A QPushButton is not checkable by default, so addButton must have switched this on.
        QVERIFY(button->isCheckable());
    }
    box.show();
    buttons[0]->click();
    buttons[1]->click();
    QVERIFY(!buttons[0]->isChecked());
    QVERIFY(buttons[1]->isChecked());
    QVERIFY(!buttons[2]->isChecked());
    // Clicking the checked button again must not uncheck it.
    buttons[1]->click();
    QVERIFY(buttons[1]->isChecked());
    QCOMPARE(box.layout()->count(), 3);
    QCOMPARE(box.palette().brush(box.backgroundRole()).color(), QColor(Qt::green));
    QVERIFY(!box.autoFillBackground());
}

// The pixel at (5, 5) stands for the button's own colour. The mark is sampled at (34, 23), from 40
// - 10 + 4 and 30 - 8 + 1, well away from it.
void TestRadioBoxes::ultraShowsLastAddedUntilSelected()
{
    Ultra u;
    QCOMPARE(u.box.size(), QSize(40, 30));
    QVERIFY(!u.box.currentButton());
    u.box.show();
    const QImage before = u.box.grab().toImage();
    // With nothing selected there is no hover picture to swap in, so Enter must leave the image as
    // it was.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&u.box, &enter);
    QCOMPARE(u.box.grab().toImage(), before);
    // The last added button's picture fills the box.
    QCOMPARE(before.pixel(5, 5), u.b[2]->grab().toImage().pixel(5, 5));
    // The drop-down mark is white at the bottom right.
    QCOMPARE(QColor(before.pixel(40 - 10 + 4, 30 - 8 + 1)), QColor(Qt::white));
}

void TestRadioBoxes::selectingHidesItsRow()
{
    Ultra u;
    u.box.selectButton(u.b[1]);
    QCOMPARE(u.box.currentButton(), u.b[1]);
    // The box is not shown in this test, so isVisible would be false for every button. isHidden
    // still tells them apart.
    QVERIFY(u.b[1]->isHidden());
    QVERIFY(u.b[1]->isChecked());
    QVERIFY(twinOf(u.box, "Choice 2")->isHidden());
    QVERIFY(!u.b[0]->isHidden());
    QVERIFY(!twinOf(u.box, "Choice 1")->isHidden());
    QVERIFY(!u.b[0]->isChecked());
    QCOMPARE(u.box.toolTip(), QString("Choice 2"));
    // A new selection must bring the former button and its twin back, as well as hide the new
    // ones.
    u.box.selectButton(u.b[0]);
    QVERIFY(!u.b[1]->isHidden());
    QVERIFY(!twinOf(u.box, "Choice 2")->isHidden());
    QVERIFY(!u.b[1]->isChecked());
}

void TestRadioBoxes::twinClickSelectsAndHides()
{
    Ultra u;
    QSignalSpy clicked(&u.box, &UltraRadioBox::buttonClicked);
    u.box.show();
    // A full click is a press and a release; the popup opened by the press has to survive the
    // release.
    QTest::mouseClick(&u.box, Qt::LeftButton);
    QVERIFY(u.box.popup()->isVisible());
    twinOf(u.box, "Choice 3")->click();
    QCOMPARE(clicked.count(), 1);
    // The click landed on the twin, but the box must report the original button as current.
    QCOMPARE(u.box.currentButton(), u.b[2]);
    QVERIFY(!u.box.popup()->isVisible());
    // The originals are fixed at a height of 30, so 32 shows that a twin does not take its height
    // from them.
    QVERIFY(twinOf(u.box, "Choice 1")->property("minimumHeight").toInt() >= 32);
    QCOMPARE(twinOf(u.box, "Choice 1")->objectName(), QString("PushButton"));
}

void TestRadioBoxes::pressTogglesPopupAndReports()
{
    Ultra u;
    u.box.show();
    QSignalSpy performed(&u.box, &UltraRadioBox::actionPerformed);
    QTest::mousePress(&u.box, Qt::LeftButton);
    QVERIFY(u.box.popup()->isVisible());
    // The popup's top left corner sits at the bottom left corner of the box, in screen
    // coordinates.
    QCOMPARE(u.box.popup()->pos(), u.box.mapToGlobal(QPoint(0, u.box.height())));
    QTest::mousePress(&u.box, Qt::LeftButton);
    QVERIFY(!u.box.popup()->isVisible());
    // The press that closes the popup is reported just like the one that opens it.
    QCOMPARE(performed.count(), 2);
    // Hiding a popup that is already hidden must change nothing.
    u.box.hidePopup();
    QVERIFY(!u.box.popup()->isVisible());
}

void TestRadioBoxes::popupOpacityFromSetting_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("opacity");
    // An invalid QVariant marks the row in which the key must be absent.
    QTest::newRow("no setting") << QVariant() << 0.95;
    QTest::newRow("10") << QVariant(10) << 1.0;
    QTest::newRow("80") << QVariant(80) << 0.5;
}

void TestRadioBoxes::popupOpacityFromSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(double, opacity);
    auto* app = QMWidgets::App::instance();
    // The key is removed for the empty row so that a value from an earlier row or run cannot leak
    // in. The raw settings object needs the application name in front of the key, which setSetting
    // is not given.
    if (stored.isValid())
        app->setSetting("TransparencyParameters/UltraRadioPopups", stored);
    else
        app->settings()->remove(
            QCoreApplication::applicationName() + "/TransparencyParameters/UltraRadioPopups");
    Ultra u;
    // The popup starts at 0.6, and the stored setting shows only once a press has opened it.
    QVERIFY(qAbs(u.box.popup()->windowOpacity() - 0.6) < 0.01);
    u.box.show();
    QTest::mousePress(&u.box, Qt::LeftButton);
    QVERIFY2(qAbs(u.box.popup()->windowOpacity() - opacity) < 0.01,
        qPrintable(QString::number(u.box.popup()->windowOpacity())));
    u.box.setPopupOpacity(0.3f);
    QVERIFY(qAbs(u.box.popup()->windowOpacity() - 0.3) < 0.01);
}

void TestRadioBoxes::hoverSwapsPictures()
{
    Ultra u;
    u.box.show();
    u.box.selectButton(u.b[0]);
    const QImage normal = u.box.grab().toImage();
    // Checked the button is black; unchecked (the hover look) it is red.
    QVERIFY(qGray(normal.pixel(5, 5)) < 40);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&u.box, &enter);
    const QRgb hover = u.box.grab().toImage().pixel(5, 5);
    // Pure red passes with 255 > 0 + 60, while the black checked look fails with 0 > 0 + 60.
    QVERIFY(qRed(hover) > qGreen(hover) + 60);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&u.box, &leave);
    QCOMPARE(u.box.grab().toImage(), normal);
}

void TestRadioBoxes::visibilityOfUnaddedButton()
{
    Ultra u;
    QPushButton stranger("s");
    // This button was never added and so has no twin; the call must leave every twin in the popup
    // shown.
    u.box.setButtonVisible(&stranger, false);
    QVERIFY(stranger.isHidden());
    for (QPushButton* twin : u.box.popup()->findChildren<QPushButton*>())
        QVERIFY(!twin->isHidden());
    u.box.setButtonVisible(u.b[0], false);
    QVERIFY(u.b[0]->isHidden());
    QVERIFY(twinOf(u.box, "Choice 1")->isHidden());
}

void TestRadioBoxes::popupHidesOnDeactivate()
{
    Ultra u;
    u.box.popup()->show();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(u.box.popup(), &deactivate);
    QVERIFY(!u.box.popup()->isVisible());
    QEvent enter(QEvent::Enter);
    // The popup is hidden by now, so isMouseOver has to follow the Enter and Leave events alone.
    QApplication::sendEvent(u.box.popup(), &enter);
    QVERIFY(u.box.popup()->isMouseOver());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(u.box.popup(), &leave);
    QVERIFY(!u.box.popup()->isMouseOver());
}

GW_TEST_MAIN_APP(TestRadioBoxes, QMWidgets::App)
#include "tst_radioboxes.moc"
