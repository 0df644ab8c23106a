/*
 * Feeds DropWidget through both of its inputs, dropped URLs and the open button, and checks that
 * each ends in the same dropped signal. Drags are synthetic events sent straight to the widget by
 * drop(), while the button's modal file dialog is answered by a ModalResponder running an action
 * made by pick(). After the signal the widget hides itself, unless that is switched off; after a
 * cancelled dialog it neither emits nor hides. initTestCase creates the folder and files first,
 * and the tests share their paths without changing them.
 */
#include "TestSupport.h"

#include "ModalResponder.h"
#include "widgets/DropWidget.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

using QMWidgets::DropWidget;

namespace {

// The caller owns the result. Drag and drop events only borrow their mime data, so the tests hold
// it in a QScopedPointer that outlives the events.
QMimeData* uriList(const QList<QUrl>& urls)
{
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

// Carries text only, with no uri list, even when the text happens to be a file path.
QMimeData* plainText(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

// Needs at least one recorded signal, since last() on an empty spy is invalid; the tests compare
// spy.count() first for that reason.
QList<QUrl> lastDrop(const QSignalSpy& spy)
{
    return spy.last().at(0).value<QList<QUrl>>();
}

} // namespace

class TestDropWidget : public QObject {
    Q_OBJECT

    QString m_folder;
    // Absolute paths in the order a.jpg, b.png, c.jpg, which the tests address by index.
    QStringList m_files;

    static QPushButton* openButton(DropWidget& drop) { return drop.findChild<QPushButton*>(); }

    // Sends the enter event before the drop, as in a real drag, but delivers the drop whether or
    // not the enter was accepted. The events bypass the window system and its hit testing, so the
    // fixed position need not lie inside the widget.
    static void drop(DropWidget& widget, QMimeData* mime, Qt::DropAction action = Qt::CopyAction)
    {
        const QPoint pos(200, 200);
        QDragEnterEvent enter(pos, action, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &enter);
        QDropEvent dropEvent(QPointF(pos), action, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &dropEvent);
    }

    // Answers the file dialog that the open button runs: picks the given
    // entries (or cancels with an empty list).
    static GwTest::ModalResponder::Action pick(const QStringList& paths, bool folder = false)
    {
        // Captures by value, because the action runs later, inside the dialog's own event loop,
        // when the arguments given to pick() are gone.
        return [paths, folder](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // Inside the lambda a failed QVERIFY marks the test as failed but returns only from
            // the lambda, not from the test function.
            QVERIFY(dialog);
            if (paths.isEmpty()) {
                dialog->reject();
                return;
            }
            if (folder) {
                // No name is entered for a folder: accepting the dialog takes the directory it is
                // showing.
                dialog->setDirectory(paths.first());
            } else {
                // Typed into the name field: selectFile leaves the field alone
                // while it has the focus, which it may or may not have by now.
                QStringList quoted;
                for (const QString& p : paths)
                    quoted << QLatin1Char('"') + QFileInfo(p).fileName() + QLatin1Char('"');
                // The field receives bare file names, which the dialog resolves against its
                // current directory, so all the paths must lie in the folder of the first.
                dialog->setDirectory(QFileInfo(paths.first()).absolutePath());
                // This object name belongs to Qt's own file dialog. A native platform dialog has
                // no such child, and the check below would fail.
                auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(nameField);
                nameField->setText(
                    paths.size() == 1 ? QFileInfo(paths.first()).fileName() : quoted.join(QLatin1Char(' ')));
            }
            // QFileDialog declares accept() protected while it is public in QDialog, so the cast
            // makes the call possible. It is virtual, so QFileDialog's version still runs and
            // validates the names.
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible()) { // the selection was refused: do not hang the test
                dialog->reject();
                QFAIL("the file dialog refused the selection");
            }
        };
    }

private slots:
    void initTestCase()
    {
        m_folder = GwTest::sandboxHome() + QStringLiteral("/photos");
        QVERIFY(QDir().mkpath(m_folder));
        for (const char* name : { "a.jpg", "b.png", "c.jpg" }) {
            // Closed by its destructor at the end of each pass, so the byte is on disk before a
            // test uses the file.
            QFile file(m_folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            m_files << file.fileName();
        }
    }

    void builtAsTheFirstWindow()
    {
        DropWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("DropArea"));
        QVERIFY(widget.acceptDrops());
        QCOMPARE(widget.alignment(), Qt::AlignHCenter | Qt::AlignTop);
        QCOMPARE(widget.text(), QStringLiteral("<H1>Drop the photos here</H1>"));
        QPushButton* button = openButton(widget);
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Click to open the photos"));
        QCOMPARE(button->objectName(), QStringLiteral("PushButton"));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->minimumHeight(), 32);
        QCOMPARE(button->maximumHeight(), 32);
        QVERIFY(qobject_cast<QHBoxLayout*>(widget.layout()));
    }

    // The drop-area picture comes from the resources and is drawn over the heading.
    void picturePaintedFromResources()
    {
        // Checked separately, so that a missing resource is not mistaken for a painting error
        // further down.
        QVERIFY(!QPixmap(QStringLiteral(":/droparea.png")).isNull());
        DropWidget widget;
        widget.resize(400, 400);
        QImage image(widget.size(), QImage::Format_ARGB32);
        // A transparent start has blue 0, so if nothing is painted at the sampled pixel, the blue
        // > 190 check fails.
        image.fill(Qt::transparent);
        widget.render(&image);
        // The picture's arrow (0, 160, 224) sits in the middle of a 400 x 400 area.
        const QRgb p = image.pixel(200, 150);
        // The tolerances leave room for scaling and blending: red below 30, green from 131 to 189,
        // blue above 190.
        QVERIFY2(
            qRed(p) < 30 && qAbs(qGreen(p) - 160) < 30 && qBlue(p) > 190, qPrintable(QString::number(p, 16)));
    }

    void buttonRunsAlongTheBottom_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("400 x 400 as at start-up") << QSize(400, 400);
        QTest::newRow("wide") << QSize(640, 300);
        QTest::newRow("narrow and tall") << QSize(250, 500);
    }
    void buttonRunsAlongTheBottom()
    {
        QFETCH(QSize, size);
        DropWidget widget;
        widget.resize(size);
        widget.show();
        // The layout has placed the button only once the window is really shown, so its geometry
        // is not read earlier.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // A window narrower than the button's text is widened by the layout.
        const QSize actual = widget.size();
        // Only the width may grow; the height has to stay as requested. The expected rectangle is
        // therefore worked out from the actual size.
        QVERIFY(actual.width() >= size.width() && actual.height() == size.height());
        const QMargins m = widget.layout()->contentsMargins();
        // The button spans the width between the margins and ends at the bottom one. With margins
        // of 10 in a 400 x 400 widget, for example, it would be 380 wide with its top at 400 - 10
        // - 32 = 358.
        const QRect expected(
            m.left(), actual.height() - m.bottom() - 32, actual.width() - m.left() - m.right(), 32);
        QCOMPARE(openButton(widget)->geometry(), expected);
    }

    void dragEnterAcceptsOnlyUriLists_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("files from the file manager") << "files" << int(Qt::CopyAction) << true;
        QTest::newRow("files moved") << "files" << int(Qt::MoveAction) << true;
        QTest::newRow("a web link") << "web" << int(Qt::LinkAction) << true;
        // Accepted because the format is present; the number of URLs in it does not matter for the
        // enter event.
        QTest::newRow("an empty uri list") << "empty" << int(Qt::CopyAction) << true;
        // The text is the path of an existing file, so this row shows that content resembling a
        // file does not count without the uri list format.
        QTest::newRow("plain text") << "text" << int(Qt::CopyAction) << false;
        QTest::newRow("an image without uri list") << "image" << int(Qt::CopyAction) << false;
    }
    void dragEnterAcceptsOnlyUriLists()
    {
        QFETCH(QString, kind);
        QFETCH(int, action);
        QFETCH(bool, accepted);
        QScopedPointer<QMimeData> mime;
        if (kind == QLatin1String("files"))
            mime.reset(uriList({ QUrl::fromLocalFile(m_files.at(0)) }));
        else if (kind == QLatin1String("web"))
            mime.reset(uriList({ QUrl(QStringLiteral("https://www.tarnvel.example/p.jpg")) }));
        else if (kind == QLatin1String("empty"))
            mime.reset(uriList({}));
        else if (kind == QLatin1String("text"))
            mime.reset(plainText(m_files.at(0)));
        else {
            mime.reset(new QMimeData);
            mime->setImageData(QImage(4, 4, QImage::Format_RGB32));
        }
        if (kind == QLatin1String("empty")) // setUrls({}) leaves the format out
            mime->setData(QStringLiteral("text/uri-list"), QByteArray());

        DropWidget widget;
        QDragEnterEvent enter(
            QPoint(10, 10), Qt::DropActions(action), mime.data(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        if (accepted)
            QCOMPARE(int(enter.dropAction()), action);
    }

    void dropEmitsUrlsInOrderAndHides()
    {
        DropWidget widget;
        widget.show();
        QSignalSpy spy(&widget, &DropWidget::dropped);
        // Deliberately neither in order of creation nor of name (c, a, b), so a widget that sorted
        // the URLs would be caught.
        const QList<QUrl> urls { QUrl::fromLocalFile(m_files.at(2)), QUrl::fromLocalFile(m_files.at(0)),
            QUrl::fromLocalFile(m_files.at(1)) };
        QScopedPointer<QMimeData> mime(uriList(urls));
        drop(widget, mime.data());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(lastDrop(spy), urls);
        QVERIFY(widget.isHidden());
    }

    void emptyDropStillEmits()
    {
        DropWidget widget;
        widget.show();
        QSignalSpy spy(&widget, &DropWidget::dropped);
        QScopedPointer<QMimeData> mime(new QMimeData);
        mime->setData(QStringLiteral("text/uri-list"), QByteArray());
        drop(widget, mime.data());
        QCOMPARE(spy.count(), 1);
        // The signal is sent with an empty list, so receivers of dropped() have to cope with
        // having no URLs.
        QVERIFY(lastDrop(spy).isEmpty());
        QVERIFY(widget.isHidden());
    }

    void staysWhenHideOnDropIsOff()
    {
        DropWidget widget;
        widget.setHideOnDrop(false);
        widget.show();
        QSignalSpy spy(&widget, &DropWidget::dropped);
        QScopedPointer<QMimeData> first(uriList({ QUrl::fromLocalFile(m_files.at(0)) }));
        QScopedPointer<QMimeData> second(uriList({ QUrl::fromLocalFile(m_files.at(1)) }));
        drop(widget, first.data());
        drop(widget, second.data());
        QCOMPARE(spy.count(), 2);
        // The second signal carries only the second file, so URLs do not pile up from one drop to
        // the next.
        QCOMPARE(lastDrop(spy), QList<QUrl> { QUrl::fromLocalFile(m_files.at(1)) });
        QVERIFY(widget.isVisible());
    }

    void openButtonPicksFiles()
    {
        DropWidget widget;
        widget.resize(400, 400);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QSignalSpy spy(&widget, &DropWidget::dropped);
        // Has to exist before the click, because mouseClick() does not return until the modal
        // dialog has been answered. Leaving out b.png shows that just the selected files are
        // reported, not the whole folder.
        GwTest::ModalResponder responder(pick({ m_files.at(0), m_files.at(2) }));
        QTest::mouseClick(openButton(widget), Qt::LeftButton);
        QVERIFY(responder.answered());
        QCOMPARE(responder.seenTitle(), QStringLiteral("Open files"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(lastDrop(spy),
            (QList<QUrl> { QUrl::fromLocalFile(m_files.at(0)), QUrl::fromLocalFile(m_files.at(2)) }));
        QVERIFY(widget.isHidden());
    }

    void openButtonPicksAFolderInFolderMode()
    {
        DropWidget widget;
        // Mode 0 makes the button ask for a folder. openButtonPicksFiles sets no mode and gets the
        // file dialog, so files are the default.
        widget.setOpenMode(0);
        widget.resize(400, 400);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QSignalSpy spy(&widget, &DropWidget::dropped);
        GwTest::ModalResponder responder(pick({ m_folder }, true));
        QTest::mouseClick(openButton(widget), Qt::LeftButton);
        QVERIFY(responder.answered());
        QCOMPARE(responder.seenTitle(), QStringLiteral("Open folder"));
        QCOMPARE(spy.count(), 1);
        // The folder arrives as one URL of its own; it is not expanded into the three files it
        // contains.
        QCOMPARE(lastDrop(spy), QList<QUrl> { QUrl::fromLocalFile(m_folder) });
        QVERIFY(widget.isHidden());
    }

    void cancelledDialogEmitsNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("files") << 1;
        QTest::newRow("folder") << 0;
    }
    void cancelledDialogEmitsNothing()
    {
        QFETCH(int, mode);
        DropWidget widget;
        widget.setOpenMode(mode);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QSignalSpy spy(&widget, &DropWidget::dropped);
        // An empty list makes pick() reject the dialog, in the same way for both modes.
        GwTest::ModalResponder responder(pick({}));
        QTest::mouseClick(openButton(widget), Qt::LeftButton);
        QVERIFY(responder.answered());
        QCOMPARE(spy.count(), 0);
        QVERIFY(widget.isVisible());
    }

    void settersReachTheirWidgets()
    {
        DropWidget widget;
        widget.show();
        widget.setButtonText(QStringLiteral("Pick"));
        // Separate texts: setButtonText() changes the child button, while setText() changes the
        // heading of the widget itself.
        QCOMPARE(openButton(widget)->text(), QStringLiteral("Pick"));
        widget.setText(QStringLiteral("Heading"));
        QCOMPARE(widget.text(), QStringLiteral("Heading"));
        widget.hideButton();
        // The widget is on screen, so a hidden button here is the result of hideButton() and not
        // of a parent that was never shown.
        QVERIFY(openButton(widget)->isHidden());
    }
};

GW_TEST_MAIN(TestDropWidget)
#include "tst_dropwidget.moc"
