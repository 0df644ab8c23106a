/*
 * Tests LinkDialog through its child widgets and its effects: the stored setting behind the check
 * box, the dialog result and the addresses it opens. init() runs before each test and resets the
 * setting and the site address, so the tests do not depend on one another's choices. UrlRecorder
 * collects the addresses, which the tests then compare with the expected list.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "dialogs/LinkDialog.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

using namespace QMWidgets;

class TestLinkDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void checkBoxFollowsSetting();
    void noKeepsStoredChoice();
    void address_data();
    void address();
    void yesOpensTutorial();

private:
    // Matches the whole text including the ampersand of the shortcut, and returns null if no
    // button has it.
    static QPushButton* button(LinkDialog& dialog, const QString& text)
    {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

void TestLinkDialog::init()
{
    App::instance()->settings()->remove(QCoreApplication::applicationName() + "/ShowTutoralDialog");
    ServiceConfig::setMakerSite("https://www.tarnvel.example/");
}

void TestLinkDialog::checkBoxFollowsSetting()
{
    LinkDialog first;
    QCOMPARE(first.windowTitle(), QCoreApplication::applicationName() + " Information");
    auto* box = first.findChild<QCheckBox*>();
    QVERIFY(!box->isChecked());
    QVERIFY(box->text().isEmpty());
    // The box means the opposite of the setting: checked stores false. The value is written at the
    // toggle, without closing the dialog.
    box->setChecked(true);
    // The default passed is the opposite of the expected value, so a missing entry fails the
    // comparison.
    QCOMPARE(App::instance()->setting("ShowTutoralDialog", true).toBool(), false);
    LinkDialog second;
    QVERIFY(second.findChild<QCheckBox*>()->isChecked());
    second.findChild<QCheckBox*>()->setChecked(false);
    QCOMPARE(App::instance()->setting("ShowTutoralDialog", false).toBool(), true);
    // The caption is a separate label, as the check box itself has no text.
    bool found = false;
    for (QLabel* label : first.findChildren<QLabel*>())
        found |= label->text() == "Do not show this dialog again";
    QVERIFY(found);
}

void TestLinkDialog::noKeepsStoredChoice()
{
    GwTest::UrlRecorder urls;
    LinkDialog dialog;
    dialog.findChild<QCheckBox*>()->setChecked(true);
    // No declines the tutorial but must not undo the choice made with the check box.
    button(dialog, "&No")->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(App::instance()->setting("ShowTutoralDialog", true).toBool(), false);
    QVERIFY(urls.urls().isEmpty());
}

void TestLinkDialog::address_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    // English has no folder of its own; other languages put their code before "tutorial".
    QTest::newRow("en") << "en"
                        << "https://www.tarnvel.example/tutorial/tutorial.htm";
    QTest::newRow("de") << "de"
                        << "https://www.tarnvel.example/de/tutorial/tutorial.htm";
    QTest::newRow("zh_CN") << "zh_CN"
                           << "https://www.tarnvel.example/zh_CN/tutorial/tutorial.htm";
}

void TestLinkDialog::address()
{
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(LinkDialog::tutorialAddress(language), expected);
}

void TestLinkDialog::yesOpensTutorial()
{
    GwTest::UrlRecorder urls;
    App::instance()->language(); // the translations manager chooses first
    App::instance()->setLanguage("de");
    LinkDialog dialog;
    // button() may return null, so this check stands before the first use of its result.
    QVERIFY(button(dialog, "&Yes"));
    QCOMPARE(button(dialog, "&Yes")->objectName(), QString("PushButton"));
    button(dialog, "&Yes")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(urls.urls(), QList<QUrl>({ QUrl("https://www.tarnvel.example/de/tutorial/tutorial.htm") }));
}

GW_TEST_MAIN_APP(TestLinkDialog, QMWidgets::App)
#include "tst_linkdialog.moc"
