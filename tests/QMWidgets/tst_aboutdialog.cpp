#include "TestSupport.h"

#include "AboutDialog.h"
#include "App.h"
#include "ServiceConfig.h"
#include "UrlRecorder.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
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
        m_resourcesPath = GwTest::sandboxHome() + QStringLiteral("/Resources/");
        QDir().mkpath(m_resourcesPath);
        setApplicationVersion(QStringLiteral("1.9"));
    }
};

QString licencePath()
{
    return GwTest::sandboxHome() + QStringLiteral("/Resources/LICENSE.LGPL");
}

void writeLicence(const QByteArray& content)
{
    QFile file(licencePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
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
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QPushButton* legalButton(AboutDialog& d)
    {
        QPushButton* b = buttonWithText(d, QStringLiteral("&Legal Notices"));
        return b ? b : buttonWithText(d, QStringLiteral("&Back"));
    }

    static void showDialog(AboutDialog& dialog)
    {
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }

    // Clicks the link whose text is `anchorText` on the legal page, as the user would.
    static void clickLink(QTextBrowser* browser, const QString& anchorText)
    {
        QTextCursor found = browser->document()->find(anchorText);
        QVERIFY2(!found.isNull(), qPrintable(anchorText));
        QTextCursor inside(browser->document());
        inside.setPosition(found.selectionStart() + 1);
        browser->ensureCursorVisible();
        const QPoint at = browser->cursorRect(inside).center() + QPoint(2, 0);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init()
    {
        QFile::remove(licencePath());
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
        QVERIFY(info(dialog)->openExternalLinks());
        QVERIFY(legal(dialog)->isHidden());
        QVERIFY(legal(dialog)->isReadOnly());
        QVERIFY(!legal(dialog)->openLinks());
        QVERIFY(!legal(dialog)->openExternalLinks());

        QPushButton* ok = buttonWithText(dialog, QStringLiteral("&Ok"));
        QVERIFY(ok);
        QCOMPARE(ok->objectName(), QStringLiteral("PushButton"));
        QCOMPARE(legalButton(dialog)->objectName(), QStringLiteral("PushButton"));
        showDialog(dialog);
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
        QVERIFY(!QPixmap(QStringLiteral(":/pix/tarnvellogo.png")).isNull());
    }

    // The strip has a fixed height: its three lines and the maker's logo
    // must all fit in it, or the logo shows cut at the bottom.
    void infoStripShowsAllOfItsContent()
    {
        AboutDialog dialog;
        showDialog(dialog);
        QLabel* strip = info(dialog);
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
        qobject_cast<QMWidgets::App*>(qApp)->setNoExternalLinks(noExternalLinks);
        AboutDialog dialog;
        const QString text = info(dialog)->text();
        const QString host = QUrl(QMWidgets::ServiceConfig::makerSite()).host();
        QVERIFY(!host.isEmpty());
        if (noExternalLinks) {
            QVERIFY(!text.contains(QStringLiteral("<A "), Qt::CaseInsensitive));
            QVERIFY(text.contains(host + QStringLiteral("<BR>")));
        } else {
            QVERIFY2(text.contains(QStringLiteral("<A HREF=\"https://%1\">%1</A><BR>").arg(host)),
                qPrintable(text));
        }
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
        writeLicence(QByteArray("GNU LESSER GENERAL PUBLIC LICENSE\nsee <https://www.gnu.org/licenses/>\n"
                                "second paragraph\0bytes after the end",
            105));
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        clickLink(legal(dialog), QStringLiteral("(more)"));
        const QString shown = legal(dialog)->toPlainText();
        QCOMPARE(shown,
            QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE\nsee <https://www.gnu.org/licenses/>\n"
                           "second paragraph"));

        // Back and Legal Notices again: the credits, not the licence.
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        QVERIFY(legal(dialog)->toPlainText().contains(QStringLiteral("This Application Uses:")));
    }

    void shippedLicenceIsReadable()
    {
        QFile shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/LICENSE.LGPL"));
        QVERIFY2(shipped.open(QIODevice::ReadOnly), qPrintable(shipped.fileName()));
        const QByteArray text = shipped.readAll();
        QVERIFY(text.contains("GNU Lesser General Public License"));
        writeLicence(text);
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
        clickLink(legal(dialog), QStringLiteral("(more)"));
        QCOMPARE(legal(dialog)->toPlainText(), QString::fromUtf8(text));
    }

    void missingLicenceKeepsTheCredits()
    {
        AboutDialog dialog;
        showDialog(dialog);
        QTest::mouseClick(legalButton(dialog), Qt::LeftButton);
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
        QVERIFY(logo(dialog)->isVisibleTo(&dialog));
        QVERIFY(info(dialog)->isVisibleTo(&dialog));
        QVERIFY(!legal(dialog)->isVisibleTo(&dialog));
    }

    // Last: the extra credits belong to the class and stay for the run.
    void extraCreditsAppearOncePerDialog()
    {
        AboutDialog::addCredits(QStringLiteral("<P>Icons: <!bundlepath!>icons.txt</P>"));
        const QString expected = GwTest::sandboxHome() + QStringLiteral("/Resources/icons.txt");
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

GW_TEST_MAIN_APP(TestAboutDialog, AboutTestApp)
#include "tst_aboutdialog.moc"
