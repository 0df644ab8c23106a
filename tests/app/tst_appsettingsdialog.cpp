/*
 * Checks how the settings dialog and its static readers work with the application's stored
 * settings. The readers return the stored value, or a default when the key is missing; the dialog
 * fills its controls from the same settings and writes them back only when Ok accepts. The store
 * is shared by all tests, so init() empties it before each one. Most tests change the controls,
 * click a button and then look at the stored keys, or at what a dialog shows afterwards.
 */
#include "TestSupport.h"
#include "window/AppSettingsDialog.h"

#include "ModalResponder.h"

#include "frame/App.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

namespace {

// init() wipes these keys and cancelStoresNothing() checks them. A key the dialog stores but this
// list lacks would carry over from one test to the next.
const QStringList AllKeys = { "KeyOpenLocation", "KeyFormat", "KeyQuality", "KeyBackground", "KeyRename",
    "KeyNewName", "KeyNumbers" };

QMWidgets::App* app()
{
    return QMWidgets::App::instance();
}

// The dialog's widgets, found the way a user finds them: by their texts.
struct Widgets {
    // A lookup that finds nothing leaves its pointer null, and when several widgets match in one
    // of the loops, the last one wins. The dialog owns the widgets, so this struct must not be
    // used after the dialog is gone.
    explicit Widgets(AppSettingsDialog& dialog)
    {
        openLocation = dialog.findChild<QCheckBox*>();
        const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
        // The format box is known by its first item, JPEG; any other combo box is taken for the
        // numbers box, so a third one in the dialog would upset this.
        for (QComboBox* combo : combos)
            (combo->itemText(0) == QLatin1String("JPEG") ? format : numbers) = combo;
        quality = dialog.findChild<QMWidgets::ComboSlider*>();
        background = dialog.findChild<QMWidgets::ColorWidget*>();
        // A spin box holds a line edit of its own as a child. Skipping those leaves the field for
        // the new name.
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(edit->parent()))
                newName = edit;
        for (QGroupBox* box : dialog.findChildren<QGroupBox*>())
            if (box->title() == QLatin1String("Rename"))
                rename = box;
        // Labels are matched by their exact text, colon included. If the dialog's wording changes,
        // the pointer stays null and complete() returns false.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == QLatin1String("Quiality:"))
                qualityLabel = label;
            else if (label->text() == QLatin1String("Background:"))
                backgroundLabel = label;
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String("Ok"))
                ok = button;
            else if (button->text() == QLatin1String("Cancel"))
                cancel = button;
        }
    }

    // Checked before the pointers are used, so that a renamed or removed widget shows as a failed
    // check and not as a crash on a null pointer.
    bool complete() const
    {
        return openLocation && format && numbers && quality && background && newName && rename && qualityLabel
            && backgroundLabel && ok && cancel;
    }

    QCheckBox* openLocation = nullptr;
    QComboBox* format = nullptr;
    QComboBox* numbers = nullptr;
    QMWidgets::ComboSlider* quality = nullptr;
    QMWidgets::ColorWidget* background = nullptr;
    QLineEdit* newName = nullptr;
    QGroupBox* rename = nullptr;
    QLabel* qualityLabel = nullptr;
    QLabel* backgroundLabel = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

} // namespace

class TestAppSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstRunDefaults();
    void buildsTheWindow();
    void formatEnablesQualityAndBackground_data();
    void formatEnablesQualityAndBackground();
    void okStoresEveryValue();
    void cancelStoresNothing();
    void readersReturnStoredValuesUnchecked();
    void newNameWithNulIsRefused();
};

// Qt Test calls this before every test function and every data row. The keys are removed from the
// underlying QSettings, where the application name is their prefix, while setting() takes the bare
// key. The second loop confirms that nothing is left to be read that way.
void TestAppSettingsDialog::init()
{
    for (const QString& key : AllKeys)
        app()->settings()->remove(QCoreApplication::applicationName() + QLatin1Char('/') + key);
    app()->settings()->sync();
    for (const QString& key : AllKeys)
        QVERIFY2(!app()->setting(key).isValid(), qPrintable(key));
}

void TestAppSettingsDialog::firstRunDefaults()
{
    // With no key stored, the readers must give the defaults without any dialog, and the dialog
    // below must show the same ones.
    QCOMPARE(AppSettingsDialog::openLocation(), true);
    QCOMPARE(AppSettingsDialog::format(), QStringLiteral("JPEG"));
    QCOMPARE(AppSettingsDialog::quality(), 90);
    QCOMPARE(AppSettingsDialog::background(), QColor(Qt::white));
    QCOMPARE(AppSettingsDialog::rename(), false);
    QCOMPARE(AppSettingsDialog::newName(), QStringLiteral("NewName"));
    QCOMPARE(AppSettingsDialog::numbers(), 0);

    AppSettingsDialog dialog;
    Widgets w(dialog);
    QVERIFY(w.complete());
    QVERIFY(w.openLocation->isChecked());
    QCOMPARE(w.format->currentText(), QStringLiteral("JPEG"));
    QCOMPARE(w.quality->value(), 90);
    QCOMPARE(w.background->color(), QColor(Qt::white));
    QVERIFY(!w.rename->isChecked());
    QCOMPARE(w.newName->text(), QStringLiteral("NewName"));
    // The stored number is an index into this box, so 0 shows as All.
    QCOMPARE(w.numbers->currentText(), QStringLiteral("All"));
}

void TestAppSettingsDialog::buildsTheWindow()
{
    AppSettingsDialog dialog;
    Widgets w(dialog);
    QVERIFY(w.complete());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Glintwave Settings"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::Tool));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    QStringList formats;
    for (int i = 0; i < w.format->count(); ++i)
        formats << w.format->itemText(i);
    QCOMPARE(formats, QStringList({ "JPEG", "PNG", "BMP", "TIFF", "PPM", "XPM" }));
    // The order All, Odd, Even is part of what is stored: KeyNumbers holds the index, so
    // reordering the items would change the meaning of settings already saved.
    QCOMPARE(w.numbers->count(), 3);
    QCOMPARE(w.numbers->itemText(1), QStringLiteral("Odd"));
    QCOMPARE(w.numbers->itemText(2), QStringLiteral("Even"));
    // Both buttons carry the same object name, so it cannot tell them apart; Widgets goes by their
    // texts.
    QCOMPARE(w.ok->objectName(), QStringLiteral("PushButton"));
    QCOMPARE(w.cancel->objectName(), QStringLiteral("PushButton"));
    QVERIFY(w.rename->isCheckable());
    QCOMPARE(w.quality->width(), 140);
    QCOMPARE(w.background->width(), 140);
}

// A format added to the dialog needs a row here, an entry in the list the test loops over, and one
// in the list in buildsTheWindow().
void TestAppSettingsDialog::formatEnablesQualityAndBackground_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("quality");
    QTest::addColumn<bool>("background");

    // The quality is JPEG's alone; the background is what every format
    // without transparency is laid over, and XPM's partly transparent
    // pixels.
    QTest::newRow("JPEG") << "JPEG" << true << true;
    QTest::newRow("BMP") << "BMP" << false << true;
    QTest::newRow("PPM") << "PPM" << false << true;
    QTest::newRow("PNG") << "PNG" << false << false;
    QTest::newRow("TIFF") << "TIFF" << false << false;
    QTest::newRow("XPM") << "XPM" << false << true;
}

void TestAppSettingsDialog::formatEnablesQualityAndBackground()
{
    QFETCH(QString, format);
    QFETCH(bool, quality);
    QFETCH(bool, background);

    // From every other format, whichever way its controls were.
    for (const QString& before : QStringList { "JPEG", "PNG", "BMP", "TIFF", "PPM", "XPM" }) {
        // Choosing the current format again changes nothing, so it would test no switch. That
        // leaves five starting formats for each row.
        if (before == format)
            continue;
        AppSettingsDialog dialog;
        Widgets w(dialog);
        // Going through another format first matters most for JPEG: a fresh dialog already stands
        // on it, and selecting it directly would not change the box. Coming from PNG to BMP, the
        // background must go from disabled to enabled.
        w.format->setCurrentText(before);
        w.format->setCurrentText(format);
        QCOMPARE(w.format->currentText(), format);
        QCOMPARE(w.quality->isEnabled(), quality);
        QCOMPARE(w.qualityLabel->isEnabled(), quality);
        QCOMPARE(w.background->isEnabled(), background);
        QCOMPARE(w.backgroundLabel->isEnabled(), background);
    }
}

void TestAppSettingsDialog::okStoresEveryValue()
{
    {
        // The inner block destroys this dialog before the checks, so what they find can only come
        // from the settings.
        AppSettingsDialog dialog;
        Widgets w(dialog);
        dialog.show();
        w.format->setCurrentText(QStringLiteral("PNG"));
        // PNG has just disabled the quality control, yet its value can still be set and must still
        // be stored. Every value chosen here differs from its default, so a key that is not
        // written cannot pass unnoticed.
        w.quality->setValue(75);
        w.rename->setChecked(true);
        w.newName->setText(QStringLiteral("Trip"));
        w.numbers->setCurrentIndex(1);
        w.background->setColor(Qt::black);
        w.openLocation->setChecked(false);
        QTest::mouseClick(w.ok, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    QCOMPARE(app()->setting("KeyFormat"), QVariant(QStringLiteral("PNG")));
    // Numbers and flags are converted before they are compared, since QSettings may hand them back
    // as text.
    QCOMPARE(app()->setting("KeyQuality").toInt(), 75);
    QCOMPARE(app()->setting("KeyRename").toBool(), true);
    QCOMPARE(app()->setting("KeyNewName"), QVariant(QStringLiteral("Trip")));
    QCOMPARE(app()->setting("KeyNumbers").toInt(), 1);
    // The colour is stored as its text name, not as a QColor.
    QCOMPARE(app()->setting("KeyBackground"), QVariant(QStringLiteral("#000000")));
    QCOMPARE(app()->setting("KeyOpenLocation").toBool(), false);

    // A second dialog shows what the first one stored.
    AppSettingsDialog again;
    Widgets w(again);
    again.show();
    QCOMPARE(w.format->currentText(), QStringLiteral("PNG"));
    // Loading PNG from the settings must disable the quality just as choosing it by hand does,
    // without losing the stored 75.
    QVERIFY(!w.quality->isEnabled());
    QCOMPARE(w.quality->value(), 75);
    QVERIFY(w.rename->isChecked());
    QCOMPARE(w.newName->text(), QStringLiteral("Trip"));
    QCOMPARE(w.numbers->currentText(), QStringLiteral("Odd"));
    QCOMPARE(w.background->color(), QColor(Qt::black));
    QVERIFY(!w.openLocation->isChecked());
}

void TestAppSettingsDialog::cancelStoresNothing()
{
    AppSettingsDialog dialog;
    Widgets w(dialog);
    dialog.show();
    w.format->setCurrentText(QStringLiteral("PNG"));
    w.quality->setValue(10);
    w.newName->setText(QStringLiteral("Trip"));
    QTest::mouseClick(w.cancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Not even the defaults may be written: every key must still be absent.
    for (const QString& key : AllKeys)
        QVERIFY2(!app()->setting(key).isValid(), qPrintable(key));

    // Shown again, the dialog drops the unsaved edits.
    dialog.show();
    // It is the same dialog object, so the pointers in w still hold. With nothing stored, filling
    // the controls again brings back the defaults.
    QCOMPARE(w.format->currentText(), QStringLiteral("JPEG"));
    QCOMPARE(w.quality->value(), 90);
    QCOMPARE(w.newName->text(), QStringLiteral("NewName"));
}

void TestAppSettingsDialog::readersReturnStoredValuesUnchecked()
{
    // Three values the dialog itself would not produce: a quality above its limit, a format
    // missing from the box and a text that names no colour. The readers pass them on as they are,
    // so code that calls a reader has to expect such values.
    app()->setSetting("KeyQuality", 500);
    app()->setSetting("KeyFormat", QStringLiteral("WEBP"));
    app()->setSetting("KeyBackground", QStringLiteral("no colour"));
    QCOMPARE(AppSettingsDialog::quality(), 500);
    QCOMPARE(AppSettingsDialog::format(), QStringLiteral("WEBP"));
    QVERIFY(!AppSettingsDialog::background().isValid());

    AppSettingsDialog dialog;
    Widgets w(dialog);
    // The control limits the stored 500 to its maximum of 100, although the reader still returns
    // 500.
    QCOMPARE(w.quality->value(), 100);
    QCOMPARE(w.format->currentText(), QStringLiteral("JPEG")); // no such item: the box stays
    // Ok writes what the controls hold, not what was read, so saving replaces 500 with 100 and
    // WEBP with JPEG.
    QTest::mouseClick(w.ok, Qt::LeftButton);
    QCOMPARE(AppSettingsDialog::quality(), 100);
    QCOMPARE(AppSettingsDialog::format(), QStringLiteral("JPEG"));
}

void TestAppSettingsDialog::newNameWithNulIsRefused()
{
    // A known name is stored first, so that a refused save which still wrote something would show.
    app()->setSetting("KeyNewName", QStringLiteral("Trip"));
    AppSettingsDialog dialog;
    Widgets w(dialog);
    dialog.show();
    w.newName->setText(QStringLiteral("a") + QChar(QChar::Null) + QStringLiteral("b"));
    // A QString carries its length, so the NUL counts as a character. The size of 3 proves that
    // the field kept it and that the refusal comes from the Ok button's check.
    QCOMPARE(w.newName->text().size(), 3);

    // Must exist before the click: the message box is modal and holds up the click until it is
    // answered.
    GwTest::ModalResponder box(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
    QTest::mouseClick(w.ok, Qt::LeftButton);
    QVERIFY(box.answered());
    QVERIFY2(box.seenText().contains(QStringLiteral("Can not name the photos")), qPrintable(box.seenText()));
    // The dialog stays open for the name to be corrected, and nothing of it
    // was stored.
    QVERIFY(dialog.isVisible());
    QCOMPARE(app()->setting("KeyNewName"), QVariant(QStringLiteral("Trip")));

    // The same dialog must accept the corrected name, so a refusal may not leave it unable to
    // close.
    w.newName->setText(QStringLiteral("ab"));
    QTest::mouseClick(w.ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(app()->setting("KeyNewName"), QVariant(QStringLiteral("ab")));
}

// The application class is named here because app() relies on a QMWidgets::App instance.
GW_TEST_MAIN_APP(TestAppSettingsDialog, QMWidgets::App)
#include "tst_appsettingsdialog.moc"
