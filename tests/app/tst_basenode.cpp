/*
 * Checks the behaviour that processing nodes share, through two fixture kinds: the page they
 * build, the XML they write and read back, the signals they send and the way an image passes
 * through process(). Each node test builds its own node, so no state carries over between tests.
 * State goes in through loadFromDom() with a small Parameters document, and signals are counted by
 * a spy made before the action under test. The icon test stands apart: it needs no node and checks
 * a table of names against nodeIconPath() and nodeIcon().
 */
#include "FixtureNodes.h"
#include "ImageCompare.h"
#include "TestSupport.h"

#include "widgets/Label.h"

#include <QDomDocument>
#include <QGroupBox>
#include <QtTest>

using Fixture::FixtureNode;
using Fixture::PlainNode;

class TestBaseNode : public QObject {
    Q_OBJECT
private slots:
    void page();
    void newNodeSerialises_data();
    void newNodeSerialises();
    void domElementGoesIntoTheCallersDocument();
    void clickOnCheckMarkAsksForOneRender();
    void loadingActiveIsSilent();
    void activeNodeAppliesItsOperationAndReportsItsOutput();
    void inactiveNodeLeavesImageAndReportsDisabledPicture();
    void iconTable_data();
    void iconTable();

private:
    static QImage sample();
};

QImage TestBaseNode::sample()
{
    // The gradient differs in every pixel, so a shifted or mirrored result cannot pass. The
    // largest red is 40 * 3 = 120, which leaves room to add to it without reaching 255.
    QImage image(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x, 50 * y, 7, 200));
    return image;
}

void TestBaseNode::page()
{
    FixtureNode node;
    QCOMPARE(node.name(), QStringLiteral("Fixture"));
    QVERIFY(node.isActive());

    // The search is recursive, so a size of 1 also rules out a box nested deeper in the page.
    // Other tests rely on this when they take the first box they find.
    const QList<QGroupBox*> boxes = node.findChildren<QGroupBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->title(), node.name());
    QVERIFY(boxes.first()->isCheckable());

    auto* icon = node.findChild<QMWidgets::Label*>(QStringLiteral("NodeIconLabel"));
    QVERIFY(icon);
    QCOMPARE(icon->minimumSize(), QSize(64, 64));
    QCOMPARE(icon->maximumSize(), QSize(64, 64));
}

void TestBaseNode::newNodeSerialises_data()
{
    QTest::addColumn<bool>("withKeys");
    QTest::addColumn<QString>("expected");

    // The text is compared whole, so the order of the keys, the one-space indent and the final
    // newline are all part of what is fixed here. Active comes before the kind's own keys.
    QTest::newRow("kind with keys")
        << true
        << "<Parameters>\n <Active>yes</Active>\n <Amount>5</Amount>\n <Flag>yes</Flag>\n"
           " <Tint>#00ff00</Tint>\n <Label>x</Label>\n</Parameters>\n";
    QTest::newRow("kind without keys") << false << "<Parameters>\n <Active>yes</Active>\n</Parameters>\n";
}

void TestBaseNode::newNodeSerialises()
{
    QFETCH(bool, withKeys);
    QFETCH(QString, expected);

    // Both branches of the conditional need a common type. The cast gives BaseNode*, to which the
    // PlainNode pointer then converts by itself.
    QScopedPointer<BaseNode> node(withKeys ? static_cast<BaseNode*>(new FixtureNode) : new PlainNode);
    QCOMPARE(node->toXmlString(), expected);

    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<Parameters><Active>no</Active></Parameters>")));
    node->loadFromDom(document.documentElement());
    // Only the start is compared, because a kind with keys writes more elements after Active.
    QVERIFY(node->toXmlString().startsWith(QStringLiteral("<Parameters>\n <Active>no</Active>\n")));
}

void TestBaseNode::domElementGoesIntoTheCallersDocument()
{
    FixtureNode node;
    QDomDocument document;
    QVERIFY(document.setContent(
        QStringLiteral("<OperationsFlow><Operation name=\"Fixture\"/></OperationsFlow>")));
    QDomElement operation = document.documentElement().firstChildElement();
    const QDomElement parameters = node.toDomElement(document);
    QVERIFY(parameters.parentNode().isNull()); // the caller attaches it
    // QDom elements are handles to shared nodes, so appending through this copy changes the
    // document itself.
    operation.appendChild(parameters);
    QCOMPARE(operation.firstChildElement().tagName(), QStringLiteral("Parameters"));
    QCOMPARE(operation.firstChildElement().firstChildElement().text(), QStringLiteral("yes"));
}

void TestBaseNode::clickOnCheckMarkAsksForOneRender()
{
    FixtureNode node;
    node.show();
    QVERIFY(QTest::qWaitForWindowExposed(&node));
    auto* box = node.findChild<QGroupBox*>();
    // The spy is made after the window is up, so only what the key presses cause is counted.
    QSignalSpy changes(&node, &BaseNode::parametersChanged);

    // Space on a checkable group box is the keyboard form of a click on its
    // check mark.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    // The count is exact: a node that answered one press through two signals of the box would give
    // 2 here and ask for two renders.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!node.isActive());

    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(changes.count(), 2);
    QVERIFY(node.isActive());
}

void TestBaseNode::loadingActiveIsSilent()
{
    FixtureNode node;
    QSignalSpy changes(&node, &BaseNode::parametersChanged);
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<Parameters><Active>no</Active></Parameters>")));
    // A new node is active, so this load really flips the state; a signal tied to every change of
    // the check mark would be caught.
    node.loadFromDom(document.documentElement());
    QVERIFY(!node.isActive());
    QCOMPARE(changes.count(), 0);
}

void TestBaseNode::activeNodeAppliesItsOperationAndReportsItsOutput()
{
    FixtureNode node;
    QSignalSpy previews(&node, &BaseNode::previewChanged);

    // The preview runs the operation on a thread of its own (the renderer's
    // tests); process() applies it where it is called.
    QImage image = sample();
    // The image is changed in place, so the expected picture below is built from a fresh sample().
    // The 5 there matches the Amount a new FixtureNode writes in newNodeSerialises_data().
    node.process(image);

    GW_COMPARE_IMAGES(image, Fixture::addRed(sample(), 5), 0);
    QCOMPARE(previews.count(), 1);
    GW_COMPARE_IMAGES(previews.first().first().value<QImage>(), image, 0);
}

void TestBaseNode::inactiveNodeLeavesImageAndReportsDisabledPicture()
{
    FixtureNode node;
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<Parameters><Active>no</Active></Parameters>")));
    node.loadFromDom(document.documentElement());
    QSignalSpy previews(&node, &BaseNode::previewChanged);

    QImage image = sample();
    // The cache key changes as soon as the pixels are replaced or opened for writing, so an equal
    // key shows more than equal pixels would.
    const qint64 key = image.cacheKey();
    node.process(image);

    QCOMPARE(image.cacheKey(), key);
    QCOMPARE(previews.count(), 1);
    const QImage reported = previews.first().first().value<QImage>();
    const QImage disabled(QStringLiteral(":/DisabledNode.png"));
    // Without the picture in the resources both images are null, and there are no pixels left to
    // compare.
    QCOMPARE(reported.isNull(), disabled.isNull());
    if (!disabled.isNull())
        GW_COMPARE_IMAGES(reported, disabled, 0);
}

void TestBaseNode::iconTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("Binarization") << "Binarization"
                                  << ":/Icon_BIN.png";
    QTest::newRow("Blur") << "Blur"
                          << ":/Icon_BLR.png";
    QTest::newRow("Brightness") << "Brightness, Contrast, Saturation"
                                << ":/Icon_BRT.png";
    QTest::newRow("Crop") << "Crop"
                          << ":/Icon_CRP.png";
    QTest::newRow("Frame") << "Frame"
                           << ":/Icon_FRM.png";
    QTest::newRow("Histogram") << "Histogram optimizer"
                               << ":/Icon_HST.png";
    QTest::newRow("Invert") << "Invert"
                            << ":/Icon_INV.png";
    QTest::newRow("Mirror") << "Mirror"
                            << ":/Icon_MRR.png";
    QTest::newRow("RGB-Order") << "RGB-Order"
                               << ":/Icon_RGB.png";
    QTest::newRow("Resize") << "Resize"
                            << ":/Icon_RSZ.png";
    QTest::newRow("Rotate") << "Rotate"
                            << ":/Icon_RTT.png";
    QTest::newRow("Vignetting") << "Vignetting"
                                << ":/Icon_WGN.png";
    QTest::newRow("Grayscale") << "Grayscale"
                               << ":/Icon_GRS.png";
    QTest::newRow("Watermark") << "Watermark"
                               << ":/Icon_WMR.png";
    QTest::newRow("Noise Cleaner takes the watermark icon") << "Noise Cleaner"
                                                            << ":/Icon_WMR.png";
    QTest::newRow("Color Balance") << "Color Balance"
                                   << ":/Icon_CBL.png";
    // A name needs only to contain a row's word, not to equal it.
    QTest::newRow("longer name containing Blur") << "Gaussian Blur (soft)"
                                                 << ":/Icon_BLR.png";
    // Both words match here. Rotate stands first in the name, yet Binarization wins, so the order
    // of the table decides and not the position in the name.
    QTest::newRow("earlier row wins") << "Rotate after Binarization"
                                      << ":/Icon_BIN.png";
    QTest::newRow("Resize before Rotate") << "Rotate and Resize"
                                          << ":/Icon_RSZ.png";
    // A name that matches no row gives the bare resource root, which is a folder and so yields the
    // null icon that iconTable() checks.
    QTest::newRow("case-sensitive") << "blur"
                                    << ":/";
    QTest::newRow("Colorize has no icon") << "Colorize"
                                          << ":/";
    QTest::newRow("empty name") << ""
                                << ":/";
}

void TestBaseNode::iconTable()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(nodeIconPath(name), path);
    if (path == QLatin1String(":/"))
        QVERIFY(nodeIcon(name).isNull());
}

GW_TEST_MAIN(TestBaseNode)
#include "tst_basenode.moc"
