/*
 * Tests of small controls, driven through public calls, simulated clicks and keys, and child
 * widgets looked up by object name. Qt Test calls the private slots in turn; a function whose name
 * ends in _data supplies rows for its namesake, which fetches the columns by name. The tests build
 * their own controls and share no state, so each can run alone. Signals are counted by QSignalSpy
 * objects attached before the action, and where the switch settles through the event loop it is
 * polled with the QTRY macros.
 */
#include "TestSupport.h"

#include "controls/AniSwitch.h"
#include "controls/CheckButton.h"
#include "controls/EmailEdit.h"
#include "controls/ListWidgetItem.h"
#include "controls/SearchFilter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStateMachine>
#include <QVBoxLayout>

using namespace QMWidgets;

class TestSmallControls : public QObject {
    Q_OBJECT
private slots:
    void checkButtonSignals();
    void aniSwitchSizes_data();
    void aniSwitchSizes();
    void aniSwitchStartsOn();
    void aniSwitchAreasAndHandle();
    void aniSwitchBeforeInit();
    void searchFilterClearButton();
    void searchFilterEscapeClears();
    void searchFilterHint();
    void emailEditButtons_data();
    void emailEditButtons();
    void emailEditSignals();
    void listItemKey();
};

void TestSmallControls::checkButtonSignals()
{
    CheckButton button;
    QVERIFY(button.isCheckable());
    QSignalSpy on(&button, &CheckButton::onClicked);
    QSignalSpy off(&button, &CheckButton::offClicked);
    button.setChecked(true);
    // Repeating setChecked(true) changes no state, so onClicked has to stay at one: the signal
    // follows the change, not the call.
    button.setChecked(true);
    QCOMPARE(on.count(), 1);
    // click() flips the checkable button from on to off, which must raise offClicked once and
    // leave the onClicked count alone.
    button.click();
    QCOMPARE(off.count(), 1);
    QCOMPARE(on.count(), 1);
}

void TestSmallControls::aniSwitchSizes_data()
{
    QTest::addColumn<bool>("showIcon");
    QTest::addColumn<QSize>("handle");
    // The expected width is half of what the icon leaves: (200 - 40) / 2 = 80 beside the 40-pixel
    // icon, and 200 / 2 = 100 without it.
    QTest::newRow("with icon") << true << QSize(80, 40);
    QTest::newRow("without icon") << false << QSize(100, 40);
}

void TestSmallControls::aniSwitchSizes()
{
    QFETCH(bool, showIcon);
    QFETCH(QSize, handle);
    AniSwitch sw;
    sw.resize(200, 40);
    sw.init(showIcon, false);
    sw.init(!showIcon, true); // a second call builds nothing
    QCOMPARE(sw.handle()->size(), handle);
    auto* icon = sw.findChild<QPushButton*>("AniSwitchIcon");
    QCOMPARE(icon->size(), QSize(40, 40));
    // The switch is not shown here, so isVisible() would be false in both rows; isHidden() tells
    // whether the icon itself was hidden.
    QCOMPARE(icon->isHidden(), !showIcon);
    QCOMPARE(sw.findChildren<QPushButton*>("AniSwitchHandler").size(), 1);
}

void TestSmallControls::aniSwitchStartsOn()
{
    AniSwitch sw;
    sw.resize(200, 40);
    // The spy is attached before init() so that the signal for the initial on state is counted
    // too.
    QSignalSpy toggled(&sw, &AniSwitch::toggled);
    sw.init(true, true);
    QTRY_VERIFY_WITH_TIMEOUT(sw.isOn(), 5000);
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(sw.handle()->pos(), QPoint(80, 0));
    sw.setOn(true);
    // Runs pending events before the count is read again, so that a late second signal would be
    // noticed.
    QCoreApplication::processEvents();
    QCOMPARE(toggled.count(), 1);
}

void TestSmallControls::aniSwitchAreasAndHandle()
{
    AniSwitch sw;
    sw.resize(200, 40);
    sw.show();
    sw.init(true, false);
    QSignalSpy toggled(&sw, &AniSwitch::toggled);
    // The machine enters its first state once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(sw.findChild<QStateMachine*>()->isRunning(), 5000);
    QCOMPARE(sw.handle()->pos(), QPoint(0, 0));
    sw.findChild<QPushButton*>("AniSwitchOffArea")->click();
    // The state is expected to change within the click itself; only the handle's position, 0 to
    // 80, is given time to arrive.
    QVERIFY(sw.isOn());
    QCOMPARE(toggled.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sw.handle()->pos(), QPoint(80, 0), 5000);
    sw.handle()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!sw.isOn(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(sw.handle()->pos(), QPoint(0, 0), 5000);
    sw.findChild<QPushButton*>("AniSwitchIcon")->click();
    QTRY_VERIFY_WITH_TIMEOUT(sw.isOn(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(sw.handle()->pos(), QPoint(80, 0), 5000);
    sw.findChild<QPushButton*>("AniSwitchOnArea")->click();
    QVERIFY(!sw.isOn());
}

void TestSmallControls::aniSwitchBeforeInit()
{
    AniSwitch sw;
    QVERIFY(!sw.isOn());
    // Before init() there are no child widgets and no state to switch, so setOn(true) must be
    // without effect.
    sw.setOn(true);
    QVERIFY(!sw.isOn());
    QVERIFY(sw.findChildren<QWidget*>().isEmpty());
}

void TestSmallControls::searchFilterClearButton()
{
    SearchFilter filter;
    QCOMPARE(filter.objectName(), QString("SearchFilter"));
    QCOMPARE(filter.toolTip(), QString("Search Filter"));
    QPushButton* clear = filter.clearButton();
    QCOMPARE(clear->objectName(), QString("SearchFilterDel"));
    QCOMPARE(clear->size(), QSize(16, 16));
    QVERIFY(clear->isHidden());
    filter.show();
    QTest::keyClick(&filter, Qt::Key_A);
    QVERIFY(!clear->isHidden());
    QTest::keyClick(&filter, Qt::Key_B);
    QVERIFY(!clear->isHidden());
    // The text is "ab" here: the first Backspace leaves "a", the second empties it, and only then
    // may the button vanish.
    QTest::keyClick(&filter, Qt::Key_Backspace);
    QTest::keyClick(&filter, Qt::Key_Backspace);
    QVERIFY(clear->isHidden());
    filter.setText("x");
    clear->click();
    QVERIFY(filter.text().isEmpty());
    QVERIFY(clear->isHidden());
    // Changed while hidden: the button follows the text, not the window.
    filter.hide();
    filter.setText("y");
    filter.setText("");
    QVERIFY(clear->isHidden());
}

void TestSmallControls::searchFilterEscapeClears()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The layout gives both fields to the window as children, so the window on the stack deletes
    // them.
    auto* filter = new SearchFilter;
    auto* other = new QLineEdit;
    layout->addWidget(filter);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    filter->setText("query");
    // Focus is moved off the filter and the key is sent to the other field, so Escape must clear
    // the filter from elsewhere in the window.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Escape);
    QVERIFY(filter->text().isEmpty());
}

void TestSmallControls::searchFilterHint()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* filter = new SearchFilter;
    auto* other = new QLineEdit;
    layout->addWidget(filter);
    layout->addWidget(other);
    // White on black without a border makes drawn text show up as bright pixels, which
    // whitePixels() counts as grey values above 160.
    filter->setStyleSheet("QLineEdit{background:black;border:none;color:white}");
    filter->resize(200, 24);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    auto whitePixels = [&] {
        const QImage image = filter->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 10; x < image.width() / 2; ++x) // clear of the text cursor
                count += qGray(image.pixel(x, y)) > 160;
        return count;
    };
    // The filter is empty and without focus, so bright pixels can only be its hint; once it has
    // the focus the count must fall to zero.
    QVERIFY(whitePixels() > 0);
    filter->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(filter), 5000);
    QCOMPARE(whitePixels(), 0);
}

void TestSmallControls::emailEditButtons_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("plain") << "ann@example.com" << true;
    QTest::newRow("five letters last") << "ann@example.abcde" << false;
    QTest::newRow("one letter last") << "ann@example.a" << false;
    // Digits follow another length rule than letters: the single digit "1" passes where the single
    // letter "a" fails, and "1234" is too long.
    QTest::newRow("numeric last part") << "ann@10.0.0.1" << true;
    QTest::newRow("four digits last") << "ann@10.0.0.1234" << false;
    QTest::newRow("no at") << "ann.example.com" << false;
    // A valid address at the start is not enough; the text after it must make the whole entry
    // fail.
    QTest::newRow("trailing text") << "ann@example.com x" << false;
}

void TestSmallControls::emailEditButtons()
{
    QFETCH(QString, address);
    QFETCH(bool, enabled);
    EmailEdit edit;
    auto* card = edit.findChild<QPushButton*>("CardEditButton");
    auto* mail = edit.findChild<QPushButton*>("EmailEditButton");
    QVERIFY(!card->isEnabled() && !mail->isEnabled());
    QCOMPARE(card->size(), QSize(24, 24));
    QCOMPARE(card->toolTip(), QString("Send an ecard"));
    QCOMPARE(mail->toolTip(), QString("Send an email"));
    edit.setText(address);
    QCOMPARE(card->isEnabled(), enabled);
    QCOMPARE(mail->isEnabled(), enabled);
}

void TestSmallControls::emailEditSignals()
{
    EmailEdit edit;
    QSignalSpy changed(&edit, &EmailEdit::textChanged);
    QSignalSpy mail(&edit, &EmailEdit::sendEmail);
    QSignalSpy card(&edit, &EmailEdit::sendECard);
    // A valid address has to come first: the buttons start disabled, and click() does nothing on a
    // disabled button.
    edit.setText("ann@example.com");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QString("ann@example.com"));
    edit.findChild<QPushButton*>("EmailEditButton")->click();
    edit.findChild<QPushButton*>("CardEditButton")->click();
    QCOMPARE(mail.count(), 1);
    QCOMPARE(card.count(), 1);
    QCOMPARE(mail.at(0).at(0).toString(), QString("ann@example.com"));
    QCOMPARE(edit.text(), QString("ann@example.com"));
}

void TestSmallControls::listItemKey()
{
    ListWidgetItem item("text");
    item.setKey("k");
    QCOMPARE(item.key(), QString("k"));
    const ListWidgetItem copy(item);
    QCOMPARE(copy.text(), QString("text"));
    QVERIFY(copy.key().isEmpty());
    // The reference of the base type selects construction from a plain QListWidgetItem, although
    // the object behind it has a key; the key must not come along.
    const QListWidgetItem& base = item;
    const ListWidgetItem fromBase(base);
    QVERIFY(fromBase.key().isEmpty());
    QVERIFY(ListWidgetItem(QIcon(), "i").key().isEmpty());
}

GW_TEST_MAIN(TestSmallControls)
#include "tst_smallcontrols.moc"
