// The tools and the frame's widgets in a program whose application object is
// a plain QApplication, not the library's App: they must work with their
// defaults. A process of its own, as the application object's type is fixed
// per process.
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "controls/UltraRadioBox.h"
#include "dialogs/HelpDialog.h"
#include "frame/App.h"
#include "frame/UpdateCheck.h"
#include "frame/WidgetStyle.h"
#include "reminders/JoinWidget.h"
#include "reminders/ReminderDialog.h"
#include "reminders/TellWidget.h"
#include "tools/ImageNoteEditor.h"
#include "tools/ImageNoteWorkArea.h"
#include "tools/NoteEditWidget.h"
#include "tools/ScreenCropper.h"

#include <functional>
#include <memory>

using namespace QMWidgets;

// Lets the factory type travel in a QVariant, which is how a test data column stores its cells and
// QFETCH reads them back.
Q_DECLARE_METATYPE(std::function<QWidget*()>)

class TestPlainApplication : public QObject {
    Q_OBJECT

private slots:
    void noAppObject();
    void widgetsBuildAndShow_data();
    void widgetsBuildAndShow();
    void settingsReadTheirDefaults();
};

void TestPlainApplication::noAppObject()
{
    QVERIFY(QCoreApplication::instance());
    // With a plain QApplication the library's accessor gives null, which is the condition the
    // other tests here run under.
    QCOMPARE(App::instance(), nullptr);
}

void TestPlainApplication::widgetsBuildAndShow_data()
{
    // Each row holds a factory, not a finished widget, so a widget is built only when its own row
    // runs and a failure is reported under that row's name.
    QTest::addColumn<std::function<QWidget*()>>("make");
    QTest::newRow("note edit widget")
        << std::function<QWidget*()>([] { return new NoteEditWidget(nullptr); });
    QTest::newRow("note work area") << std::function<QWidget*()>(
        [] { return new ImageNoteWorkArea(nullptr); });
    QTest::newRow("note editor") << std::function<QWidget*()>([] { return new ImageNoteEditor; });
    // The key goes to the cropper before it is shown. With no App to supply the box, the press
    // must pass without harm and the cropper must still show afterwards.
    QTest::newRow("screen cropper") << std::function<QWidget*()>([] {
        auto* cropper = new ScreenCropper;
        QTest::keyClick(cropper, Qt::Key_A); // the About box is the App's
        return cropper;
    });
    QTest::newRow("join widget") << std::function<QWidget*()>([] { return new JoinWidget; });
    QTest::newRow("tell widget") << std::function<QWidget*()>([] { return new TellWidget; });
    QTest::newRow("reminder dialog") << std::function<QWidget*()>([] { return new ReminderDialog; });
    QTest::newRow("help dialog") << std::function<QWidget*()>([] { return new HelpDialog; });
}

void TestPlainApplication::widgetsBuildAndShow()
{
    QFETCH(std::function<QWidget*()>, make);
    // The test owns the widget, so it is deleted even when QVERIFY returns early.
    std::unique_ptr<QWidget> widget(make());
    widget->show();
    ToolsTest::settle();
    QVERIFY(widget->isVisible());
}

void TestPlainApplication::settingsReadTheirDefaults()
{
    // The expected opacity is 1.3 - 0.35 = 0.95.
    QCOMPARE(transparencyOpacity(QStringLiteral("TransparencyParameters/ChartDialogs")), 1.3 - 35 / 100.0);
    QVERIFY(isCheckUpdatesOnStart());
    // Without an App the setter changes nothing: the next read still gives the default, true.
    setCheckUpdatesOnStart(false);
    QVERIFY(isCheckUpdatesOnStart());
    QCOMPARE(lastUpdateCheckDate(), QString());
    QVERIFY(HelpDialog::isShownOnStart());
}

GW_TEST_MAIN(TestPlainApplication)
#include "tst_plainapplication.moc"
