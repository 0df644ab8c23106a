/*
 * Moves a HybridWidget in and out of a mode in which it becomes the child of a fixed-size
 * container, shown stretched through a graphics view. The size comes from the slider presets of a
 * settings dialog, or from a default when that dialog was never opened. Clicking Apply carries the
 * dialog's mode and size over to the widget, while the Ok button only closes the dialog. Further
 * tests use the dialog, the view window and the slider group on their own, with nothing hosted.
 */
#include "TestSupport.h"
#include "tools/HybridWidget.h"
#include "tools/ResolutionSetupWidget.h"
#include "tools/VirtualResolutionDialog.h"
#include "tools/VirtualResolutionWidget.h"

#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

using namespace QMWidgets;

// Qt Test runs the private slots as tests in the order they are declared here. A slot whose name
// ends in _data is no test of its own: it fills the table for the slot of the same name without
// the ending.
class TestVirtualResolution : public QObject {
    Q_OBJECT

private slots:
    void hostsAtDefaultSizeWithoutDialog();
    void hostsAtTheDialogsResolution();
    void turningOffGivesTheWindowBack();
    void settingsFollowTheMode_data();
    void settingsFollowTheMode();
    void sizeWhileOffChangesNothing();
    void presetsAndApply();
    void okOnlyCloses();
    void destroyedWhileHosted();
    void viewWindowWithoutWidget();
    void groupWithoutPresets();
};

void TestVirtualResolution::hostsAtDefaultSizeWithoutDialog()
{
    HybridWidget hybrid;
    hybrid.resize(320, 200);
    // The label passes to the widget here; destroyedWhileHosted() checks that it dies along with
    // it.
    hybrid.addWidget(new QLabel(QStringLiteral("content")));
    hybrid.slotSetVirtualResolutionMode(true);
    QVERIFY(hybrid.isVirtualResolutionMode());
    QCOMPARE(hybrid.parentWidget(), hybrid.container());
    QCOMPARE(hybrid.container()->size(), QSize(1280, 800));
    QCOMPARE(hybrid.geometry(), QRect(0, 0, 1280, 800));
    QVERIFY(hybrid.viewWindow()->isVisible());
    // Stretched to the view in both directions.
    QGraphicsView* view = hybrid.viewWindow()->view();
    // m11 is the horizontal scale and m22 the vertical one. A viewport 640 wide, for instance,
    // must give 640 / 1280 = 0.5 across, whatever the scale downwards is. The 0.02 leaves room for
    // small layout differences.
    QVERIFY(qAbs(view->transform().m11() - view->viewport()->width() / 1280.0) < 0.02);
    QVERIFY(qAbs(view->transform().m22() - view->viewport()->height() / 800.0) < 0.02);

    // Asking again for the state it is in does nothing.
    hybrid.slotSetVirtualResolutionMode(true);
    QCOMPARE(hybrid.parentWidget(), hybrid.container());
}

void TestVirtualResolution::hostsAtTheDialogsResolution()
{
    HybridWidget hybrid;
    hybrid.slotShowSettingsDialog();
    QVERIFY(hybrid.settingsDialog());
    QVERIFY(hybrid.settingsDialog()->isVisible());
    // Position 7 stands for 1920x1200. It is set before the mode goes on and without a click on
    // Apply, so turning the mode on must itself read the dialog.
    hybrid.settingsDialog()->resolutionGroup()->slider()->setValue(7);
    hybrid.slotSetVirtualResolutionMode(true);
    QCOMPARE(hybrid.container()->size(), QSize(1920, 1200));
    QCOMPARE(hybrid.viewWindow()->virtualSize(), QSize(1920, 1200));
}

void TestVirtualResolution::turningOffGivesTheWindowBack()
{
    HybridWidget hybrid;
    hybrid.resize(320, 200);
    hybrid.show();
    hybrid.slotSetVirtualResolutionMode(true);
    hybrid.slotSetVirtualResolutionMode(false);
    QVERIFY(!hybrid.isVirtualResolutionMode());
    // No parent means a top-level window again. The size must be the 320x200 from before the
    // hosting, not the 1280x800 it had inside the container. The test never sets a position, so
    // (50, 50) is simply where the window is expected to reappear.
    QVERIFY(!hybrid.parentWidget());
    QCOMPARE(hybrid.pos(), QPoint(50, 50));
    QCOMPARE(hybrid.size(), QSize(320, 200));
    QVERIFY(hybrid.isVisible());
    QVERIFY(!hybrid.viewWindow()->isVisible());
}

void TestVirtualResolution::settingsFollowTheMode_data()
{
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<int>("comboIndex");
    QTest::addColumn<bool>("onAfter");
    // Index 0 of the combo box is the virtual mode, index 1 the normal one.
    QTest::newRow("normal while off stays off") << false << 1 << false;
    QTest::newRow("virtual while off turns on") << false << 0 << true;
    QTest::newRow("normal while on turns off") << true << 1 << false;
    QTest::newRow("virtual while on re-applies") << true << 0 << true;
}

void TestVirtualResolution::settingsFollowTheMode()
{
    QFETCH(bool, onBefore);
    QFETCH(int, comboIndex);
    QFETCH(bool, onAfter);
    HybridWidget hybrid;
    // Opened first, because the dialog pointer is taken on the next line.
    hybrid.slotShowSettingsDialog();
    VirtualResolutionDialog* dialog = hybrid.settingsDialog();
    hybrid.slotSetVirtualResolutionMode(onBefore);
    dialog->modeComboBox()->setCurrentIndex(comboIndex);
    dialog->resolutionGroup()->slider()->setValue(0);
    // The button is picked by its place among the dialog's children: 0 is Ok, 2 is Apply. A push
    // button added ahead of them would shift these numbers.
    dialog->findChildren<QPushButton*>().at(2)->click(); // Apply
    QCOMPARE(hybrid.isVirtualResolutionMode(), onAfter);
    if (onAfter)
        QCOMPARE(hybrid.container()->size(), QSize(1024, 768));
}

void TestVirtualResolution::sizeWhileOffChangesNothing()
{
    HybridWidget hybrid;
    hybrid.resize(300, 200);
    hybrid.slotSetSize(QSize(2000, 1000));
    QCOMPARE(hybrid.size(), QSize(300, 200));
    // (-1, -1) is Qt's invalid size: the call made while the mode was off did not even reach the
    // view window.
    QCOMPARE(hybrid.viewWindow()->virtualSize(), QSize(-1, -1));
    hybrid.slotSetVirtualResolutionMode(true);
    hybrid.slotSetSize(QSize(2000, 1000));
    QCOMPARE(hybrid.container()->size(), QSize(2000, 1000));
}

void TestVirtualResolution::presetsAndApply()
{
    VirtualResolutionDialog dialog;
    QCOMPARE(dialog.mode(), VirtualResolutionDialog::VirtualResolutionMode);
    QCOMPARE(dialog.virtualResolution(), QSize(1024, 768));
    QCOMPARE(dialog.modeComboBox()->itemText(1), QStringLiteral("Normal Model"));
    // The last position is the 5300x3200 preset checked in the loop below.
    QCOMPARE(dialog.resolutionGroup()->slider()->maximum(), 13);

    QSignalSpy changed(dialog.resolutionGroup(), &ResolutionSetupWidget::resolutionChanged);
    QSignalSpy relayed(&dialog, &VirtualResolutionDialog::virtualResolutionChanged);
    dialog.resolutionGroup()->slider()->setValue(8);
    QCOMPARE(dialog.virtualResolution(), QSize(1980, 1250));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(relayed.first().first().toSize(), QSize(1980, 1250));
    // The first entry spells out its pair type so that the list's type can be deduced; the second
    // is then built to match.
    for (const auto& [value, size] :
        { std::pair<int, QSize>(10, QSize(2650, 1600)), { 13, QSize(5300, 3200) } }) {
        dialog.resolutionGroup()->slider()->setValue(value);
        QCOMPARE(dialog.virtualResolution(), size);
    }
    // The loop ended at 5300x3200; going back to 8 makes Apply announce 1980x1250.
    dialog.resolutionGroup()->slider()->setValue(8);

    // Both signals write into one list because their order matters: the resolution must arrive
    // before the settings signal. Two separate spies would only show that each was sent.
    QStringList order;
    connect(&dialog, &VirtualResolutionDialog::changeVirtualResolution, this, [&order](const QSize& size) {
        order << QStringLiteral("resolution %1x%2").arg(size.width()).arg(size.height());
    });
    connect(&dialog, &VirtualResolutionDialog::changeSettings, this, [&order] { order << "settings"; });
    dialog.findChildren<QPushButton*>().at(2)->click();
    QCOMPARE(order, QStringList({ "resolution 1980x1250", "settings" }));

    // Normal mode greys out the resolution group.
    dialog.modeComboBox()->setCurrentIndex(1);
    // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the user,
    // so the test sends it by hand.
    emit dialog.modeComboBox()->activated(1);
    QVERIFY(!dialog.resolutionGroup()->isEnabled());
    QCOMPARE(dialog.mode(), VirtualResolutionDialog::NormalMode);
}

void TestVirtualResolution::okOnlyCloses()
{
    VirtualResolutionDialog dialog;
    QSignalSpy settings(&dialog, &VirtualResolutionDialog::changeSettings);
    dialog.show();
    dialog.findChildren<QPushButton*>().at(0)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings.count(), 0);
}

void TestVirtualResolution::destroyedWhileHosted()
{
    // A QPointer turns null when its object is destroyed, so these two show what the delete below
    // takes with it.
    QPointer<QWidget> container;
    QPointer<QLabel> content;
    {
        auto* hybrid = new HybridWidget;
        content = new QLabel(QStringLiteral("content"));
        hybrid->addWidget(content);
        hybrid->slotShowSettingsDialog();
        hybrid->slotSetVirtualResolutionMode(true);
        container = hybrid->container();
        // At this point the container is the widget's parent, so deleting the child must also
        // bring down the parent that holds it.
        delete hybrid;
    }
    QVERIFY(!container);
    QVERIFY(!content);
}

void TestVirtualResolution::viewWindowWithoutWidget()
{
    VirtualResolutionWidget* window = VirtualResolutionWidget::instance();
    QCOMPARE(VirtualResolutionWidget::instance(), window);
    QVERIFY(!window->proxy());
    window->resize(300, 200);
    window->show();
    window->slotSetSize(QSize(800, 600));
    // Each call replaces one side and keeps the other: 800x600 becomes 640x600, then 640x480.
    window->slotSetWidth(640);
    window->slotSetHeight(480);
    QCOMPARE(window->virtualSize(), QSize(640, 480));
    // instance() keeps handing out this same window, so it is hidden and not deleted.
    window->hide();
}

void TestVirtualResolution::groupWithoutPresets()
{
    ResolutionSetupWidget group;
    QSignalSpy changed(&group, &ResolutionSetupWidget::resolutionChanged);
    // A group that was given no presets has no size to pick: moving the slider sends nothing and
    // the resolution stays at 100x100.
    group.slider()->setValue(50);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(group.resolution(), QSize(100, 100));
}

GW_TEST_MAIN(TestVirtualResolution)
#include "tst_virtualresolution.moc"
