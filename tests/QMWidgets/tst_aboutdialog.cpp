/*
 * Checks the About dialog from the outside, by finding its widgets by object name or caption and
 * clicking them as a user would. The dialog moves between a first page with logo and info strip, a
 * legal page with credits, and a licence or notices text opened from a link there; one button
 * changes its caption and leads back. A sandboxed application object supplies the resources
 * folder, and init() resets the licence file and the link setting before each test. Legibility is
 * judged from grabbed pictures, in which painted words are located and their contrast measured.
 */
#include "TestSupport.h"

#include "ImageCompare.h"
#include "ModalResponder.h"
#include "UrlRecorder.h"
#include "dialogs/AboutDialog.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "frame/ServiceConfig.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using QMWidgets::AboutDialog;

namespace {

// The application object with its resources folder in the sandbox, so each
// test decides whether a licence file is there.
class AboutTestApp : public QMWidgets::App {
public:
    AboutTestApp(int& argc, char** argv)
        : App(argc, argv)
    {
        // Set after the base constructor has run, so this path replaces whatever folder the base
        // class chose.
        m_resourcesPath = GwTest::sandboxHome() + QStringLiteral("/Resources/");
        // The folder has to exist before a test writes into it, since opening a QFile does not
        // create missing directories.
        QDir().mkpath(m_resourcesPath);
        setApplicationVersion(QStringLiteral("1.9"));
    }
};

QString licencePath()
{
    // Must name the same folder as m_resourcesPath in AboutTestApp, or the dialog would look
    // elsewhere for the file.
    return GwTest::sandboxHome() + QStringLiteral("/Resources/LICENSE.LGPL");
}

void writeLicence(const QByteArray& content)
{
    // WriteOnly replaces earlier content, and the file is flushed and closed when it goes out of
    // scope here, so a dialog can read it at once. A failed QVERIFY leaves only this helper; the
    // calling test records the failure but runs on.
    QFile file(licencePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A word as painted: its box in the picture and the highest contrast any of
// its pixels reaches against the background. The middle of a stroke carries
// the text's full colour, its edges are blended, so the highest contrast is
// that of the text's colour.
struct PaintedWord {
    QRect box;
    double contrast;
};

// The words painted on a plain background (the picture's most frequent
// colour): lines are runs of rows holding anything but the background,
// words runs of columns within a line apart by a few background columns.
QVector<PaintedWord> paintedWords(const QImage& picture)
{
    // RGB32 stores one QRgb per pixel with a constant alpha. That makes the scan line casts valid
    // and lets colours be compared as plain integers.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++counts[row[x]];
    }
    QRgb background = 0;
    int most = 0;
    // Picks the colour with the highest count. This relies on the background covering more pixels
    // than any single text colour.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    const auto ink = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x] != background;
    };
    const auto rowHasInk = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (ink(x, y))
                return true;
        return false;
    };

    // Fewer than four blank columns are taken as the space between letters. With ink in columns 10
    // to 12 and again at 16, the three blanks are bridged and the word goes on; if 13 to 16 are
    // blank, the word ends at 12.
    const int wordGap = 4;
    QVector<PaintedWord> words;
    // The loop has no step of its own: each pass moves top either one blank row down or past the
    // line just read.
    for (int top = 0; top < image.height();) {
        if (!rowHasInk(top)) {
            ++top;
            continue;
        }
        int bottom = top;
        while (bottom + 1 < image.height() && rowHasInk(bottom + 1))
            ++bottom;
        // Looks only at the rows of the current line, so ink in the lines above or below cannot
        // join two words.
        const auto columnHasInk = [&](int x) {
            for (int y = top; y <= bottom; ++y)
                if (ink(x, y))
                    return true;
            return false;
        };
        for (int left = 0; left < image.width();) {
            if (!columnHasInk(left)) {
                ++left;
                continue;
            }
            int right = left;
            int blank = 0;
            for (int x = left + 1; x < image.width() && blank < wordGap; ++x) {
                if (columnHasInk(x)) {
                    // The right edge moves only on ink, so blanks counted after the last letter
                    // never become part of the box.
                    right = x;
                    blank = 0;
                } else {
                    ++blank;
                }
            }
            // QRect built from two points includes both corners, so ink in columns 10 to 12 is 3
            // wide. The height is that of the whole line, not of the single word. 1.0 is the ratio
            // of a colour to itself, the lowest there is.
            PaintedWord word { QRect(QPoint(left, top), QPoint(right, bottom)), 1.0 };
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    word.contrast = qMax(word.contrast,
                        GwTest::contrastRatio(
                            QColor(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]),
                            QColor(background)));
            words << word;
            // Continues right after the word; the blanks that ended it are skipped at the top of
            // the loop.
            left = right + 1;
        }
        top = bottom + 1;
    }
    return words;
}

// Every word of the picture reaches the contrast that small text needs; the
// message names those that do not.
QString wordsBelowContrast(const QImage& picture, double needed)
{
    const QVector<PaintedWord> words = paintedWords(picture);
    // A picture without text must not pass as readable, so it gets a message of its own. An empty
    // result therefore means that words were found and each one reached the contrast.
    if (words.isEmpty())
        return QStringLiteral("no text painted");
    QString faint;
    for (const PaintedWord& word : words)
        if (word.contrast < needed)
            faint += QStringLiteral("word at %1,%2 (%3x%4): %5:1; ")
                         .arg(word.box.x())
                         .arg(word.box.y())
                         .arg(word.box.width())
                         .arg(word.box.height())
                         .arg(word.contrast, 0, 'f', 2);
    return faint;
}

} // namespace

class TestAboutDialog : public QObject {
    Q_OBJECT

    static QLabel* logo(AboutDialog& d) { return d.findChild<QLabel*>(QStringLiteral("LogoLabel")); }
    static QLabel* info(AboutDialog& d) { return d.findChild<QLabel*>(QStringLiteral("AboutInfoLabel")); }
    static QTextBrowser* legal(AboutDialog& d)
    {
        return d.findChild<QTextBrowser*>(QStringLiteral("AboutLegalInfo"));
    }
    static QPushButton* buttonWithText(AboutDialog& d, const QString& text)
    {
        // Captions are compared with their & shortcut marks, as text() returns them.
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QPushButton* legalButton(AboutDialog& d)
    {
        // The button is called "&Back" on every page but the first. Trying both captions lets a
        // test press it without knowing which page is open; the result is null if neither exists.
        QPushButton* b = buttonWithText(d, QStringLiteral("&Legal Notices"));
        return b ? b : buttonWithText(d, QStringLiteral("&Back"));
    }

    static void showDialog(AboutDialog& dialog)
    {
        dialog.show();
        // Clicks and grabs need a window that is laid out and on screen, and show() returns before
        // that is certain.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }

    // Clicks the link whose text is `anchorText` on the legal page, as the user would.
    static void clickLink(QTextBrowser* browser, const QString& anchorText)
    {
        QTextCursor found = browser->document()->find(anchorText);
        QVERIFY2(!found.isNull(), qPrintable(anchorText));
        QTextCursor inside(browser->document());
        // One character into the text, so the position lies within the link and not on its border
        // with the text before it.
        inside.setPosition(found.selectionStart() + 1);
        browser->ensureCursorVisible();
        // cursorRect is in viewport coordinates, the same that mouseClick takes. Its centre lies
        // between the first and second letter, and two pixels to the right puts the click on the
        // second one.
        const QPoint at = browser->cursorRect(inside).center() + QPoint(2, 0);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        QFile::remove(licencePath());
        // The application object outlives the single tests, so a setting changed by one of them
        // has to be undone here. The cast works because the program runs with an App subclass.
        qobject_cast<QMWidgets::App*>(qApp)->setNoExternalLinks(false);
    }

    void builtAsTheFirstPage()
    {
        AboutDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("AboutDialog"));
        QCOMPARE(dialog.windowTitle(), QCoreApplication::applicationName() + QStringLiteral(" Info"));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));

        QCOMPARE(logo(dialog)->size(), QSize(290, 290));
        QCOMPARE(logo(dialog)->frameStyle(), int(QFrame::WinPanel | QFrame::Sunken));
        QCOMPARE(logo(dialog)->lineWidth(), 5);
        QCOMPARE(info(dialog)->height(), 87);
        // The dialog opens the web line's link, and says so where nothing can.
        QVERIFY(info(dialog)->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
        // The dialog has not been shown yet, so isVisible() would be false for every widget.
        // isHidden() tells whether this one was hidden explicitly.
        QVERIFY(legal(dialog)->isHidden());
        QVERIFY(legal(dialog)->isReadOnly());
        // With both settings off the browser does not follow a link itself but only reports the
        // click, which leaves the dialog to choose between a text page and the web browser.
        QVERIFY(!legal(dialog)->openLinks());
        QVERIFY(!legal(dialog)->openExternalLinks());

        QPushButton* ok = buttonWithText(dialog, QStringLiteral("&Ok"));
        QVERIFY(ok);
        QCOMPARE(ok->objectName(), QStringLiteral("PushButton"));
        QCOMPARE(legalButton(dialog)->objectName(), QStringLiteral("PushButton"));
        showDialog(dialog);
        // Focus arrives with window activation, which can come after the window is exposed, hence
        // the retry.
        QTRY_VERIFY(ok->hasFocus());
    }

    void infoLineNamesVersionAndBuild()
    {
        AboutDialog dialog;
        const QString text = info(dialog)->text();
        const QString build = QMWidgets::App::buildDate().toString(QStringLiteral("dd.MM.yyyy"));
        QVERIFY2(text.startsWith(QStringLiteral("<BODY BGCOLOR=#000000><FONT COLOR=#00A0E0 SIZE=2><CENTER>")
                     + QCoreApplication::applicationName() + QStringLiteral(" v1.9 Build: ") + build),
            qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Copyright (C) %1 ").arg(QMWidgets::App::buildDate().year())));
        QVERIFY(text.endsWith(QStringLiteral("<IMG SRC=\":/pix/tarnvellogo.png\"></CENTER>")));
        // The label's HTML names the picture only by path. Loading it here shows that the resource
        // is really built in.
        QVERIFY(!QPixmap(QStringLiteral(":/pix/tarnvellogo.png")).isNull());
    }

    // The strip has a fixed height: its three lines and the maker's logo
    // must all fit in it, or the logo shows cut at the bottom.
    void infoStripShowsAllOfItsContent()
    {
        AboutDialog dialog;
        showDialog(dialog);
        QLabel* strip = info(dialog);
        // A label cuts off what does not fit without reporting it. The same HTML is therefore laid
        // out in a separate document with the strip's font and width, which yields the height it
        // needs.
        QTextDocument document;
        document.setDefaultFont(strip->font());
        document.setHtml(strip->text());
        document.setTextWidth(strip->contentsRect().width());
        QVERIFY2(document.size().height() <= strip->contentsRect().height(),
            qPrintable(
                QStringLiteral("%1 > %2").arg(document.size().height()).arg(strip->contentsRect().height())));
    }

    void webLineIsALinkUnlessLinksAreOff_data()
    {
        QTest::addColumn<bool>("noExternalLinks");
        QTest::newRow("links allowed") << false;
        QTest::newRow("no external links") << true;
    }
    void webLineIsALinkUnlessLinksAreOff()
    {
        QFETCH(bool, noExternalLinks);
        // Set before the dialog is built, because the text is read right after construction.
        qobject_cast<QMWidgets::App*>(qApp)->setNoExternalLinks(noExternalLinks);
        AboutDialog dialog;
        const QString text = info(dialog)->text();
        const QString host = QUrl(QMWidgets::ServiceConfig::makerSite()).host();
        QVERIFY(!host.isEmpty());
        if (noExternalLinks) {
            QVERIFY(!text.contains(QStringLiteral("<A "), Qt::CaseInsensitive));
            // With links off the bare host must still stand on its line, so the address can be
            // read and typed by hand.
            QVERIFY(text.contains(host + QStringLiteral("<BR>")));
        } else {
            QVERIFY2(
                text.contains(
                    QStringLiteral("<A STYLE=\"color:#00A0E0\" HREF=\"https://%1\">%1</A><BR>").arg(host)),
                qPrintable(text));
        }
    }

    // No browser takes the web line's address: the user is told it.
    void webLineSaysTheAddressWhenNothingOpens()
    {
        QList<QUrl> tried;
        // Stands in for the system call that opens a browser: it notes the address and reports
        // failure, which leads the dialog to its message.
        Os::setOpenUrlCall([&tried](const QUrl& url) {
            tried << url;
            return false;
        });
        AboutDialog dialog;
        // Has to be in place before the signal is emitted, since a modal message box would hold
        // the test inside the emit until somebody answers it.
        GwTest::ModalResponder responder(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
        const QString site = QMWidgets::ServiceConfig::makerSite();
        emit info(dialog)->linkActivated(site);
        // Taken back before the first check. A failed check returns at once and would leave a call
        // set that refers to the destroyed list.
        Os::setOpenUrlCall(Os::OpenUrlCall());
        QCOMPARE(tried, QList<QUrl> { QUrl(site) });
        QVERIFY(responder.answered());
        QVERIFY2(responder.seenText().contains("No web browser could be opened"),
            qPrintable(responder.seenText()));
        // The message is rich text, so the address appears in it in escaped form.
        QVERIFY2(responder.seenText().contains(site.toHtmlEscaped()), qPrintable(responder.seenText()));
    }

    void everyTextIsReadable_data()
    {
        QTest::addColumn<bool>("programStyle");
        QTest::newRow("without a style sheet") << false;
        QTest::newRow("under the program's style sheet") << true;
    }
    void everyTextIsReadable()
    {
        QFETCH(bool, programStyle);
        QString sheet;
        if (programStyle) {
            QFile file(QStringLiteral(":/Glintwave.qss"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            sheet = QString::fromUtf8(file.readAll());
        }
        // Set on the application before the dialog exists, so the dialog is styled from the start.
        // The guard below clears it on each way out, including a failed check.
        qApp->setStyleSheet(sheet);
        const auto restore = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        // init() removed the file, and without one the (more) link further down would leave the
        // credits in place.
        writeLicence("GNU LESSER GENERAL PUBLIC LICENSE\nVersion 3, 29 June 2007\n");

        const double needed = 4.5;
        AboutDialog dialog;
        showDialog(dialog);
        // The strip: its three lines of text, the link among them. The
        // maker's logo under them is a picture, and the line above would
        // run into it: it is left out while the strip is painted.
        QLabel* strip = info(dialog);
        const QString stripText = strip->text();
        // Only the picture's tag goes; the pattern stops at the first closing bracket, so the
        // three text lines keep their markup.
        strip->setText(QString(stripText).remove(QRegularExpression(QStringLiteral("<IMG[^>]*>"))));
        const QImage stripPicture = strip->grab().toImage();
        strip->setText(stripText);
        const QString faintStrip = wordsBelowContrast(stripPicture, needed);
        QVERIFY2(faintStrip.isEmpty(), qPrintable(faintStrip));
        // Large enough to read: its first word, the program's name, is
        // painted at least as tall as in the dialog's font at three quarters
        // of its size, the smallest print a dialog uses. The strip's height
        // is fixed, so it cannot hold its lines at the full size.
        const QVector<PaintedWord> words = paintedWords(stripPicture);
        QVERIFY(!words.isEmpty());
        QFont smallPrint = dialog.font();
        // QFontInfo gives the pixel size actually used, while QFont::pixelSize() is -1 for a font
        // set in points. The division is in whole numbers: 16 pixels give 12, and 13 give 9.
        smallPrint.setPixelSize(QFontInfo(dialog.font()).pixelSize() * 3 / 4);
        // The tight rectangle covers only the inked part of the letters and so compares with a box
        // measured from pixels; the font's line height would be too large.
        const int expected
            = QFontMetrics(smallPrint).tightBoundingRect(QCoreApplication::applicationName()).height();
        QVERIFY2(words.first().box.height() >= expected,
            qPrintable(QStringLiteral("%1 < %2").arg(words.first().box.height()).arg(expected)));

        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QTextBrowser* page = legal(dialog);
        // Grabbing the viewport leaves out the frame and scroll bars, whose pixels would otherwise
        // be read as words.
        const QString faintCredits = wordsBelowContrast(page->viewport()->grab().toImage(), needed);
        QVERIFY2(faintCredits.isEmpty(), qPrintable(faintCredits));

        clickLink(page, QStringLiteral("(more)"));
        // Makes sure the licence really replaced the credits before its picture is judged.
        QVERIFY(page->toPlainText().startsWith(QStringLiteral("GNU LESSER")));
        const QString faintLicence = wordsBelowContrast(page->viewport()->grab().toImage(), needed);
        QVERIFY2(faintLicence.isEmpty(), qPrintable(faintLicence));
    }

    void legalPageTogglesAndKeepsTheSize()
    {
        AboutDialog dialog;
        showDialog(dialog);
        const QSize firstPage = dialog.size();
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QCOMPARE(legalButton(dialog)->text(), QStringLiteral("&Back"));
        QVERIFY(legal(dialog)->isVisible());
        QVERIFY(!logo(dialog)->isVisible());
        QVERIFY(!info(dialog)->isVisible());
        QVERIFY(legal(dialog)->toPlainText().contains(QStringLiteral("This Application Uses:")));
        QCOMPARE(dialog.size(), firstPage);
        // Minimum and maximum equal to the first page's size mean that the dialog stays fixed
        // while the pages change.
        QCOMPARE(dialog.minimumSize(), firstPage);
        QCOMPARE(dialog.maximumSize(), firstPage);

        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QCOMPARE(legalButton(dialog)->text(), QStringLiteral("&Legal Notices"));
        QVERIFY(!legal(dialog)->isVisible());
        QVERIFY(logo(dialog)->isVisible());
        QVERIFY(info(dialog)->isVisible());
        QCOMPARE(dialog.size(), firstPage);
    }

    // Shown as the text it is: line breaks and addresses in angle brackets stay.
    void moreLinkShowsTheLicenceAsPlainText()
    {
        // The explicit length carries the array past its zero byte; without it the constructor
        // would stop there. The text takes 34 + 36 + 16 = 86 bytes, then come the zero and 18 more
        // bytes that must not be shown.
        writeLicence(QByteArray("GNU LESSER GENERAL PUBLIC LICENSE\nsee <https://www.gnu.org/licenses/>\n"
                                "second paragraph\0bytes after the end",
            105));
        AboutDialog dialog;
        showDialog(dialog);
        const QSize firstPage = dialog.size();
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        clickLink(legal(dialog), QStringLiteral("(more)"));
        const QString shown = legal(dialog)->toPlainText();
        // The shown text ends before the zero byte, and the address in angle brackets survives,
        // which it would not if the file were read as HTML.
        QCOMPARE(shown,
            QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE\nsee <https://www.gnu.org/licenses/>\n"
                           "second paragraph"));

        // Back: the legal page it was opened from, at the page's size; Back
        // again: the first page.
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QVERIFY(legal(dialog)->isVisible());
        QVERIFY(!logo(dialog)->isVisible());
        QVERIFY(legal(dialog)->toPlainText().contains(QStringLiteral("This Application Uses:")));
        QCOMPARE(legalButton(dialog)->text(), QStringLiteral("&Back"));
        QCOMPARE(dialog.size(), firstPage);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QVERIFY(logo(dialog)->isVisible());
        QVERIFY(!legal(dialog)->isVisible());
    }

    void shippedLicenceIsReadable()
    {
        // Reads the copy that lies beside the test program, not the sandbox one, and then puts its
        // bytes into the sandbox for the dialog to show.
        QFile shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/LICENSE.LGPL"));
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
        const QByteArray text = shipped.readAll();
        // contains() is case-sensitive, so this running-text form of the name is a different check
        // from the capital heading below.
        QVERIFY(text.contains("GNU Lesser General Public License"));
        // The whole licence, not a notice that points to it: its heading and
        // every one of its sections.
        for (const char* part :
            { "GNU LESSER GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007", "0. Additional Definitions.",
                "1. Exception to Section 3 of the GNU GPL.", "2. Conveying Modified Versions.",
                "3. Object Code Incorporating Material from Library Header Files.", "4. Combined Works.",
                "5. Combined Libraries.", "6. Revised Versions of the GNU Lesser General Public License." })
            QVERIFY2(text.contains(part), part);
        writeLicence(text);
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        clickLink(legal(dialog), QStringLiteral("(more)"));
        // Comparing the complete text shows that nothing is cut, reflowed or taken as markup on
        // the way to the page.
        QCOMPARE(legal(dialog)->toPlainText(), QString::fromUtf8(text));
    }

    // The licence is read as the plain text it is, in the page's own
    // colour, and its lines as its authors broke them: the page widens as
    // far as the screen lets it, and turns back to its size afterwards.
    void licenceIsPlainTextAtItsOwnWidth_data()
    {
        QTest::addColumn<bool>("shipped");
        QTest::newRow("shipped licence") << true;
        QTest::newRow("a line wider than the screen") << false;
    }
    void licenceIsPlainTextAtItsOwnWidth()
    {
        QFETCH(bool, shipped);
        QByteArray text;
        if (shipped) {
            QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/LICENSE.LGPL"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            text = file.readAll();
        } else {
            // The middle line has 400 times 5, or 2000 characters, between two short ones, so
            // exactly one line should be too wide for the screen.
            text = "LICENCE\n" + QByteArray("word ").repeated(400) + "\nend\n";
        }
        writeLicence(text);
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        // Taken on the legal page before the licence opens, as the size the dialog must return to.
        const QSize pages = dialog.size();
        QTextBrowser* page = legal(dialog);
        clickLink(page, QStringLiteral("(more)"));
        QCOMPARE(page->toPlainText(), QString::fromUtf8(text));

        // The licence is opened by clicking a link, whose format could carry over to the new text.
        // An anchor or underline in any fragment would show that; NoBrush means no colour is set
        // on the text, so the page's own applies.
        for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY2(!format.isAnchor() && !format.fontUnderline(), qPrintable(it.fragment().text()));
                QCOMPARE(format.foreground().style(), Qt::NoBrush);
            }
        }

        const QRect screen = dialog.screen()->availableGeometry();
        // frameGeometry includes the title bar and borders, so the whole window has to fit, not
        // just its contents.
        QVERIFY2(screen.contains(dialog.frameGeometry()),
            qPrintable(QStringLiteral("%1 wide at %2").arg(dialog.frameGeometry().width()).arg(dialog.x())));
        // Only the width may grow for the licence.
        QCOMPARE(dialog.height(), pages.height());
        // The value is not needed. Asking for it makes Qt finish the layout, which is otherwise
        // done lazily, so the line counts below are valid for each block.
        page->document()->documentLayout()->documentSize();
        int wrapped = 0;
        // Each line of the file is one block, so a block laid out in more than one line is a line
        // that had to be wrapped.
        for (QTextBlock block = page->document()->begin(); block.isValid(); block = block.next())
            if (block.layout()->lineCount() > 1)
                ++wrapped;
        if (shipped) {
            QCOMPARE(wrapped, 0);
            // Wider than 80 of the font's letters.
            QVERIFY(page->viewport()->width() >= 80 * page->fontMetrics().averageCharWidth());
        } else {
            QCOMPARE(wrapped, 1);
            // The widening must go as far as the screen allows before wrapping is accepted; one
            // pixel is left for rounding.
            QVERIFY(dialog.frameGeometry().width() >= screen.width() - 1);
        }

        // The first press goes back to the legal page and the second to the first page; both have
        // the size from before the licence.
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.size(), pages);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QCOMPARE(dialog.size(), pages);
    }

    // The other libraries' notices open inside the dialog as the licence
    // does, always our own copy from the resources folder.
    void noticesLinkShowsTheNoticesAsPlainText_data()
    {
        QTest::addColumn<QString>("linked");
        // The two rows differ only in the folder of the link, and both must show the same text.
        // The file name alone thus selects the notices, and the folder in the link is ignored.
        QTest::newRow("the resources folder") << GwTest::sandboxHome() + QStringLiteral("/Resources/NOTICES");
        QTest::newRow("another folder") << QStringLiteral("/nowhere/NOTICES");
    }
    void noticesLinkShowsTheNoticesAsPlainText()
    {
        QFETCH(QString, linked);
        const QString notices = QStringLiteral("NOTICES\nzlib\nJean-loup Gailly <jloup@gzip.org>\n");
        {
            // The inner block closes the file, so its content is on disk before the dialog reads
            // it.
            QFile file(GwTest::sandboxHome() + QStringLiteral("/Resources/NOTICES"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(notices.toUtf8());
        }
        auto* app = qobject_cast<QMWidgets::App*>(qApp);
        // The credits belong to the application and are shared by later dialogs. The guard puts
        // them back and removes the file even if a check fails, so later tests see neither.
        const QString credits = app->aboutText();
        const auto restore = qScopeGuard([&] {
            app->setAboutText(credits);
            QFile::remove(GwTest::sandboxHome() + QStringLiteral("/Resources/NOTICES"));
        });
        app->appendAboutText(QStringLiteral("<A HREF=\"file://%1\">(all notices)</A>").arg(linked));

        GwTest::UrlRecorder recorder;
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        clickLink(legal(dialog), QStringLiteral("(all notices)"));
        QCOMPARE(legal(dialog)->toPlainText(), notices);
        // An empty record shows that the link was handled inside the dialog and not passed on to
        // the browser as well.
        QCOMPARE(recorder.urls(), QList<QUrl>());
    }

    void missingLicenceKeepsTheCredits()
    {
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        // No licence file exists, as init() removed it. Comparing the HTML and not the plain text
        // also catches a page that was rebuilt with other formatting.
        const QString credits = legal(dialog)->toHtml();
        clickLink(legal(dialog), QStringLiteral("(more)"));
        QCOMPARE(legal(dialog)->toHtml(), credits);
    }

    void otherLinksOpenInTheBrowser()
    {
        GwTest::UrlRecorder recorder;
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        const QString credits = legal(dialog)->toHtml();
        const QString qtSite = QMWidgets::ServiceConfig::qtSite();
        // This link's visible text is the address itself, so the address serves as the text to
        // search for.
        clickLink(legal(dialog), qtSite);
        QCOMPARE(recorder.urls(), QList<QUrl> { QUrl(qtSite) });
        QCOMPARE(legal(dialog)->toHtml(), credits);
    }

    void okClosesAndReturnsToTheFirstPage()
    {
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("&Ok")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(legalButton(dialog)->text(), QStringLiteral("&Legal Notices"));
        // After closing, isVisible() is false for every child. isVisibleTo() asks what would be
        // seen if the dialog were shown again, and so tells which page is waiting.
        QVERIFY(logo(dialog)->isVisibleTo(&dialog));
        QVERIFY(info(dialog)->isVisibleTo(&dialog));
        QVERIFY(!legal(dialog)->isVisibleTo(&dialog));
    }

    // Last: the extra credits belong to the class and stay for the run.
    void extraCreditsAppearOncePerDialog()
    {
        AboutDialog::addCredits(QStringLiteral("<P>Icons: <!bundlepath!>icons.txt</P>"));
        // The placeholder in the credits has to be replaced by the resources folder, here the one
        // in the sandbox.
        const QString expected = GwTest::sandboxHome() + QStringLiteral("/Resources/icons.txt");
        // The second dialog is the real check: credits appended again for each dialog built would
        // make the path appear twice there.
        for (int run = 0; run < 2; ++run) {
            AboutDialog dialog;
            showDialog(dialog);
            QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
            const QString text = legal(dialog)->toPlainText();
            QCOMPARE(text.count(expected), 1);
            QVERIFY(text.indexOf(QStringLiteral("This Application Uses:")) < text.indexOf(expected));
        }
    }
};

// Runs the tests with AboutTestApp as the application object, which the casts of qApp and the
// sandboxed resources folder depend on.
GW_TEST_MAIN_APP(TestAboutDialog, AboutTestApp)
#include "tst_aboutdialog.moc"
