/*
 * Tests a row made of a caption, a slider, a spin box and a unit label that act as one number
 * control. The tests change the value from each side, by calls on the control, by keys on the
 * slider and by typing in the spin box. They then check that both inner controls agree and that
 * sliderMoved carried the right values in the right order. The layout tests cover which labels are
 * visible and that the parts fill the row without gaps.
 */
#include "TestSupport.h"

#include "widgets/ComboSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

using QMWidgets::ComboSlider;

class TestComboSlider : public QObject {
    Q_OBJECT

    static QSlider* slider(ComboSlider& c) { return c.findChild<QSlider*>(); }
    // Both lookups go by type and return the first match. The layout test below ties them to the
    // second and third place in the row.
    static QSpinBox* spinBox(ComboSlider& c) { return c.findChild<QSpinBox*>(); }
    // Lists the value of each emission in order, so one comparison covers how often the signal
    // fired, with what, and in which sequence.
    static QList<int> emitted(const QSignalSpy& spy)
    {
        QList<int> values;
        for (const QList<QVariant>& args : spy)
            values << args.at(0).toInt();
        return values;
    }

private slots:
    void builtAsOneRowOfFourControls()
    {
        ComboSlider combo(QStringLiteral("Size"));
        auto* layout = qobject_cast<QHBoxLayout*>(combo.layout());
        QVERIFY(layout);
        // The other tests reach the labels by position: caption at 0, unit at 3.
        QCOMPARE(layout->count(), 4);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
        auto* caption = qobject_cast<QLabel*>(layout->itemAt(0)->widget());
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("Size"));
        QCOMPARE(layout->itemAt(1)->widget(), slider(combo));
        QCOMPARE(layout->itemAt(2)->widget(), spinBox(combo));
        QVERIFY(qobject_cast<QLabel*>(layout->itemAt(3)->widget()));
        QCOMPARE(slider(combo)->orientation(), Qt::Horizontal);
        QCOMPARE(slider(combo)->tickPosition(), QSlider::TicksBothSides);
        QCOMPARE(slider(combo)->tickInterval(), 20);
    }

    void captionShownOnlyWithText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty caption") << QString() << false;
        QTest::newRow("caption Size") << QStringLiteral("Size") << true;
    }
    void captionShownOnlyWithText()
    {
        QFETCH(QString, text);
        QFETCH(bool, shown);
        ComboSlider combo(text);
        // isVisible() is false while the parent is hidden, so the control must be shown before its
        // labels are judged.
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        auto* caption = qobject_cast<QLabel*>(combo.layout()->itemAt(0)->widget());
        QCOMPARE(caption->isVisible(), shown);
        if (shown)
            QVERIFY(caption->geometry().right() < slider(combo)->geometry().left());
    }

    void unitShowsAndHides()
    {
        // Braces are needed: with parentheses around QString() the line would declare a function
        // instead of a control.
        ComboSlider combo { QString() };
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        auto* unit = qobject_cast<QLabel*>(combo.layout()->itemAt(3)->widget());
        QVERIFY(!unit->isVisible());
        combo.setUnit(QStringLiteral("px"));
        QVERIFY(unit->isVisible());
        QCOMPARE(unit->text(), QStringLiteral("px"));
        // An empty unit hides the label but leaves its old text in place, hence "px" is still
        // there below.
        combo.setUnit(QString());
        QVERIFY(!unit->isVisible());
        QCOMPARE(unit->text(), QStringLiteral("px"));
        combo.setUnit(QStringLiteral("%"));
        QVERIFY(unit->isVisible());
        QCOMPARE(unit->text(), QStringLiteral("%"));
    }

    // The controls sit edge to edge at every width, unit last, and fill the row.
    void rowHasNoGaps_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("290, the node pages' minimum") << 290;
        QTest::newRow("400") << 400;
        QTest::newRow("800") << 800;
    }
    void rowHasNoGaps()
    {
        QFETCH(int, width);
        ComboSlider combo(QStringLiteral("Radius"));
        combo.setUnit(QStringLiteral("px"));
        combo.resize(width, combo.sizeHint().height());
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        auto* layout = combo.layout();
        // x is where the next part has to start. QRect::right() is the last column inside, so a
        // part at 0 that is 50 wide has right() 49 and the next one starts at 50. After the last
        // part, x must equal the full width.
        int x = 0;
        for (int i = 0; i < layout->count(); ++i) {
            const QRect g = layout->itemAt(i)->widget()->geometry();
            QCOMPARE(g.left(), x);
            x = g.right() + 1;
        }
        QCOMPARE(x, width);
    }

    // Column a is the new value or the new minimum; b is the new maximum and plays no part in the
    // "value" rows. The expected list holds only what the operation itself emits, not what the
    // set-up before it does.
    void signalFiresOncePerChange_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("finalValue");

        QTest::newRow("setValue to the current value")
            << 0 << 100 << 40 << "value" << 40 << 0 << QList<int> {} << 40;
        QTest::newRow("setValue to a new value")
            << 0 << 100 << 40 << "value" << 70 << 0 << QList<int> { 70 } << 70;
        // 500 is clamped to 100, and only the clamped value is sent.
        QTest::newRow("setValue 500 on 0..100")
            << 0 << 100 << 40 << "value" << 500 << 0 << QList<int> { 100 } << 100;
        // Clamping gives the value it already has, so nothing is sent.
        QTest::newRow("setValue 500 when already 100")
            << 0 << 100 << 100 << "value" << 500 << 0 << QList<int> {} << 100;
        QTest::newRow("setValue below the range")
            << 10 << 100 << 40 << "value" << -5 << 0 << QList<int> { 10 } << 10;
        QTest::newRow("setRange that keeps the value")
            << 0 << 100 << 40 << "range" << 0 << 50 << QList<int> {} << 40;
        QTest::newRow("setRange that pulls the value down")
            << 0 << 100 << 40 << "range" << 0 << 30 << QList<int> { 30 } << 30;
        // 45 also lies inside the old range, so the spin box accepts it at once and there is a
        // single signal.
        QTest::newRow("setRange that pulls the value up")
            << 0 << 100 << 40 << "range" << 45 << 90 << QList<int> { 45 } << 45;
        // The slider takes the new range first and hands its clamped value to
        // the spin box, which still has the old range.
        QTest::newRow("setRange wholly above the old one")
            << 0 << 10 << 5 << "range" << 50 << 100 << QList<int> { 10, 50 } << 50;
        // The mirror image: the slider drops from 70 to 10, the spin box can go no lower than its
        // old minimum of 50 and 50 is sent, then the new range brings it to 10 and 10 is sent.
        QTest::newRow("setRange wholly below the old one")
            << 50 << 100 << 70 << "range" << 0 << 10 << QList<int> { 50, 10 } << 10;
    }
    void signalFiresOncePerChange()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, start);
        QFETCH(QString, operation);
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(QList<int>, expected);
        QFETCH(int, finalValue);

        ComboSlider combo { QString() };
        combo.setRange(minimum, maximum);
        combo.setValue(start);
        QCOMPARE(combo.value(), start);

        // Created after the starting range and value are set, so their signals are not counted.
        QSignalSpy spy(&combo, &ComboSlider::sliderMoved);
        if (operation == QLatin1String("value"))
            combo.setValue(a);
        else
            combo.setRange(a, b);

        QCOMPARE(emitted(spy), expected);
        // The control and both of its parts must end on the same number.
        QCOMPARE(combo.value(), finalValue);
        QCOMPARE(slider(combo)->value(), finalValue);
        QCOMPARE(spinBox(combo)->value(), finalValue);
    }

    void sliderKeyMovesSpinBoxAndEmitsOnce()
    {
        ComboSlider combo { QString() };
        combo.setRange(0, 100);
        combo.setValue(10);
        QSignalSpy spy(&combo, &ComboSlider::sliderMoved);
        // The arrow key moves by the slider's single step of 1, from 10 to 11; Page Up moves by
        // its page step of 10, from 11 to 21.
        QTest::keyClick(slider(combo), Qt::Key_Right);
        QCOMPARE(emitted(spy), QList<int> { 11 });
        QCOMPARE(spinBox(combo)->value(), 11);
        QTest::keyClick(slider(combo), Qt::Key_PageUp);
        QCOMPARE(emitted(spy), (QList<int> { 11, 21 }));
        QCOMPARE(spinBox(combo)->value(), 21);
    }

    void typingInSpinBoxEmitsPerKeystroke()
    {
        ComboSlider combo { QString() };
        combo.setRange(0, 100);
        QSignalSpy spy(&combo, &ComboSlider::sliderMoved);
        QSpinBox* spin = spinBox(combo);
        // Selecting the text makes the first digit replace the 0 already there instead of joining
        // it.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("57"));
        // The value follows each key: "5" gives 5, then "57" gives 57.
        QCOMPARE(emitted(spy), (QList<int> { 5, 57 }));
        QCOMPARE(slider(combo)->value(), 57);
        QCOMPARE(combo.value(), 57);
    }

    void singleStepAppliesToSliderOnly()
    {
        ComboSlider combo { QString() };
        combo.setRange(0, 100);
        combo.setValue(50);
        combo.setSingleStep(5);
        QSignalSpy spy(&combo, &ComboSlider::sliderMoved);
        // The slider goes from 50 to 55 with the step of 5. The spin box still steps by 1, to 56,
        // and the slider takes that value although it is no multiple of 5.
        QTest::keyClick(slider(combo), Qt::Key_Right);
        QCOMPARE(emitted(spy), QList<int> { 55 });
        QTest::keyClick(spinBox(combo), Qt::Key_Up);
        QCOMPARE(emitted(spy), (QList<int> { 55, 56 }));
        QCOMPARE(slider(combo)->value(), 56);
    }

    void tickIntervalReachesSlider()
    {
        ComboSlider combo { QString() };
        combo.setTickInterval(5);
        // Replaces the interval of 20 that a new control starts with.
        QCOMPARE(slider(combo)->tickInterval(), 5);
    }
};

GW_TEST_MAIN(TestComboSlider)
#include "tst_comboslider.moc"
