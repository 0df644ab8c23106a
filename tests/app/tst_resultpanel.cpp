/*
 * Checks the panel that shows the rendered result, its small preview box and the full-size dialog
 * behind it. A result enters through Representor::slotSetImage and goes to both; step requests
 * travel back out as next and previous signals. Opening the full-size view turns preview mode off,
 * asks for a render and blocks in a modal dialog, so those tests install a responder before they
 * click. Some tests answer the request themselves, others connect a real NodesOptionsPanel. Photo
 * count, current index and preview mode live in the shared CommonData and are reset before each
 * test.
 */
#include "FixtureNodes.h"
#include "ModalResponder.h"
#include "TestSupport.h"

#include "frame/App.h"
#include "nodes/NodeRegistry.h"
#include "widgets/ImageArea.h"
#include "widgets/ImageViewer.h"
#include "window/CommonData.h"
#include "window/ImagePreview.h"
#include "window/ImageViewDialog.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Sends the event straight to the widget, so the tests do not depend on where the real mouse
// pointer is. sendEvent returns after the handler has run, so the effect can be checked at once.
void hover(QWidget* widget, bool in)
{
    QEvent event(in ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Searches all descendants and returns the first label whose text contains the part, or null. It
// also finds hidden labels, which some tests rely on.
QLabel* labelWithText(QWidget* parent, const QString& part)
{
    const auto labels = parent->findChildren<QLabel*>();
    for (QLabel* label : labels)
        if (label->text().contains(part))
            return label;
    return nullptr;
}

QImage solid(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The index counts from 0 while the info text counts from 1: setPhotos(3, 1) is shown as "2 of 3".
void setPhotos(int count, int current)
{
    CommonData::instance()->setCount(count);
    CommonData::instance()->setCurrentIndex(current);
}

} // namespace

class TestResultPanel : public QObject {
    Q_OBJECT

private slots:
    // Makes the fixture node known to the registry, so that createNode("Hold") works later. If
    // this fails, Qt Test skips the remaining tests.
    void initTestCase() { QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<Fixture::HoldNode>())); }

    // Several tests change these shared values; the reset keeps a test's outcome independent of
    // the ones before it.
    void init()
    {
        setPhotos(0, 0);
        CommonData::instance()->setPreviewMode(true);
    }

    void dialogSizeByDesktop_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QSize>("expected");
        // 0.7 in single precision is 0.699999988: products just under a
        // whole number truncate down.
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(1343, 755);
        // Here truncation alone decides: 1366 x 0.7 = 956.2 and 768 x 0.7 = 537.6 become 956 and
        // 537, whatever the precision of the factor.
        QTest::newRow("1366 x 768") << QSize(1366, 768) << QSize(956, 537);
        QTest::newRow("1024 x 768") << QSize(1024, 768) << QSize(716, 537);
        QTest::newRow("800 x 600 offscreen screen") << QSize(800, 600) << QSize(559, 419);
        QTest::newRow("2560 x 1440") << QSize(2560, 1440) << QSize(1791, 1007);
    }
    void dialogSizeByDesktop()
    {
        QFETCH(QSize, desktop);
        QFETCH(QSize, expected);
        // The desktop size is an argument, so screens of many sizes can be checked on a machine
        // that has only one.
        QCOMPARE(Representor::viewDialogSize(desktop), expected);
    }

    void previewScaledAtPixelRatio_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("box");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("expected");
        // The longer side fills the box: 145 x 300 / 400 = 108.75, truncated to 108.
        QTest::newRow("wide at ratio 1") << QSize(400, 300) << 145 << 1.0 << QSize(145, 108);
        // The box is multiplied by the pixel ratio before fitting: 145 x 2 = 290, and 290 x 300 /
        // 400 = 217.5, truncated to 217.
        QTest::newRow("wide at ratio 2") << QSize(400, 300) << 145 << 2.0 << QSize(290, 217);
        // The box is rounded but the fitted side is truncated: 145 x 1.5 = 217.5 becomes 218, then
        // 218 x 300 / 400 = 163.5 becomes 163.
        QTest::newRow("ratio 1.5 rounds the box") << QSize(300, 400) << 145 << 1.5 << QSize(163, 218);
        QTest::newRow("small result is enlarged") << QSize(20, 10) << 360 << 1.0 << QSize(360, 180);
    }
    void previewScaledAtPixelRatio()
    {
        QFETCH(QSize, image);
        QFETCH(int, box);
        QFETCH(qreal, ratio);
        QFETCH(QSize, expected);
        const QImage scaled = ImagePreview::scaledForBox(
            solid(image.width(), image.height(), Qt::red), QSize(box, box), ratio);
        QCOMPARE(scaled.size(), expected);
        // A null image stays null, so a caller may pass on an empty result without checking it
        // first.
        QVERIFY(ImagePreview::scaledForBox(QImage(), QSize(box, box), ratio).isNull());
    }

    void panelIsBuilt()
    {
        Representor panel(nullptr);
        QLabel* title = labelWithText(&panel, QStringLiteral("<H2><CENTER>Result</CENTER></H2>"));
        QVERIFY(title);
        QPushButton* fullSize = panel.findChild<QPushButton*>(QStringLiteral("PreviewButton"));
        QVERIFY(fullSize);
        QVERIFY(fullSize->isFlat());
        ImagePreview* box = panel.previewBox();
        QCOMPARE(box->objectName(), QStringLiteral("DropArea"));
        QCOMPARE(box->size(), QSize(previewSize(), previewSize()));
        QCOMPARE(box->alignment(), Qt::AlignTop | Qt::AlignHCenter);
        // The panel is never shown here, so isVisible() would be false for every child. isHidden()
        // asks whether the widget itself was hidden.
        QVERIFY(labelWithText(box, QStringLiteral("<H1>INFO</H1>"))->isHidden());
        QVERIFY(box->findChild<QPushButton*>(QStringLiteral("NextImageButton"))->isHidden());
        QVERIFY(box->findChild<QPushButton*>(QStringLiteral("PreviousImageButton"))->isHidden());
        // The dialog has no parent, so it is a window of its own and Qt's parent-child cleanup
        // does not delete it.
        QVERIFY(!panel.fullSizeDialog()->parent());
        QCOMPARE(panel.fullSizeDialog()->imageViewer()->objectName(), QStringLiteral("ImageViewer"));
    }

    void hoverShowsNavigationForSeveralPhotos()
    {
        ImagePreview box;
        // A child can only be visible once its parent is shown, so without this the visibility
        // checks below could not succeed.
        box.show();
        // Set after the box was built, so the text "2 of 3" can only appear if hovering reads the
        // shared values again.
        setPhotos(3, 1);
        hover(&box, true);
        QVERIFY(box.findChild<QPushButton*>(QStringLiteral("NextImageButton"))->isVisible());
        QVERIFY(box.findChild<QPushButton*>(QStringLiteral("PreviousImageButton"))->isVisible());
        QLabel* info = labelWithText(&box, QStringLiteral("<H1>2 of 3</H1>"));
        QVERIFY2(info, "the info is refreshed on hover");
        QVERIFY(info->isVisible());
        hover(&box, false);
        QVERIFY(!box.findChild<QPushButton*>(QStringLiteral("NextImageButton"))->isVisible());
        QVERIFY(!info->isVisible());

        // With a single photo there is nowhere to step to, so hovering must leave both buttons
        // hidden.
        setPhotos(1, 0);
        hover(&box, true);
        QVERIFY(!box.findChild<QPushButton*>(QStringLiteral("NextImageButton"))->isVisible());
        QVERIFY(!box.findChild<QPushButton*>(QStringLiteral("PreviousImageButton"))->isVisible());
    }

    void stepsAreRelayed()
    {
        Representor panel(nullptr);
        QSignalSpy next(&panel, &Representor::next);
        QSignalSpy previous(&panel, &Representor::previous);
        // click() works on a hidden button as long as it is enabled, so no hovering is needed
        // first.
        panel.previewBox()->findChild<QPushButton*>(QStringLiteral("NextImageButton"))->click();
        panel.previewBox()->findChild<QPushButton*>(QStringLiteral("PreviousImageButton"))->click();
        // The viewer's own signals are the second source. One step from the box and one from the
        // viewer make the expected count of 2 in each direction.
        emit panel.fullSizeDialog()->imageViewer()->next();
        emit panel.fullSizeDialog()->imageViewer()->previous();
        QCOMPARE(next.count(), 2);
        QCOMPARE(previous.count(), 2);
    }

    void resultReachesBoxAndDialog()
    {
        Representor panel(nullptr);
        // The position has to be set before the result arrives, because both info texts are
        // expected to show it right after slotSetImage.
        setPhotos(3, 2);
        panel.slotSetImage(solid(64, 32, Qt::green));
        auto* area = panel.fullSizeDialog()->findChild<QMWidgets::ImageArea*>();
        QVERIFY(area);
        QCOMPARE(area->picture().size(), QSize(64, 32));
        QVERIFY(labelWithText(area, QStringLiteral("<H1>3 of 3</H1>")));
        QVERIFY(labelWithText(panel.previewBox(), QStringLiteral("<H1>3 of 3</H1>")));

        // The box paints the result fitted into itself.
        QImage painted(panel.previewBox()->size(), QImage::Format_ARGB32);
        // Filled with another colour first, so green in the centre can only come from what the box
        // paints.
        painted.fill(Qt::black);
        panel.previewBox()->render(&painted);
        QCOMPARE(painted.pixel(painted.width() / 2, painted.height() / 2), QColor(Qt::green).rgb());

        // An empty result empties both, quietly.
        panel.slotSetImage(QImage());
        QVERIFY(area->picture().isNull());
        // Grabbing forces a paint with no picture set, which the box has to get through.
        panel.previewBox()->grab();
    }

    void dialogHidesStepsForOnePhoto_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("stepsShown");
        QTest::newRow("one photo") << 1 << false;
        QTest::newRow("two photos") << 2 << true;
    }
    void dialogHidesStepsForOnePhoto()
    {
        QFETCH(int, count);
        QFETCH(bool, stepsShown);
        ImageViewDialog dialog;
        dialog.show();
        // The count is set before the load and the hover, so both see the number of photos that
        // the row asks for.
        setPhotos(count, 0);
        dialog.slotLoad(solid(10, 10, Qt::blue));
        auto* area = dialog.findChild<QMWidgets::ImageArea*>();
        hover(area, true);
        QCOMPARE(area->findChild<QPushButton*>(QStringLiteral("NextImageButton"))->isVisible(), stepsShown);
        QCOMPARE(
            area->findChild<QPushButton*>(QStringLiteral("PreviousImageButton"))->isVisible(), stepsShown);
    }

    // Right and Left step as Next and Previous do, wherever the focus is
    // in the view; with one photo there is nothing to step to.
    void arrowKeysStepThroughThePhotos_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("nexts");
        QTest::addColumn<int>("previouses");
        QTest::newRow("Right") << 3 << int(Qt::Key_Right) << 1 << 0;
        QTest::newRow("Left") << 3 << int(Qt::Key_Left) << 0 << 1;
        QTest::newRow("Right, one photo") << 1 << int(Qt::Key_Right) << 0 << 0;
        QTest::newRow("Left, one photo") << 1 << int(Qt::Key_Left) << 0 << 0;
    }
    void arrowKeysStepThroughThePhotos()
    {
        // Both counts are checked in each row, so a key that steps the wrong way, or both ways,
        // fails as well.
        QFETCH(int, count);
        QFETCH(int, key);
        QFETCH(int, nexts);
        QFETCH(int, previouses);
        ImageViewDialog dialog;
        dialog.show();
        // Keyboard focus settles only when the window is active, and the focused widget is looked
        // up below.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        setPhotos(count, 0);
        dialog.slotLoad(solid(10, 10, Qt::blue));
        QSignalSpy next(&dialog, &ImageViewDialog::next);
        QSignalSpy previous(&dialog, &ImageViewDialog::previous);
        // The key goes to the widget that has the focus, as a real key press would. If none has
        // it, the dialog itself receives the key.
        QWidget* focused = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
        QTest::keyClick(focused, Qt::Key(key));
        QCOMPARE(next.count(), nexts);
        QCOMPARE(previous.count(), previouses);
        // Stepping must not close the view.
        QVERIFY(dialog.isVisible());
    }

    // The full-size view asks for a render without downscaling, shows it at
    // 70 % of the desktop and turns preview mode back on without another
    // render.
    void fullSizeViewRendersOnceAtFullSize()
    {
        Representor panel(nullptr);
        setPhotos(2, 0);
        QList<bool> previewModeDuringRender;
        // The request is answered inside the signal, so the render counts as finished before the
        // dialog waits for anything. The list records one entry per request, with the preview mode
        // at that moment.
        connect(&panel, &Representor::realSizeRequired, &panel, [&] {
            previewModeDuringRender << CommonData::instance()->isPreviewMode();
            panel.slotSetImage(solid(1600, 1200, Qt::yellow));
        });

        QSize shownSize;
        bool previewModeWhileShown = true;
        QSize shownPicture;
        // Has to be in place before the click, which does not return until the dialog is closed.
        // The sizes are copied out here because they describe the dialog while it is open.
        GwTest::ModalResponder close([&](QWidget* w) {
            QCOMPARE(w, static_cast<QWidget*>(panel.fullSizeDialog()));
            shownSize = w->size();
            previewModeWhileShown = CommonData::instance()->isPreviewMode();
            shownPicture = w->findChild<QMWidgets::ImageArea*>()->picture().size();
            static_cast<QDialog*>(w)->reject();
        });
        panel.findChild<QPushButton*>(QStringLiteral("PreviewButton"))->click();

        QVERIFY(close.answered());
        // One entry with false means one request, made with preview mode already off. A second
        // entry would show that closing the view had started another render.
        QCOMPARE(previewModeDuringRender, QList<bool>({ false }));
        QVERIFY(!previewModeWhileShown);
        QCOMPARE(shownPicture, QSize(1600, 1200));
        QCOMPARE(shownSize, Representor::viewDialogSize(QMWidgets::App::desktopSize()));
        QVERIFY(CommonData::instance()->isPreviewMode());
        QCOMPARE(previewModeDuringRender.size(), 1);
    }

    void systemPreviewClosesDialog()
    {
        Representor panel(nullptr);
        // The signal is sent while the dialog is open and must end it as accepted, unlike the
        // reject() used in the other tests.
        GwTest::ModalResponder handOff(
            [&](QWidget*) { emit panel.fullSizeDialog()->imageViewer()->systemPreviewOpened(); });
        panel.findChild<QPushButton*>(QStringLiteral("PreviewButton"))->click();
        QVERIFY(handOff.answered());
        QCOMPARE(panel.fullSizeDialog()->result(), int(QDialog::Accepted));
        QVERIFY(!panel.fullSizeDialog()->isVisible());
        QVERIFY(CommonData::instance()->isPreviewMode());
    }

    void fullSizeRenderThroughOptionsPanel()
    {
        // The page's wiring: the request renders the kept photo unscaled.
        NodesOptionsPanel options;
        Representor panel(&options);
        // These two connections close the circle: the panel's request starts a render, and the
        // finished picture comes back to the panel.
        connect(&options, &NodesOptionsPanel::imageChanged, &panel, &Representor::slotSetImage);
        connect(&panel, &Representor::realSizeRequired, &options, &NodesOptionsPanel::slotParametersChanged);
        options.setSourceImage(solid(1000, 800, Qt::cyan));

        // The render arrives on its own time: the dialog is answered once
        // it shows the result, the test's waiting never nested inside the
        // dialog's own loading. The poll runs after the responder's action
        // has returned, so its state lives out here: a count, touched here
        // on every poll, where the sanitizer build checks it (a timer's
        // state is read inside Qt, which it does not check).
        QSize shownPicture;
        int polls = 0;
        QTimer poll;
        GwTest::ModalResponder close([&](QWidget* w) {
            auto* area = w->findChild<QMWidgets::ImageArea*>();
            // The area and the dialog pointer are captured by value because they are locals of the
            // responder's action, which has returned by the time the timer fires. The rest lives
            // in the test function and may be captured by reference.
            connect(&poll, &QTimer::timeout, w, [&, area, w] {
                // 500 polls: 5 s on a machine at rest, longer under load.
                ++polls;
                // After 500 polls the dialog is closed anyway, so a render that never arrives
                // fails the size comparison instead of leaving the test stuck.
                if (area->picture().size() != QSize(1000, 800) && polls < 500)
                    return;
                poll.stop();
                shownPicture = area->picture().size();
                static_cast<QDialog*>(w)->reject();
            });
            poll.start(10);
        });
        panel.findChild<QPushButton*>(QStringLiteral("PreviewButton"))->click();
        QVERIFY(close.answered());
        QCOMPARE(shownPicture, QSize(1000, 800));
    }

    void newerPictureLoadedMeanwhileIsKept()
    {
        ImageViewDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The newer picture arrives while the older one lets events run.
        QMetaObject::invokeMethod(
            &dialog, [&dialog] { dialog.slotLoad(solid(30, 20, Qt::blue)); }, Qt::QueuedConnection);
        // This load starts first although the other was queued before it: a queued call waits
        // until events are processed, which happens inside this load. The inner 30 x 20 picture is
        // then complete when the outer load resumes, and must not be overwritten.
        dialog.slotLoad(solid(60, 40, Qt::red));
        QCOMPARE(dialog.findChild<QMWidgets::ImageArea*>()->picture().size(), QSize(30, 20));
    }

    void fullSizeViewWaitsWithIndicatorAndLeavesAtOnce_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("closing the window") << false;
    }
    void fullSizeViewWaitsWithIndicatorAndLeavesAtOnce()
    {
        QFETCH(bool, escape);
        // The gate is shared by both rows, so counts left by the first would make the second pass
        // or fail wrongly.
        Fixture::holdGate().reset();
        NodesOptionsPanel options;
        Representor panel(&options);
        connect(&options, &NodesOptionsPanel::imageChanged, &panel, &Representor::slotSetImage);
        connect(&panel, &Representor::realSizeRequired, &options, &NodesOptionsPanel::slotParametersChanged);
        options.slotFlowChanged({ { 0, options.createNode(QStringLiteral("Hold")) } });
        // Decoded small, so the render reads the whole photo first.
        options.setFullSizeReader(
            []() -> PreviewRenderer::FullSizeReader { return [] { return solid(1000, 800, Qt::cyan); }; });
        QImage reduced = solid(250, 200, Qt::cyan);
        // States that the 250 x 200 image stands for a 1000 x 800 photo, so the full-size view
        // cannot be rendered from it and has to call the reader.
        reduced.setText(QStringLiteral("OrigSize"), QStringLiteral("1000x800"));
        options.setSourceImage(reduced);
        auto* area = panel.fullSizeDialog()->findChild<QMWidgets::ImageArea*>();
        // Waits for the ordinary preview first. The area then holds a picture, which gives the
        // later check for an empty one its meaning.
        QTRY_VERIFY_WITH_TIMEOUT(!area->picture().isNull(), 60000);
        QSignalSpy published(options.renderer(), &PreviewRenderer::fullSizeRendered);

        bool held = false;
        bool waitShown = false;
        GwTest::ModalResponder leave([&](QWidget* w) {
            // Blocks until the worker has entered the held node, so the view is certain to be left
            // in the middle of a render. The time limit turns a render that never starts into a
            // failed check.
            held = Fixture::holdGate().entered.tryAcquire(1, 60000);
            waitShown = panel.fullSizeDialog()->imageViewer()->isLoading();
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->close();
        });
        panel.findChild<QPushButton*>(QStringLiteral("PreviewButton"))->click();

        QVERIFY(leave.answered());
        QVERIFY2(held, "the render did not reach its worker");
        QVERIFY(waitShown);
        QVERIFY(!panel.fullSizeDialog()->isVisible());
        QVERIFY(CommonData::instance()->isPreviewMode());
        // Left while the render is still held: nobody waited for it.
        QCOMPARE(Fixture::holdGate().left.loadRelaxed(), 0);
        // The renderer must count the render as over once the view is left, although its worker is
        // still held at the gate.
        QVERIFY(!options.renderer()->isRenderingFullSize());

        // Nothing of the view is kept once it is closed.
        QVERIFY(area->picture().isNull());
        // The full photo is large, so it has to be dropped on closing and not only when the worker
        // ends.
        QVERIFY(!options.renderer()->holdsFullSizePhoto());

        // Lets the held worker run to its end, which happens after the view has gone. From here on
        // the test is about a late result.
        Fixture::holdGate().open.release();
        QTRY_COMPARE_WITH_TIMEOUT(Fixture::holdGate().left.loadRelaxed(), 1, 60000);
        // Leaves time for a result queued by the worker to be delivered. Without the pause, the
        // zero below could merely mean that it had not arrived yet.
        QTest::qWait(100);
        QCOMPARE(published.count(), 0);
        // Checked a second time because the late result must not bring back the picture or the
        // photo that closing removed.
        QVERIFY(area->picture().isNull());
        QVERIFY(!options.renderer()->holdsFullSizePhoto());
    }
};

GW_TEST_MAIN_APP(TestResultPanel, QMWidgets::App)
#include "tst_resultpanel.moc"
