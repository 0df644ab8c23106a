/*
 * Exercises the shared CommonData instance and the preview size helpers. Every test that touches
 * CommonData works on the same object, so the ones that write to it put the starting state back
 * before they end. The size tests leave that object alone and check how a desktop's work area
 * leads, through a page step, to the side of a preview.
 */
#include "TestSupport.h"
#include "window/CommonData.h"
#include "window/ItemsModel.h"

#include <QScreen>
#include <QtTest>

class TestCommonData : public QObject {
    Q_OBJECT
private slots:
    void startsEmptyInPreviewMode();
    void oneInstance();
    void valuesAreStoredAsGiven();
    void previewSizeByDesktopWidth_data();
    void previewSizeByDesktopWidth();
    void previewSizeOfThisDesktop();
    void urlsCopyThePhotoList();
};

void TestCommonData::startsEmptyInPreviewMode()
{
    CommonData* data = CommonData::instance();
    // Qt Test runs the slots in declaration order, so this test reads the instance before the
    // later ones write to it.
    QCOMPARE(data->count(), 0);
    QCOMPARE(data->currentIndex(), 0);
    QVERIFY(data->isPreviewMode());
    QVERIFY(data->urls().isEmpty());
}

void TestCommonData::oneInstance()
{
    QCOMPARE(CommonData::instance(), CommonData::instance());
    QVERIFY(CommonData::instance()->model());
    // As a child of the instance, the model is deleted together with it.
    QCOMPARE(CommonData::instance()->model()->parent(), CommonData::instance());
    QCOMPARE(CommonData::instance()->model(), CommonData::instance()->model());
}

void TestCommonData::valuesAreStoredAsGiven()
{
    CommonData* data = CommonData::instance();
    data->setCount(3);
    data->setCurrentIndex(7); // no validation against the count
    data->setPreviewMode(false);
    QCOMPARE(CommonData::instance()->count(), 3);
    QCOMPARE(CommonData::instance()->currentIndex(), 7);
    QVERIFY(!CommonData::instance()->isPreviewMode());
    // The instance outlives this test, so its starting values go back in.
    data->setCount(0);
    data->setCurrentIndex(0);
    data->setPreviewMode(true);
}

void TestCommonData::previewSizeByDesktopWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("side");

    QTest::newRow("800") << 800 << 145;
    QTest::newRow("1024") << 1024 << 145;
    // Each limit belongs to the smaller size: 1024 still gives 145, 1025 gives 240, and 1280 and
    // 1281 part 240 from 360 alike.
    QTest::newRow("1025") << 1025 << 240;
    QTest::newRow("1280") << 1280 << 240;
    QTest::newRow("1281") << 1281 << 360;
    QTest::newRow("1920") << 1920 << 360;
    QTest::newRow("no screen") << 0 << 145;
}

void TestCommonData::previewSizeByDesktopWidth()
{
    QFETCH(int, width);
    QFETCH(int, side);
    // A work area tall enough for every step.
    QCOMPARE(previewSizeAtStep(pageStep(QSize(width, width ? 1200 : 0), false)), side);
}

void TestCommonData::previewSizeOfThisDesktop()
{
    // The screen differs between machines, so the expected side is computed rather than fixed.
    QCOMPARE(previewSize(),
        previewSizeAtStep(pageStep(QGuiApplication::primaryScreen()->availableGeometry().size(), false)));
}

void TestCommonData::urlsCopyThePhotoList()
{
    const QList<QUrl> photos = { QUrl::fromLocalFile("/photos/a.jpg"), QUrl::fromLocalFile("/photos/b.png") };
    CommonData::instance()->model()->setItems(photos);
    QList<QUrl> copy = CommonData::instance()->urls();
    QCOMPARE(copy, photos);
    // Emptying the returned list must leave the model's own list at two entries.
    copy.clear();
    QCOMPARE(CommonData::instance()->urls().size(), 2);
    CommonData::instance()->model()->setItems({});
    QVERIFY(CommonData::instance()->urls().isEmpty());
}

GW_TEST_MAIN(TestCommonData)
#include "tst_commondata.moc"
