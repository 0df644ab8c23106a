/*
 * Tests MMessageBox from three sides: the widgets it builds, the number it returns and the static
 * helpers that open it. The layout tests construct a box without showing it and walk its layout by
 * position through the small functions below. The tests that run a box need a ModalResponder
 * created beforehand, since the call blocks until the box closes. The responder then clicks,
 * presses Escape or closes the window from inside that call.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "dialogs/MMessageBox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

using QMWidgets::MMessageBox;
using Helper = int (*)(QWidget*, const QString&, const QString&, int, int);
// Lets a function pointer travel through a QVariant, which the test table needs for its helper
// column. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Helper)

namespace {

// The outer layout holds two parts: item 0 with the icon and the text, item 1 with the buttons. A
// change in that order breaks the functions here.
QBoxLayout* buttonBox(QWidget* box)
{
    return qobject_cast<QBoxLayout*>(box->layout()->itemAt(1)->layout());
}

QLabel* iconLabel(QWidget* box)
{
    return qobject_cast<QLabel*>(box->layout()->itemAt(0)->layout()->itemAt(0)->widget());
}

// Reads the buttons by position in the row, as findChildren() would not show where they stand.
// Stretches have no widget, so the cast gives null and they are skipped.
QList<QPushButton*> buttonsInOrder(QWidget* box)
{
    QList<QPushButton*> buttons;
    QBoxLayout* row = buttonBox(box);
    for (int i = 0; i < row->count(); ++i)
        if (auto* button = qobject_cast<QPushButton*>(row->itemAt(i)->widget()))
            buttons << button;
    return buttons;
}

QStringList texts(const QList<QPushButton*>& buttons)
{
    QStringList result;
    for (QPushButton* button : buttons)
        result << button->text();
    return result;
}

// Converted to an image because QImage compares by content, which QPixmap does not offer.
QImage styleIcon(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardPixmap(which).toImage();
}

} // namespace

class TestMMessageBox : public QObject {
    Q_OBJECT
private slots:
    void buttonsInLayoutOrder_data();
    void buttonsInLayoutOrder();
    void pressedButtonIsTheResult_data();
    void pressedButtonIsTheResult();
    void closingGivesZero_data();
    void closingGivesZero();
    void staticHelpers_data();
    void staticHelpers();
    void iconByKind_data();
    void iconByKind();
    void boxLayout();
};

void TestMMessageBox::buttonsInLayoutOrder_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("userText");
    QTest::addColumn<QStringList>("expected");
    // The order is fixed by the box and not by the flags: No comes before Yes, yet YesAll comes
    // before NoAll. An empty user text adds no button.
    QTest::newRow("No left of Yes") << int(QMessageBox::Yes | QMessageBox::No) << QString()
                                    << QStringList { "No", "Yes" };
    QTest::newRow("Ok left of Cancel")
        << int(QMessageBox::Ok | QMessageBox::Cancel) << QString() << QStringList { "Ok", "Cancel" };
    QTest::newRow("all nine") << int(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes
        | QMessageBox::No | QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore
        | QMessageBox::YesToAll | QMessageBox::NoToAll)
                              << QString()
                              << QStringList { "Ok", "Cancel", "No", "Yes", "Abort", "Retry", "Ignore",
                                     "YesAll", "NoAll" };
    QTest::newRow("none") << 0 << QString() << QStringList();
    // Bits without a button in this box are dropped silently, so these four leave the row empty.
    QTest::newRow("other standard bits ignored")
        << int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Help | QMessageBox::Close) << QString()
        << QStringList();
    QTest::newRow("user button last")
        << int(QMessageBox::Ok) << QStringLiteral("Later") << QStringList { "Ok", "Later" };
    QTest::newRow("user button alone")
        << 0 << QStringLiteral("&Retry later") << QStringList { "&Retry later" };
}

void TestMMessageBox::buttonsInLayoutOrder()
{
    QFETCH(int, buttons);
    QFETCH(QString, userText);
    QFETCH(QStringList, expected);
    MMessageBox box(
        MMessageBox::Information, QStringLiteral("T"), QStringLiteral("x"), buttons, nullptr, userText);
    const QList<QPushButton*> inOrder = buttonsInOrder(&box);
    QCOMPARE(texts(inOrder), expected);
    // Counts every push button below the box, so one that was created but never put into the row
    // is noticed too.
    QCOMPARE(box.findChildren<QPushButton*>().size(), expected.size());
    for (QPushButton* button : inOrder) {
        QCOMPARE(button->objectName(), QStringLiteral("PushButton"));
        QVERIFY(button->isFlat());
        QCOMPARE(button->minimumHeight(), 32);
    }
}

void TestMMessageBox::pressedButtonIsTheResult_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    // The numbers are the values of QMessageBox::StandardButton, so callers can compare results
    // with that enum. The user button has a bit above all the standard ones.
    QTest::newRow("Ok") << "Ok" << 0x400;
    QTest::newRow("Cancel") << "Cancel" << 0x400000;
    QTest::newRow("Yes") << "Yes" << 0x4000;
    QTest::newRow("No") << "No" << 0x10000;
    QTest::newRow("Abort") << "Abort" << 0x40000;
    QTest::newRow("Retry") << "Retry" << 0x80000;
    QTest::newRow("Ignore") << "Ignore" << 0x100000;
    QTest::newRow("YesAll") << "YesAll" << 0x8000;
    QTest::newRow("NoAll") << "NoAll" << 0x20000;
    QTest::newRow("user-defined") << "Later" << 0x10000000;
}

void TestMMessageBox::pressedButtonIsTheResult()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    // All buttons are present in every row, so the result must come from the one clicked and not
    // from being the only choice.
    const int all = QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No
        | QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::YesToAll
        | QMessageBox::NoToAll;
    MMessageBox box(MMessageBox::Question, QStringLiteral("T"), QStringLiteral("x"), all, nullptr,
        QStringLiteral("Later"));
    GwTest::ModalResponder responder(GwTest::ModalResponder::clickButtonWithText(text));
    QCOMPARE(box.exec(), result);
    // Shows that the responder really acted on a dialog, and that the result did not come about in
    // some other way.
    QVERIFY(responder.answered());
}

void TestMMessageBox::closingGivesZero_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("escape");
    // Zero matches no button, so a caller can tell closing from an answer. It must come back
    // although No is passed as the default button, and also when there is no button to press.
    QTest::newRow("Escape with Yes and No") << int(QMessageBox::Yes | QMessageBox::No) << true;
    QTest::newRow("closed with Yes and No") << int(QMessageBox::Yes | QMessageBox::No) << false;
    QTest::newRow("Escape without buttons") << 0 << true;
    QTest::newRow("closed without buttons") << 0 << false;
}

void TestMMessageBox::closingGivesZero()
{
    QFETCH(int, buttons);
    QFETCH(bool, escape);
    GwTest::ModalResponder responder(
        escape ? GwTest::ModalResponder::pressEscape() : GwTest::ModalResponder::closeWindow());
    QCOMPARE(
        MMessageBox::warning(nullptr, QStringLiteral("T"), QStringLiteral("x"), buttons, QMessageBox::No), 0);
    QVERIFY(responder.answered());
}

void TestMMessageBox::staticHelpers_data()
{
    // The four helpers share one signature, so a single test body can call each through the
    // pointer.
    QTest::addColumn<Helper>("helper");
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << Helper(&MMessageBox::information)
                                 << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("warning") << Helper(&MMessageBox::warning) << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("critical") << Helper(&MMessageBox::critical) << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("question") << Helper(&MMessageBox::question) << int(QStyle::SP_MessageBoxQuestion);
}

void TestMMessageBox::staticHelpers()
{
    QFETCH(Helper, helper);
    QFETCH(int, icon);
    QWidget parent;
    QImage seenIcon;
    QWidget* seenParent = nullptr;
    QPointer<QWidget> dialog;
    // Everything of interest is copied while the box is open, because the box no longer exists
    // when the helper returns. The last statement clicks Yes, which lets the blocked call go on.
    GwTest::ModalResponder responder([&](QWidget* w) {
        dialog = w;
        seenParent = w->parentWidget();
        seenIcon = iconLabel(w)->pixmap(Qt::ReturnByValue).toImage();
        GwTest::ModalResponder::clickButtonWithText(QStringLiteral("Yes"))(w);
    });
    // The default is No but Yes is clicked, so a helper that returned its default would fail here.
    const int result = helper(&parent, QStringLiteral("Title"), QStringLiteral("<b>Text</b>"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    QCOMPARE(result, int(QMessageBox::Yes));
    QVERIFY(responder.answered());
    QCOMPARE(responder.seenTitle(), QStringLiteral("Title"));
    QVERIFY(responder.seenText().contains(QStringLiteral("<b>Text</b>")));
    QCOMPARE(seenParent, &parent);
    QCOMPARE(seenIcon, styleIcon(QStyle::StandardPixmap(icon)));
    // The helper destroys its box once it has closed.
    QVERIFY(dialog.isNull());
}

void TestMMessageBox::iconByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    // An icon of -1 marks the kinds without one. 0 and 5 lie just outside the range 1 to 4 and
    // must give an empty label, not a failure.
    QTest::newRow("0 has none") << 0 << -1;
    QTest::newRow("1 information") << 1 << int(QStyle::SP_MessageBoxInformation);
    QTest::newRow("2 warning") << 2 << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("3 critical") << 3 << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("4 question") << 4 << int(QStyle::SP_MessageBoxQuestion);
    QTest::newRow("5 has none") << 5 << -1;
}

void TestMMessageBox::iconByKind()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    MMessageBox box(kind, QString(), QString(), QMessageBox::Ok);
    QLabel* label = iconLabel(&box);
    QVERIFY(label);
    if (icon < 0) {
        // Without a picture only the margin of 5 pixels in each direction remains.
        QCOMPARE(label->size(), QSize(5, 5));
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
    } else {
        const QImage expected = styleIcon(QStyle::StandardPixmap(icon));
        // Without this check a style lacking the icon would let two null images compare as equal.
        QVERIFY(!expected.isNull());
        // Equal minimum and maximum fix the label at the icon size plus 5: an icon of 32 x 32
        // would give 37 x 37.
        QCOMPARE(label->minimumSize(), expected.size() + QSize(5, 5));
        QCOMPARE(label->maximumSize(), expected.size() + QSize(5, 5));
        QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage(), expected);
    }
}

void TestMMessageBox::boxLayout()
{
    MMessageBox box(
        MMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Some text"), QMessageBox::Ok);
    QCOMPARE(box.objectName(), QStringLiteral("MessageBox"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Title"));
    QCOMPARE(box.minimumSize(), QSize(300, 200));

    // Within the upper part the icon is item 0 and the text is item 1.
    auto* text = qobject_cast<QLabel*>(box.layout()->itemAt(0)->layout()->itemAt(1)->widget());
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Some text"));
    QVERIFY(text->wordWrap());

    // The offscreen desktop (800 x 600) is not small: the buttons stand in a
    // row, centred between two stretches.
    QBoxLayout* row = buttonBox(&box);
    QCOMPARE(row->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(row->spacing(), 3);
    // One button between two stretches makes three items. Equal stretch factors share the free
    // width evenly, which keeps the button in the middle.
    QCOMPARE(row->count(), 3);
    QVERIFY(row->itemAt(0)->spacerItem());
    QVERIFY(row->itemAt(2)->spacerItem());
    QCOMPARE(row->stretch(0), 1);
    QCOMPARE(row->stretch(2), 1);
}

GW_TEST_MAIN(TestMMessageBox)
#include "tst_mmessagebox.moc"
