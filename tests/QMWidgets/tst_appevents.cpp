/*
 * Checks how the application object turns events into signals, lays an overlay over its main
 * widget, posts synthetic clicks, and answers questions about screens, build dates, log lines,
 * widgets and language. The tests share one App::instance() for the whole run, so a main widget,
 * message handler or setting left behind by one function is still there for the next. Events that
 * are posted arrive only from the event loop, which is why those tests wait with the QTRY_ macros,
 * while events sent directly can be checked at once. Functions ending in _data supply the rows for
 * the function of the same name.
 */
#include "TestSupport.h"
#include "frame/App.h"
#include "frame/BlenderWidget.h"

#include <QExposeEvent>
#include <QFile>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using QMWidgets::App;

// Q_OBJECT gives this empty class a meta-object of its own, so its class name is "MarkerFrame" and
// not "QWidget"; the lookup by class name depends on that. At global scope the recorded name has
// no namespace prefix.
class MarkerFrame : public QWidget {
    Q_OBJECT
};

namespace {

// Records, in one shared log, when the widget itself sees a press.
class PressRecorder : public QWidget {
public:
    // The log stays with the caller. It must not be null and must outlive the widget, which writes
    // through this pointer on a press.
    explicit PressRecorder(QStringList* log)
        : m_log(log)
    {
        // An odd size has one exact middle pixel: columns 0 to 100 give 50 and rows 0 to 50 give
        // 25, the centre the click tests expect.
        resize(101, 51);
    }
    QList<QPoint> pressPoints;
    QList<QPoint> releasePoints;

protected:
    // Positions are kept in the widget's own coordinates. The base class is not called, so the
    // event stays accepted and does not travel on to a parent.
    void mousePressEvent(QMouseEvent* event) override
    {
        *m_log << QStringLiteral("widget");
        pressPoints << event->pos();
    }
    // A release leaves the shared log alone, so a comparison of the log is about presses only.
    void mouseReleaseEvent(QMouseEvent* event) override { releasePoints << event->pos(); }

private:
    QStringList* m_log;
};

QString protocolFile()
{
    return App::supportDirectory(false) + QStringLiteral("/protocol.log");
}

// A file that cannot be opened counts as empty, so a missing file and one without text both mean
// that nothing was logged. Skipping empty parts drops the piece after the last newline: "a\n"
// gives one line, not two.
QStringList protocolLines()
{
    QFile file(protocolFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// QtTest runs these slots in the order of their declaration. The overlay test that expects no main
// widget comes before the first one that registers one, and the language test comes last; a new
// function that asks for the language has to go after it.
class TestAppEvents : public QObject {
    Q_OBJECT

private slots:
    void fileOpenEventEmitsRequest();
    void mousePressSignalBeforeWidget();
    void activationSignalsAndInactiveFlag();
    void exposeEmitsSignal();

    void overlayWithoutMainWidgetDoesNothing();
    void overlayCoversMainWidget();
    void overlayGoneWithMainWidget();

    void clickPoint_data();
    void clickPoint();
    void simulateClickPostsPressAndRelease();

    void screenQueries_data();
    void screenQueries();
    void screenQueriesOfThisDesktop();

    void buildDateText_data();
    void buildDateText();
    void buildDateOfThisBuild();

    void logFileHandlerLines_data();
    void logFileHandlerLines();
    void installedHandlers();

    void findWidgetByClassName();
    void isDescendantOf();

    void languageChosenOnFirstQuery();
};

// Covers both ways of delivery: sendEvent() runs the handler before it returns, so the spy can be
// read at once, while a posted event needs the event loop. The spy keeps counting, so the second
// request is number 2 at index 1.
void TestAppEvents::fileOpenEventEmitsRequest()
{
    QSignalSpy spy(App::instance(), &App::fileOpenRequest);
    QFileOpenEvent sent(QStringLiteral("/x/y.jpg"));
    QVERIFY(QCoreApplication::sendEvent(qApp, &sent));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/x/y.jpg"));

    // The event queue takes ownership of a posted event and deletes it, so this one must come from
    // the heap; the sent event above may live on the stack.
    QCoreApplication::postEvent(qApp, new QFileOpenEvent(QStringLiteral("/p/q r.png")));
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("/p/q r.png"));
}

void TestAppEvents::mousePressSignalBeforeWidget()
{
    // Declared before the widget and the scope object, so it is destroyed after both and neither
    // can write to a dead list.
    QStringList log;
    PressRecorder widget(&log);
    // The application outlives the test: the connection ends with `log`,
    // also when a check returns early.
    QObject scope;
    connect(App::instance(), &App::mouseButtonPress, &scope, [&log] { log << QStringLiteral("signal"); });

    App::postMousePress(&widget, 5, 6, Qt::LeftButton, Qt::LeftButton);
    QTRY_COMPARE(log, (QStringList { "signal", "widget" }));
    QCOMPARE(widget.pressPoints, QList<QPoint> { QPoint(5, 6) });
}

// Each lambda notes the flag at the moment its signal arrives. The expected "deactivated/inactive"
// therefore proves that the flag changes before the signal goes out; the other order would log
// "deactivated/active".
void TestAppEvents::activationSignalsAndInactiveFlag()
{
    App* app = App::instance();
    QStringList log;
    QObject scope;
    connect(app, &App::applicationDeactivated, &scope,
        [&] { log << QStringLiteral("deactivated") + (app->isInactive() ? "/inactive" : "/active"); });
    connect(app, &App::applicationActivated, &scope,
        [&] { log << QStringLiteral("activated") + (app->isInactive() ? "/inactive" : "/active"); });

    QCoreApplication::postEvent(app, new QEvent(QEvent::ApplicationDeactivate));
    // Waits for the first signal before the flag is checked and the opposite event is posted; with
    // both events queued together the flag could already be back.
    QTRY_COMPARE(log.size(), 1);
    QVERIFY(app->isInactive());
    QCoreApplication::postEvent(app, new QEvent(QEvent::ApplicationActivate));
    QTRY_COMPARE(log.size(), 2);
    QVERIFY(!app->isInactive());
    QCOMPARE(log, (QStringList { "deactivated/inactive", "activated/active" }));
}

void TestAppEvents::exposeEmitsSignal()
{
    QSignalSpy spy(App::instance(), &App::applicationExposed);
    // The window is never shown, so the expose event is posted by hand. The spy listens to the
    // application and not to this window, hence the check for at least one signal instead of
    // exactly one.
    QWindow window;
    QCoreApplication::postEvent(&window, new QExposeEvent(QRegion(0, 0, 10, 10)));
    QTRY_VERIFY(spy.count() >= 1);
}

// The two slot calls leave nothing to compare: the test passes when they return normally although
// no main widget is set.
void TestAppEvents::overlayWithoutMainWidgetDoesNothing()
{
    QCOMPARE(App::instance()->mainWidget(), static_cast<QWidget*>(nullptr));
    App::instance()->slotSetBlendMainWidget(true);
    App::instance()->slotSetBlendMainWidget(false);
}

void TestAppEvents::overlayCoversMainWidget()
{
    QWidget main;
    main.resize(800, 600);
    main.show();
    App::instance()->setBlendMainWidget(&main);
    QCOMPARE(App::instance()->mainWidget(), &main);

    auto blender = main.findChild<QMWidgets::BlenderWidget*>(QStringLiteral("MainWidgetBlender"));
    QVERIFY(blender);
    QVERIFY(blender->autoFillBackground());
    // isVisibleTo() tells whether the overlay would show along with its parent, so the answer does
    // not depend on whether the main widget is on the screen.
    QVERIFY(!blender->isVisibleTo(&main));

    App::instance()->slotSetBlendMainWidget(true);
    QVERIFY(blender->isVisibleTo(&main));
    QCOMPARE(blender->geometry(), QRect(0, 0, 800, 600));
    // Equal minimum and maximum sizes fix the overlay at the size of the main widget, here 800 x
    // 600.
    QCOMPARE(blender->minimumSize(), QSize(800, 600));
    QCOMPARE(blender->maximumSize(), QSize(800, 600));
    QCOMPARE(main.children().last(), blender); // raised above its siblings

    App::instance()->slotSetBlendMainWidget(false);
    QVERIFY(!blender->isVisibleTo(&main));

    // Each registration brings a new overlay; the old one stays where it was.
    App::instance()->setBlendMainWidget(&main);
    QCOMPARE(main.findChildren<QMWidgets::BlenderWidget*>().size(), 2);
}

void TestAppEvents::overlayGoneWithMainWidget()
{
    // Made on the heap so that it can be deleted in the middle of the test. Afterwards the
    // application must report null instead of a dangling pointer, and a late request for the
    // overlay must still return.
    auto main = new QWidget;
    App::instance()->setBlendMainWidget(main);
    delete main;
    QCOMPARE(App::instance()->mainWidget(), static_cast<QWidget*>(nullptr));
    App::instance()->slotSetBlendMainWidget(true);
}

// Each axis is decided by itself: a negative value stands for the middle, so (-5, 7) gives (50,
// 7). Zero is a real position, and a point outside the widget is not clamped.
void TestAppEvents::clickPoint_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QPoint>("expected");

    // The widget is 101 x 51.
    QTest::newRow("both negative: centre") << -1 << -1 << QPoint(50, 25);
    QTest::newRow("x given") << 10 << -1 << QPoint(10, 25);
    QTest::newRow("y given") << -5 << 7 << QPoint(50, 7);
    QTest::newRow("zero stays") << 0 << 0 << QPoint(0, 0);
    QTest::newRow("outside stays") << 200 << 300 << QPoint(200, 300);
}

void TestAppEvents::clickPoint()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QPoint, expected);

    QStringList log;
    PressRecorder widget(&log);
    QCOMPARE(App::clickPoint(&widget, x, y), expected);
}

void TestAppEvents::simulateClickPostsPressAndRelease()
{
    QStringList log;
    PressRecorder widget(&log);
    App::simulateClick(&widget, -1, -1, Qt::LeftButton, Qt::LeftButton);
    QVERIFY2(widget.pressPoints.isEmpty(), "posted, so nothing happens before the event loop runs");
    // Waiting for the release is enough: posted events of equal priority arrive in the order they
    // were posted, so the press has been handled by then.
    QTRY_COMPARE(widget.releasePoints.size(), 1);
    QCOMPARE(widget.pressPoints, QList<QPoint> { QPoint(50, 25) });
    QCOMPARE(widget.releasePoints, QList<QPoint> { QPoint(50, 25) });

    // A null widget is accepted and the call simply returns.
    App::simulateClick(nullptr, -1, -1, Qt::LeftButton, Qt::LeftButton);
}

// The shorter side alone decides what is small, whichever way the screen is turned, and the limit
// lies between 479 and 480: 1024 x 479 is small, 480 x 480 is not. An empty size counts as small.
void TestAppEvents::screenQueries_data()
{
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("shortSide");
    QTest::addColumn<int>("longSide");

    QTest::newRow("1024 x 479 is small") << QSize(1024, 479) << true << 479 << 1024;
    QTest::newRow("479 x 1024 is small") << QSize(479, 1024) << true << 479 << 1024;
    QTest::newRow("480 x 480 is not small") << QSize(480, 480) << false << 480 << 480;
    QTest::newRow("800 x 600") << QSize(800, 600) << false << 600 << 800;
    QTest::newRow("320 x 240 phone") << QSize(320, 240) << true << 240 << 320;
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false << 1080 << 1920;
    QTest::newRow("no screen") << QSize(0, 0) << true << 0 << 0;
}

void TestAppEvents::screenQueries()
{
    QFETCH(QSize, desktop);
    QFETCH(bool, small);
    QFETCH(int, shortSide);
    QFETCH(int, longSide);

    // The size is passed in, so these results do not depend on the screen of the machine that runs
    // the test.
    QCOMPARE(App::isSmallScreen(desktop), small);
    QCOMPARE(App::screenShortSide(desktop), shortSide);
    QCOMPARE(App::screenLongSide(desktop), longSide);
}

void TestAppEvents::screenQueriesOfThisDesktop()
{
    // The offscreen platform has one 800 x 600 screen.
    QCOMPARE(App::desktopSize(), QSize(800, 600));
    // Without an argument the queries measure the real desktop. Its short side of 600 is above the
    // limit, and a width of 800 over a height of 600 makes it landscape.
    QVERIFY(!App::isSmallScreen());
    QCOMPARE(App::screenShortSide(), 600);
    QCOMPARE(App::desktopShortSide(), 600);
    QCOMPARE(App::screenLongSide(), 800);
    QVERIFY(App::isLandscape());
    QVERIFY(!App::isPortrait());
    QCOMPARE(App::devicePixelRatio(), 1.0);
}

// The input has the form of the __DATE__ macro, which pads a one-digit day with a blank: "Aug  3
// 2019" has two blanks in a row. The result has no padding at all, as in "8/3/2019".
void TestAppEvents::buildDateText_data()
{
    QTest::addColumn<QString>("compilerDate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    QTest::newRow("two-digit day") << "Aug 30 2019"
                                   << "8/30/2019" << QDate(2019, 8, 30);
    QTest::newRow("one-digit day padded") << "Aug  3 2019"
                                          << "8/3/2019" << QDate(2019, 8, 3);
    QTest::newRow("December") << "Dec 31 2019"
                              << "12/31/2019" << QDate(2019, 12, 31);
    QTest::newRow("January") << "Jan  1 2020"
                             << "1/1/2020" << QDate(2020, 1, 1);
    QTest::newRow("October") << "Oct 10 2024"
                             << "10/10/2024" << QDate(2024, 10, 10);
    QTest::newRow("February leap day") << "Feb 29 2024"
                                       << "2/29/2024" << QDate(2024, 2, 29);
}

void TestAppEvents::buildDateText()
{
    QFETCH(QString, compilerDate);
    QFETCH(QString, text);
    QFETCH(QDate, date);

    QCOMPARE(App::buildDateText(compilerDate), text);
    // Reading the text back shows that the month stands first: "8/3/2019" must become 3 August and
    // not 8 March.
    QCOMPARE(QDate::fromString(App::buildDateText(compilerDate), QStringLiteral("M/d/yyyy")), date);
}

void TestAppEvents::buildDateOfThisBuild()
{
    const QDate built = App::buildDate();
    QVERIFY(built.isValid());
    QVERIFY(built <= QDate::currentDate());
    // A date parsed into the wrong century would still be valid and not in the future; this lower
    // bound catches it.
    QVERIFY(built.year() >= 2024);
    QCOMPARE(built.toString(QStringLiteral("M/d/yyyy")), App::buildDateText());
}

void TestAppEvents::logFileHandlerLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("ending"); // after the time stamp; empty: no line

    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("a.cpp") << " Warning: x, a.cpp";
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("b.cpp") << " Debug: x, b.cpp";
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("c.cpp") << " Critical: x, c.cpp";
    // Without a source file the line still ends in the comma and blank, with nothing after them.
    QTest::newRow("no source file") << int(QtWarningMsg) << QByteArray() << " Warning: x, ";
    QTest::newRow("info writes nothing") << int(QtInfoMsg) << QByteArray("a.cpp") << "";
}

void TestAppEvents::logFileHandlerLines()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(QString, ending);

    // Each row starts without a log file, so the lines read later come from this one call.
    QFile::remove(protocolFile());
    // The context stores only the pointer, so `file` must stay alive until the handler has run. An
    // empty array becomes a null pointer, which is what Qt passes when it has no file name.
    const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), 12, "f", "default");
    App::logFileMessageHandler(QtMsgType(type), context, QStringLiteral("x"));

    const QStringList lines = protocolLines();
    if (ending.isEmpty()) {
        QVERIFY(lines.isEmpty());
        return;
    }
    QCOMPARE(lines.size(), 1);
    const QRegularExpression stamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d-\\d\\d:\\d\\d"));
    const QRegularExpressionMatch match = stamp.match(lines.first());
    QVERIFY2(match.hasMatch(), qPrintable(lines.first()));
    // The pattern is anchored at the start, so the captured length is also where the rest begins:
    // a stamp like "30.08.19-14:05" takes 14 characters.
    QCOMPARE(lines.first().mid(match.capturedLength()), ending);
    // The pattern checks digits only and would accept "99.99.99-99:99"; parsing also demands a
    // real date and time.
    QVERIFY(QDateTime::fromString(match.captured(), QStringLiteral("dd.MM.yy-hh:mm")).isValid());
}

void TestAppEvents::installedHandlers()
{
    QFile::remove(protocolFile());
    // Installing a handler returns the previous one. QtTest's own handler is kept here so that it
    // can be put back.
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);

    App::installLogFileMessageHandler();
    qWarning("to the log");
    App::installSilentMessageHandler();
    qWarning("to nowhere");
    // Restores QtTest's handler before the first check, so a failure is still reported, and yields
    // the silent handler for the comparison.
    const QtMessageHandler silent = qInstallMessageHandler(testHandler);

    QVERIFY(silent == &QMWidgets::nullMessageHandler);
    const QStringList lines = protocolLines();
    QCOMPARE(lines.size(), 1);
    // The search stops at the comma, because the file name after it may be empty, depending on how
    // Qt was told to record message contexts.
    QVERIFY(lines.first().contains(QLatin1String(" Warning: to the log, ")));
}

void TestAppEvents::findWidgetByClassName()
{
    QCOMPARE(App::findWidgetByClassName(QStringLiteral("NoSuchClass")), static_cast<QWidget*>(nullptr));

    QWidget first;
    QWidget second;
    // The marker lies two levels deep in the second window, so a search through the first window
    // or through direct children only would miss it.
    auto inner = new QWidget(&second);
    auto marker = new MarkerFrame;
    marker->setParent(inner);
    QCOMPARE(App::findWidgetByClassName(QStringLiteral("MarkerFrame")), marker);
    QCOMPARE(App::findWidgetByClassName(QStringLiteral("markerframe")), static_cast<QWidget*>(nullptr));

    // A window of the class itself is found as well.
    MarkerFrame window;
    // Removes the nested widget first; with two matches alive the result would depend on the
    // search order. Deleting it also takes it out of its parent, so it is not deleted twice.
    delete marker;
    QCOMPARE(App::findWidgetByClassName(QStringLiteral("MarkerFrame")), &window);
}

// The relation is strict and one-way: a widget is not its own descendant, depth does not matter,
// and null descends from nothing.
void TestAppEvents::isDescendantOf()
{
    QWidget root;
    auto child = new QWidget(&root);
    auto grandChild = new QLabel(child);
    QWidget other;

    QVERIFY(App::isDescendantOf(child, &root));
    QVERIFY(App::isDescendantOf(grandChild, &root));
    QVERIFY(!App::isDescendantOf(&root, &root));
    QVERIFY(!App::isDescendantOf(grandChild, &other));
    QVERIFY(!App::isDescendantOf(&root, grandChild));
    QVERIFY(!App::isDescendantOf(nullptr, &root));
}

// Nothing before this test asks for the language, so its first query is the
// one that creates the translations manager.
void TestAppEvents::languageChosenOnFirstQuery()
{
    App* app = App::instance();
    // Must be stored before the first language() call, which reads it. The full locale "ru_RU" is
    // cut to "ru", and the short form is written back to the setting.
    app->setSetting(QStringLiteral("Language"), QStringLiteral("ru_RU"));
    QCOMPARE(app->language(), QStringLiteral("ru"));
    QCOMPARE(app->setting(QStringLiteral("Language"), QString()).toString(), QStringLiteral("ru"));

    // A language set after that first decision stays in force and is not replaced by the stored
    // one.
    app->setLanguage(QStringLiteral("de"));
    QCOMPARE(app->language(), QStringLiteral("de"));
}

// The .moc file has to be included below because classes with Q_OBJECT are defined in this source
// file and not in a header.
GW_TEST_MAIN_APP(TestAppEvents, QMWidgets::App)
#include "tst_appevents.moc"
