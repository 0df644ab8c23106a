/*
 * Drives SettingsDialog through its static page registry, its XML settings files and its buttons.
 * Small test pages are registered under a tab name and keep one value under their own element tag,
 * so a test can save, load or apply and then look at the page or at the bytes on disk. The
 * registry outlives a single test: init() requires it to be empty, and cleanup() deletes the pages
 * still alive, which also unregisters them. Pages are registered before the call under test, and
 * responders for modal windows are set up before the click that opens them.
 */
#include "ModalResponder.h"
#include "TestSupport.h"

#include "frame/App.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsWidget.h"

#include "XmlGuard.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace QMWidgets;

namespace {

// A page holding one text, stored as the attribute "value" of its element.
class TextPage : public SettingsWidget {
public:
    explicit TextPage(const QString& tag, const QString& value = QString())
        : m_tag(tag)
        , m_value(value)
    {
    }
    void load(const QDomNode& element) override
    {
        // A missing attribute gives an empty string. The counter tells a page that was handed an
        // element from one left alone, even where the value would be the same.
        m_value = element.toElement().attribute("value");
        ++loads;
    }
    QDomElement save(QDomDocument& document) override
    {
        QDomElement element = document.createElement(m_tag);
        element.setAttribute("value", m_value);
        return element;
    }
    QString pageName() const override { return m_tag; }
    void slotApply() override { ++applies; }

    QString value() const { return m_value; }
    int loads = 0;
    int applies = 0;

private:
    QString m_tag;
    QString m_value;
};

// A page holding one text as the text of its element.
class BodyPage : public SettingsWidget {
public:
    explicit BodyPage(const QString& tag, const QString& value = QString())
        : m_tag(tag)
        , m_value(value)
    {
    }
    void load(const QDomNode& element) override { m_value = element.toElement().text(); }
    QDomElement save(QDomDocument& document) override
    {
        QDomElement element = document.createElement(m_tag);
        element.appendChild(document.createTextNode(m_value));
        return element;
    }
    QString pageName() const override { return m_tag; }
    QString value() const { return m_value; }

private:
    QString m_tag;
    QString m_value;
};

// Returns a null string if the file cannot be opened. The callers expect text that is not empty,
// so a missing file still fails their checks.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failed QVERIFY leaves just this helper; the calling test is marked as failed but runs on.
    // WriteOnly empties an existing file, so a second call for the same path replaces the content.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A settings file for the page "keep" with the value "new", padded with a
// comment to exactly `size` bytes.
QByteArray paddedSettings(qint64 size)
{
    // The head takes 33 bytes and the tail 14, so a size of 100 gets 53 padding characters, and a
    // size below 47 cannot be met. The padding must not contain "--", which XML forbids inside a
    // comment.
    const QByteArray head = "<Settings><keep value=\"new\"/><!--";
    const QByteArray tail = "--></Settings>";
    return head + QByteArray(int(size) - head.size() - tail.size(), 'x') + tail;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of the
// data-driven ones, so pages do not carry over. The temporary folder is shared by all of them, so
// a test needs its own file name, and one with rows has to overwrite or remove what the row before
// left.
class TestSettingsDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptyRegistry();
    void tabsInRegistrationOrderFileInNameOrder();
    void plainWidgetGetsOnlyATab();
    void loadMatchesByTag();
    void samePageNameBothLoad();
    void extension_data();
    void extension();
    void nonAsciiRoundTrip();
    void everyValueRoundTrips_data();
    void everyValueRoundTrips();
    void unreadableFilesChangeNothing_data();
    void unreadableFilesChangeNothing();
    void limitsLeaveRoomForSettings();
    void specialFilesAreNotOpened_data();
    void specialFilesAreNotOpened();
    void failedSaveSaysSo();
    void saveReplacesOnlyRegularFiles();
    void nameRegisteredTwiceKeepsOneTab();
    void destroyedPagesLeaveTheRegistry();
    void dialogButtons();
    void saveThroughTheDialog();
    void malformedLoadWarns();

private:
    // Builds a page from args, a TextPage unless another type is named, and registers it under
    // name. That name labels the tab, while the first constructor argument is the element tag:
    // page("B", "pageB", "b") gives a tab B and an element pageB with the value b.
    template <class Page = TextPage, class... Args> Page* page(const QString& name, Args&&... args)
    {
        auto* p = new Page(std::forward<Args>(args)...);
        m_pages << p;
        SettingsDialog::registerPage(name, p);
        return p;
    }
    // Pages a dialog took over go with it, so they are watched, not owned.
    QList<QPointer<QWidget>> m_pages;
    QTemporaryDir m_dir;
};

void TestSettingsDialog::init()
{
    QCOMPARE(SettingsDialog::registeredNames(), QStringList());
}

void TestSettingsDialog::cleanup()
{
    // A page destroyed along with its dialog has turned its QPointer null, and deleting null does
    // nothing. The others, such as a page displaced by a second one of the same name, are still
    // alive and are freed here.
    for (const QPointer<QWidget>& p : qAsConst(m_pages))
        delete p.data();
    m_pages.clear();
}

void TestSettingsDialog::emptyRegistry()
{
    SettingsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QCoreApplication::applicationName() + " Settings");
    dialog.show();
    QCOMPARE(dialog.tabWidget()->count(), 0);
    const QString path = m_dir.filePath("empty.kvsettings");
    QVERIFY(SettingsDialog::saveSettingsFile(path));
    QCOMPARE(readFile(path), QString("<Settings/>\n"));
}

void TestSettingsDialog::tabsInRegistrationOrderFileInNameOrder()
{
    // B is registered before A so that the two orders differ: the tabs read B, A while the file
    // lists pageA before pageB. Registered the other way round, both would look alike.
    page("B", "pageB", "b");
    page("A", "pageA", "a");
    SettingsDialog dialog;
    dialog.show();
    QCOMPARE(dialog.tabWidget()->count(), 2);
    QCOMPARE(dialog.tabWidget()->tabText(0), QString("B"));
    QCOMPARE(dialog.tabWidget()->tabText(1), QString("A"));
    const QString path = m_dir.filePath("order.kvsettings");
    QVERIFY(SettingsDialog::saveSettingsFile(path));
    QCOMPARE(
        readFile(path), QString("<Settings>\n <pageA value=\"a\"/>\n <pageB value=\"b\"/>\n</Settings>\n"));
}

void TestSettingsDialog::plainWidgetGetsOnlyATab()
{
    // A bare QWidget has no save() or slotApply(), so a tab is all it can get: the count is 2, yet
    // the file holds the text page alone.
    auto* plain = new QWidget;
    m_pages << plain;
    SettingsDialog::registerPage("Plain", plain);
    TextPage* text = page("Text", "text", "t");
    SettingsDialog dialog;
    dialog.show();
    QCOMPARE(dialog.tabWidget()->count(), 2);
    SettingsDialog::applyAll();
    QCOMPARE(text->applies, 1);
    const QString path = m_dir.filePath("plain.kvsettings");
    QVERIFY(SettingsDialog::saveSettingsFile(path));
    QCOMPARE(readFile(path), QString("<Settings>\n <text value=\"t\"/>\n</Settings>\n"));
}

void TestSettingsDialog::loadMatchesByTag()
{
    TextPage* first = page("First", "first");
    TextPage* second = page("Second", "second");
    const QString path = m_dir.filePath("other-root.kvsettings");
    // The root has another name than the one saving writes, the elements come in reverse of the
    // registration order, and an unknown element and loose text lie between them. None of this may
    // stop the load, as the tags decide which page gets what.
    writeFile(path, "<Other><second value=\"2\"/><unknown value=\"x\"/>text<first value=\"1\"/></Other>");
    QVERIFY(SettingsDialog::loadSettingsFile(path));
    QCOMPARE(first->value(), QString("1"));
    QCOMPARE(second->value(), QString("2"));
    QCOMPARE(first->applies, 0);
}

void TestSettingsDialog::samePageNameBothLoad()
{
    TextPage* one = page("One", "shared");
    TextPage* two = page("Two", "shared");
    const QString path = m_dir.filePath("shared.kvsettings");
    writeFile(path, "<Settings><shared value=\"s\"/></Settings>");
    QVERIFY(SettingsDialog::loadSettingsFile(path));
    QCOMPARE(one->value(), QString("s"));
    QCOMPARE(two->value(), QString("s"));
}

void TestSettingsDialog::extension_data()
{
    // The extension is matched with its case: mine.KVSETTINGS does not count as having it and
    // becomes mine.KVSETTINGS.kvsettings, while mine.kvsettings stays as it is.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("file");
    QTest::newRow("no extension") << "/x/mine"
                                  << "/x/mine.kvsettings";
    QTest::newRow("capitals") << "/x/mine.KVSETTINGS"
                              << "/x/mine.KVSETTINGS.kvsettings";
    QTest::newRow("extension") << "/x/mine.kvsettings"
                               << "/x/mine.kvsettings";
}

void TestSettingsDialog::extension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, file);
    QCOMPARE(SettingsDialog::settingsFilePath(chosen), file);
}

void TestSettingsDialog::nonAsciiRoundTrip()
{
    TextPage* p = page("Words", "words", QString::fromUtf8("Grüße, привет & <tags>"));
    const QString path = m_dir.filePath("words.kvsettings");
    QVERIFY(SettingsDialog::saveSettingsFile(path));
    TextPage* reader = page("Reader", "words");
    QVERIFY(SettingsDialog::loadSettingsFile(path));
    QCOMPARE(reader->value(), p->value());
}

void TestSettingsDialog::everyValueRoundTrips_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("escaped");
    QString controls;
    // Collects the 32 characters U+0000 to U+001F. Tab, line feed and carriage return are legal in
    // XML, but the other 29 are not, so the row expects escaping. Appending QChar by QChar keeps
    // U+0000 from ending the string.
    for (ushort code = 0; code < 0x20; ++code)
        controls += QChar(code);
    QTest::newRow("U+0001") << QString(QStringLiteral("a") + QChar(1) + QStringLiteral("b")) << true;
    QTest::newRow("every C0 control") << controls << true;
    QTest::newRow("U+FFFE and U+FFFF") << QString(QChar(0xfffe)) + QChar(0xffff) << true;
    // The x keeps the two halves apart. Side by side, D83D and DE00 would form the valid pair for
    // U+1F600, which the last row expects to be written without escaping.
    QTest::newRow("half a surrogate pair")
        << QString(QChar(0xd83d) + QStringLiteral("x") + QChar(0xde00)) << true;
    QTest::newRow("escapes beside a control")
        << QString(QStringLiteral("\\u0041 \\\\ \\u") + QChar(2) + QStringLiteral("\\")) << true;
    // Nothing here needs escaping, so the file carries no marker and the loader must leave the
    // backslashes undecoded.
    QTest::newRow("escapes alone") << QStringLiteral("C:\\u0041\\x\\") << false;
    // XML allows these characters, but a parser turns raw ones in an attribute into spaces and a
    // raw CR LF in text into one line feed. They survive both pages only if written as character
    // references.
    QTest::newRow("tab, line feed and carriage return") << QStringLiteral("a\tb\nc\rd\r\n") << false;
    QTest::newRow("a pair and DEL") << QString(QStringLiteral("\U0001F600") + QChar(0x7f)) << false;
}

void TestSettingsDialog::everyValueRoundTrips()
{
    QFETCH(QString, value);
    QFETCH(bool, escaped);
    page("Attribute", "attribute", value);
    page<BodyPage>("Body", "body", value);
    const QString path = m_dir.filePath("values.kvsettings");
    QString error;
    QVERIFY2(SettingsDialog::saveSettingsFile(path, &error), qPrintable(error));
    // Only what XML cannot hold is escaped: everything else is written as it
    // always was, and the file stays XML for any reader.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.contains("kvsettings-escaped"), escaped);
    QDomDocument plain;
    QVERIFY(plain.setContent(bytes));

    // The readers are registered after the save, so the file has one element for each tag, and
    // they start out empty, so a matching value must have come from the file.
    TextPage* attribute = page("AttributeReader", "attribute");
    BodyPage* body = page<BodyPage>("BodyReader", "body");
    QVERIFY2(SettingsDialog::loadSettingsFile(path, &error), qPrintable(error));
    QCOMPARE(attribute->value(), value);
    QCOMPARE(body->value(), value);
}

void TestSettingsDialog::unreadableFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("not XML") << QByteArray("just words") << true;
    // Breaks off after the new value, so a loader that filled pages while still parsing would
    // already have changed the page.
    QTest::newRow("cut off") << QByteArray("<Settings><keep value=\"new\"/") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("nested 30,000 deep") << "<Settings><keep value=\"new\">"
            + QByteArray("<a>").repeated(30000) + QByteArray("</a>").repeated(30000)
            + "</keep></Settings>" << true;
    QTest::newRow("entity declared") << QByteArray(
        "<!DOCTYPE Settings [<!ENTITY e \"new\">]><Settings><keep value=\"&e;\"/></Settings>")
                                     << true;
    QTest::newRow("parameter entity declared")
        << QByteArray("<!DOCTYPE Settings [<!ENTITY % p \"x\">]><Settings><keep value=\"new\"/></Settings>")
        << true;
    // The value attribute comes on top of the generated ones, which are requested up to the limit
    // itself, so the element passes it.
    QTest::newRow("more attributes than allowed") << "<Settings><keep value=\"new\""
            + GwTest::xmlAttributes(maximumXmlAttributesPerElement).toUtf8()
            + "/></Settings>" << true;
    QTest::newRow("340,000 attributes")
        << "<Settings><keep value=\"new\"" + GwTest::xmlAttributes(340000).toUtf8() + "/></Settings>" << true;
    QTest::newRow("one byte over the size limit")
        << paddedSettings(SettingsDialog::maximumSettingsFileBytes + 1) << true;
}

void TestSettingsDialog::unreadableFilesChangeNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    TextPage* keep = page("Keep", "keep", "old");
    const QString path = m_dir.filePath("bad.kvsettings");
    // The rows share one path, so a file left by another row has to go before the row that expects
    // none.
    QFile::remove(path);
    if (exists)
        writeFile(path, content);
    QString error;
    QVERIFY(!SettingsDialog::loadSettingsFile(path, &error));
    QVERIFY(error.contains(path));
    QCOMPARE(keep->value(), QString("old"));
    QCOMPARE(keep->loads, 0);
}

void TestSettingsDialog::limitsLeaveRoomForSettings()
{
    TextPage* keep = page("Keep", "keep", "old");
    const QString path = m_dir.filePath("limits.kvsettings");
    writeFile(path, paddedSettings(SettingsDialog::maximumSettingsFileBytes));
    QVERIFY(SettingsDialog::loadSettingsFile(path));
    QCOMPARE(keep->value(), QString("new"));

    // Settings, the page's element and its own content down to the limit.
    const int inner = SettingsDialog::maximumSettingsDepth - 2;
    // Replaces the first file and carries another value, so "deep" proves that this load filled
    // the page and not the one before. Were the limit 10, eight nested elements would sit below
    // the two outer ones.
    writeFile(path,
        "<Settings><keep value=\"deep\">" + QByteArray("<a>").repeated(inner)
            + QByteArray("</a>").repeated(inner) + "</keep></Settings>");
    QVERIFY(SettingsDialog::loadSettingsFile(path));
    QCOMPARE(keep->value(), QString("deep"));
}

void TestSettingsDialog::specialFilesAreNotOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("folder") << "folder";
}

void TestSettingsDialog::specialFilesAreNotOpened()
{
    QFETCH(QString, kind);
    TextPage* keep = page("Keep", "keep", "old");
    const QString path = m_dir.filePath("special.kvsettings");
    // Opening a FIFO for reading would wait for a writer that never comes.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QDir(m_dir.path()).mkdir("special.kvsettings"));
    QString error;
    QVERIFY(!SettingsDialog::loadSettingsFile(path, &error));
    QVERIFY(error.contains(path));
    QCOMPARE(keep->loads, 0);
    // Both rows use the same path, and mkfifo() and mkdir() fail on an existing one, so the entry
    // is cleared before the next row.
    QVERIFY(
        kind == "fifo" ? ::unlink(QFile::encodeName(path).constData()) == 0 : QDir(path).removeRecursively());
}

void TestSettingsDialog::failedSaveSaysSo()
{
    page("Keep", "keep", "v");
    QString error;
    const QString path = m_dir.filePath("no/such/folder/s.kvsettings");
    QVERIFY(!SettingsDialog::saveSettingsFile(path, &error));
    QVERIFY(error.contains(path));
    QVERIFY(!QFile::exists(path));
    // A folder in the way is not replaced.
    QVERIFY(QDir(m_dir.path()).mkdir("taken.kvsettings"));
    QVERIFY(!SettingsDialog::saveSettingsFile(m_dir.filePath("taken.kvsettings"), &error));
    QVERIFY(QFileInfo(m_dir.filePath("taken.kvsettings")).isDir());
}

void TestSettingsDialog::saveReplacesOnlyRegularFiles()
{
    page("Keep", "keep", "v");
    GwTest::verifyWriterKeepsSpecialFiles([](const QString& path) {
        QString error;
        const bool saved = SettingsDialog::saveSettingsFile(path, &error);
        // QVERIFY2 expands to a return without a value, which cannot stand in a lambda returning
        // bool. The inner lambda returns nothing and takes it; the outer one still hands back the
        // result of the save.
        if (!saved)
            [&] { QVERIFY2(error.contains(path), qPrintable(error)); }();
        return saved;
    });
}

void TestSettingsDialog::nameRegisteredTwiceKeepsOneTab()
{
    // The second registration takes over the name but does not delete the first page: its counter
    // is still read below, and cleanup() frees it.
    TextPage* old = page("Same", "old");
    TextPage* replacement = page("Same", "new");
    QCOMPARE(SettingsDialog::registeredNames(), QStringList({ "Same" }));
    SettingsDialog::applyAll();
    QCOMPARE(old->applies, 0);
    QCOMPARE(replacement->applies, 1);
    SettingsDialog dialog;
    dialog.show();
    QCOMPARE(dialog.tabWidget()->count(), 1);
    QCOMPARE(dialog.tabWidget()->widget(0), replacement);
}

void TestSettingsDialog::destroyedPagesLeaveTheRegistry()
{
    {
        // The dialog is built before the page is registered and still shows it, so the tabs are
        // not settled at construction. Leaving the block destroys the dialog and the page it
        // hosts.
        SettingsDialog dialog;
        page("Hosted", "hosted");
        dialog.show();
        QCOMPARE(dialog.tabWidget()->count(), 1);
    }
    // The dialog took its page with it; applying and saving touch nothing freed.
    QCOMPARE(SettingsDialog::registeredNames(), QStringList());
    SettingsDialog::applyAll();
    QVERIFY(SettingsDialog::saveSettingsFile(m_dir.filePath("after.kvsettings")));
    QCOMPARE(readFile(m_dir.filePath("after.kvsettings")), QString("<Settings/>\n"));
}

void TestSettingsDialog::dialogButtons()
{
    TextPage* p = page("P", "p");
    SettingsDialog dialog;
    dialog.show();
    auto* save = dialog.findChild<QPushButton*>("StorageBrowserSS");
    auto* load = dialog.findChild<QPushButton*>("StorageBrowserLS");
    QVERIFY(save && load);
    QCOMPARE(save->toolTip(), QString("Save the Settings"));
    QCOMPARE(load->toolTip(), QString("Load the Settings"));
    QCOMPARE(save->size(), QSize(32, 32));
    QPushButton *ok = nullptr, *apply = nullptr, *cancel = nullptr;
    // The three buttons share one object name, so their text, including the shortcut's ampersand,
    // has to tell them apart.
    for (QPushButton* b : dialog.findChildren<QPushButton*>("PushButton")) {
        if (b->text() == "&Ok")
            ok = b;
        if (b->text() == "&Apply")
            apply = b;
        if (b->text() == "&Cancel")
            cancel = b;
    }
    QVERIFY(ok && apply && cancel);
    // The counter goes 1, 1, 2: Apply calls the page and leaves the dialog open, Cancel closes it
    // without a call, and Ok, once the dialog is shown again, applies and accepts.
    apply->click();
    QCOMPARE(p->applies, 1);
    QVERIFY(dialog.isVisible());
    cancel->click();
    QCOMPARE(p->applies, 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    dialog.show();
    ok->click();
    QCOMPARE(p->applies, 2);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestSettingsDialog::saveThroughTheDialog()
{
    page("P", "p", "through");
    SettingsDialog dialog;
    dialog.show();
    const QString folder = m_dir.filePath("chosen");
    QVERIFY(QDir().mkpath(folder));
    // Has to exist before the click, because the file dialog is answered while click() is still
    // running.
    GwTest::ModalResponder pick([&](QWidget* w) {
        auto* fileDialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(fileDialog);
        QCOMPARE(fileDialog->windowTitle(), QString("Save Settings"));
        fileDialog->setDirectory(folder);
        fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText("mine");
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class and still reaches the override. If the dialog refuses the name and stays
        // open, reject() closes it, so the test fails on its checks instead of waiting.
        static_cast<QDialog*>(fileDialog)->accept();
        if (fileDialog->isVisible())
            fileDialog->reject();
    });
    pick.setFilter(GwTest::ModalResponder::ofType<QFileDialog>());
    dialog.findChild<QPushButton*>("StorageBrowserSS")->click();
    QVERIFY(pick.answered());
    QVERIFY(readFile(folder + "/mine.kvsettings").contains("through"));
    QCOMPARE(QDir(App::instance()->lastSaveFolder()), QDir(folder));
}

void TestSettingsDialog::malformedLoadWarns()
{
    TextPage* p = page("P", "p", "kept");
    const QString path = m_dir.filePath("broken.kvsettings");
    writeFile(path, "<Settings><p value=");
    SettingsDialog dialog;
    dialog.show();
    GwTest::ModalResponder pick([&](QWidget* w) {
        auto* fileDialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(fileDialog);
        fileDialog->setDirectory(m_dir.path());
        fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText("broken.kvsettings");
        static_cast<QDialog*>(fileDialog)->accept();
        if (fileDialog->isVisible())
            fileDialog->reject();
    });
    pick.setFilter(GwTest::ModalResponder::ofType<QFileDialog>());
    // Both responders live through the same click, which brings up the file dialog and then the
    // message box. The type filters keep each from answering the other's window.
    GwTest::ModalResponder warning(GwTest::ModalResponder::clickButton(QMessageBox::Ok), 10000);
    warning.setFilter(GwTest::ModalResponder::ofType<QMessageBox>());
    dialog.findChild<QPushButton*>("StorageBrowserLS")->click();
    QVERIFY(pick.answered());
    QVERIFY(warning.answered());
    QVERIFY(warning.seenText().contains("broken.kvsettings"));
    QCOMPARE(p->value(), QString("kept"));
}

// The application object has to be an App, since saveThroughTheDialog() asks it for the last save
// folder.
GW_TEST_MAIN_APP(TestSettingsDialog, QMWidgets::App)
#include "tst_settingsdialog.moc"
