/*
 * Checks the helpers that style buttons and those that turn a stored transparency number into a
 * window's opacity. The style tests work on a local widget alone. The transparency tests pass
 * their data through App's settings: they write or remove the keys first, then apply the helper to
 * a new widget and read windowOpacity() back. Settings outlive a test function, so each one sets
 * up the keys it depends on.
 */
#include "TestSupport.h"
#include "frame/App.h"
#include "frame/WidgetStyle.h"

#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using QMWidgets::App;

class TestWidgetStyle : public QObject {
    Q_OBJECT

private slots:
    void objectNameAndToolTip();
    void pushButtonStyle();
    void toolButtonStyle();
    void transparency_data();
    void transparency();
    void transparencyKeysApart();
};

void TestWidgetStyle::objectNameAndToolTip()
{
    QWidget widget;
    widget.setToolTip(QStringLiteral("earlier"));

    // An empty tip leaves the earlier tool tip in place, while the object name is replaced.
    QMWidgets::setObjectNameAndToolTip(&widget, QStringLiteral("Name"), QString());
    QCOMPARE(widget.objectName(), QStringLiteral("Name"));
    QCOMPARE(widget.toolTip(), QStringLiteral("earlier"));

    QMWidgets::setObjectNameAndToolTip(&widget, QStringLiteral("Other"), QStringLiteral("tip"));
    QCOMPARE(widget.objectName(), QStringLiteral("Other"));
    QCOMPARE(widget.toolTip(), QStringLiteral("tip"));
}

void TestWidgetStyle::pushButtonStyle()
{
    QPushButton button(QStringLiteral("A rather long caption\nover two lines"));
    QMWidgets::setPushButtonStyle(&button);
    QCOMPARE(button.objectName(), QStringLiteral("PushButton"));
    QVERIFY(button.isFlat());
    QCOMPARE(button.minimumHeight(), 32);
    // Qt holds a resize within the minimum size, so asking for 10 must still give at least 32.
    button.resize(10, 10);
    QVERIFY(button.height() >= 32);
    // It may still grow with its content.
    QVERIFY(button.maximumHeight() > 32);
}

void TestWidgetStyle::toolButtonStyle()
{
    QPushButton button(QStringLiteral("A caption far wider than thirty-two pixels"));
    const QString earlierName = QStringLiteral("Kept");
    button.setObjectName(earlierName);
    QMWidgets::setToolButtonStyle(&button);
    QVERIFY(button.isFlat());
    // Showing lets Qt fit a window to its size hint, which this caption would make far wider; the
    // size must stay 32 x 32 all the same.
    button.show();
    QCOMPARE(button.size(), QSize(32, 32));
    QCOMPARE(button.objectName(), earlierName);
}

void TestWidgetStyle::transparency_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<qreal>("opacity");

    // The numeric rows follow 1 - (stored - 30) / 100, held between 0 and 1: 60 gives 0.7, 0 would
    // give 1.3 and ends at 1.0, 200 would give -0.7 and ends at 0.0. A missing key acts like 35.
    QTest::newRow("nothing stored: 0.95") << QVariant() << 0.95;
    QTest::newRow("35 stored") << QVariant(35) << 0.95;
    QTest::newRow("0 is opaque, clamped") << QVariant(0) << 1.0;
    QTest::newRow("30 is opaque") << QVariant(30) << 1.0;
    QTest::newRow("100 gives 0.3") << QVariant(100) << 0.3;
    QTest::newRow("130 is transparent") << QVariant(130) << 0.0;
    QTest::newRow("200 clamped to transparent") << QVariant(200) << 0.0;
    QTest::newRow("text counts as 0") << QVariant(QStringLiteral("abc")) << 1.0;
    QTest::newRow("number as text") << QVariant(QStringLiteral("60")) << 0.7;
}

void TestWidgetStyle::transparency()
{
    QFETCH(QVariant, stored);
    QFETCH(qreal, opacity);

    App* app = App::instance();
    const QStringList keys = { QStringLiteral("TransparencyParameters/ChartDialogs"),
        QStringLiteral("TransparencyParameters/ContextMenus") };
    for (const QString& key : keys) {
        // An invalid value means that the key must be absent. Without the removal, the number
        // stored by an earlier row would still be read.
        if (stored.isValid())
            app->setSetting(key, stored);
        else
            app->settings()->remove(QCoreApplication::applicationName() + '/' + key);
    }

    // The toolkit keeps the opacity in steps of 1/255.
    const qreal step = 1.0 / 255;

    QWidget dialog;
    QMWidgets::applyDialogTransparency(&dialog);
    QVERIFY2(std::abs(dialog.windowOpacity() - opacity) <= step,
        qPrintable(QString::number(dialog.windowOpacity())));

    QWidget window;
    auto holder = new QWidget(&window);
    auto first = new QMenu(holder);
    // This menu sits one widget deeper than the first, so the helper has to search below the
    // window's direct children.
    auto second = new QMenu(new QWidget(holder));
    QMWidgets::applyContextMenuTransparency(&window);
    for (QWidget* widget : { &window, static_cast<QWidget*>(first), static_cast<QWidget*>(second) })
        QVERIFY2(std::abs(widget->windowOpacity() - opacity) <= step,
            qPrintable(QString::number(widget->windowOpacity())));
}

void TestWidgetStyle::transparencyKeysApart()
{
    App* app = App::instance();
    // Three different values make a mixed-up key visible: 100 gives 0.3, 0 gives 1.0, and 130 from
    // the third key would give 0.0.
    app->setSetting(QStringLiteral("TransparencyParameters/ChartDialogs"), 100);
    app->setSetting(QStringLiteral("TransparencyParameters/ContextMenus"), 0);
    app->setSetting(QStringLiteral("TransparencyParameters/UltraRadioPopups"), 130);

    QWidget dialog;
    QMWidgets::applyDialogTransparency(&dialog);
    QVERIFY(std::abs(dialog.windowOpacity() - 0.3) <= 1.0 / 255);
    QWidget menuOwner;
    QMWidgets::applyContextMenuTransparency(&menuOwner);
    QCOMPARE(menuOwner.windowOpacity(), 1.0);
}

GW_TEST_MAIN_APP(TestWidgetStyle, QMWidgets::App)
#include "tst_widgetstyle.moc"
