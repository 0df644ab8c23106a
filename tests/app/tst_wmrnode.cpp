// The watermark node's page: its options, the rules that show, hide and
// enable them, the save order of its keys, the order-dependent loading, the
// logo's sources and the batch function's reading of partial text.
#include "ImageCompare.h"
#include "ModalResponder.h"
#include "TestSupport.h"

#include "DataUri.h"
#include "batch/BatchWorker.h"
#include "flow/FlowPanel.h"
#include "frame/App.h"
#include "nodes/DirectionsWidget.h"
#include "nodes/LogoCache.h"
#include "nodes/OperationList.h"
#include "nodes/Parameters.h"
#include "nodes/PreviewRenderer.h"
#include "nodes/WMRNode.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"
#include "window/AppStyleSheet.h"
#include "window/MainPage.h"

#include <QAbstractSpinBox>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDomDocument>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGroupBox>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

namespace {

using Keys = QVector<QPair<QString, QString>>;

// The page's controls, found the way a user finds them: by the label of
// their row, or by the object name the style sheet uses.
struct Page {
    // The widgets are looked up once and kept as plain pointers that the node owns, so a Page must
    // not outlive its node. A short-lived Page(node) is fine, because its pointers lead into the
    // node and not into the Page. A control that is not found leaves a null pointer, which
    // allComplete() reports.
    explicit Page(WMRNode& node)
        : node(node)
    {
        kind = field<QComboBox>("Kind:");
        logo = field<QLineEdit>("Logo:");
        expand = field<QPushButton>("Expand:");
        text = field<QLineEdit>("Text:");
        font = field<QFontComboBox>("Font:");
        textColor = field<QMWidgets::ColorWidget>("Text color:");
        background = field<QMWidgets::ColorWidget>("Background:");
        // Found by type alone, so this relies on no other QCheckBox coming first among the node's
        // children. A second check box added to the page would need an object name or a label to
        // tell the two apart.
        backgroundCheck = node.findChild<QCheckBox*>();
        transparency = field<QMWidgets::ComboSlider>("Transparency:");
        size = field<QMWidgets::ComboSlider>("Size:");
        position = field<DirectionsWidget>("Position:");
        unit = field<QComboBox>("Mode:");
        x = field<QSpinBox>("x:");
        y = field<QSpinBox>("y:");
        // The offsets' group box has no title to search for, as pageControls() checks, so it is
        // reached as the parent of the x spin box. Wrapping the spin boxes in another widget would
        // turn this cast into a null pointer.
        offsets = qobject_cast<QGroupBox*>(x->parentWidget());
        bold = node.findChild<QPushButton*>(QStringLiteral("BoldButton"));
        italic = node.findChild<QPushButton*>(QStringLiteral("ItalicButton"));
        underlined = node.findChild<QPushButton*>(QStringLiteral("UnderlinedButton"));
        browse = node.findChild<QPushButton*>(QStringLiteral("WMRBrowseButton"));
    }

    // The text must match exactly, colon included, and the first match wins. Rewording a label on
    // the page therefore makes the lookups fail instead of finding something similar.
    QLabel* label(const char* text) const
    {
        for (QLabel* candidate : node.findChildren<QLabel*>())
            if (candidate->text() == QLatin1String(text))
                return candidate;
        return nullptr;
    }

    // Follows the label's buddy, so a row is found here only if the page called setBuddy() for it.
    // The result is null when the label is missing, when it has no buddy, or when the buddy is of
    // another class than Widget.
    template <class Widget> Widget* field(const char* labelText) const
    {
        QLabel* found = label(labelText);
        return found ? qobject_cast<Widget*>(found->buddy()) : nullptr;
    }

    // ComboSlider is a compound widget. Its range and tick interval are read from the slider
    // inside it, so the tests see the limits that the user can really drag to.
    static QSlider* sliderOf(QMWidgets::ComboSlider* combo) { return combo->findChild<QSlider*>(); }
    int sizeMaximum() const { return sliderOf(size)->maximum(); }
    int sizeMinimum() const { return sliderOf(size)->minimum(); }

    // Tests that go on to use the pointers depend on this. pageControls() asks it first, so that a
    // missing control is one clear failure and not a crash at a later line.
    bool allComplete() const
    {
        return kind && logo && expand && text && font && textColor && background && backgroundCheck
            && transparency && size && position && unit && x && y && offsets && bold && italic && underlined
            && browse;
    }

    // What the kind shows or hides.
    QList<QWidget*> textWidgets() const
    {
        return { text, bold, italic, underlined, font, textColor, background, backgroundCheck, label("Text:"),
            label("Font:"), label("Text color:"), label("Background:") };
    }
    QList<QWidget*> imageWidgets() const
    {
        return { logo, browse, expand, label("Logo:"), label("Expand:") };
    }
    // What Expand disables.
    QList<QWidget*> sizeControls() const
    {
        // The Mode list and the Transparency row are left out on purpose. kindAndExpandRules()
        // checks separately that both stay enabled while these are disabled.
        return { size, position, offsets, label("Position:"), label("Size:") };
    }

    // The labels that show a unit, outside the sliders and inside them.
    QStringList unitTexts() const
    {
        // Visibility is asked relative to the node, which works for a page that was never shown.
        // The texts must be exactly "%" or "px". A page in one unit gives three equal entries, so
        // a label left behind after a change of unit shows up as a mixed list.
        QStringList units;
        for (QLabel* candidate : node.findChildren<QLabel*>())
            if (candidate->text() == QLatin1String("%") || candidate->text() == QLatin1String("px"))
                if (candidate->isVisibleTo(&node))
                    units << candidate->text();
        return units;
    }

    WMRNode& node;
    QComboBox* kind;
    QLineEdit* logo;
    QPushButton* expand;
    QLineEdit* text;
    QFontComboBox* font;
    QMWidgets::ColorWidget* textColor;
    QMWidgets::ColorWidget* background;
    QCheckBox* backgroundCheck;
    QMWidgets::ComboSlider* transparency;
    QMWidgets::ComboSlider* size;
    DirectionsWidget* position;
    QComboBox* unit;
    QSpinBox* x;
    QSpinBox* y;
    QGroupBox* offsets;
    QPushButton* bold;
    QPushButton* italic;
    QPushButton* underlined;
    QPushButton* browse;
};

// Writes the keys as children of one Parameters element, in the given order and with repeated keys
// kept, because several tests depend on both. An empty list gives an element without children.
QString parametersXml(const Keys& keys)
{
    QDomDocument document { QString() };
    QDomElement parameters = document.createElement(QStringLiteral("Parameters"));
    document.appendChild(parameters);
    for (const auto& key : keys)
        Parameters::append(parameters, document, key.first, key.second);
    return document.toString(1);
}

// Goes through XML text, so values are escaped and parsed as in a stored flow. Loading adds to the
// node's present state: keys that are not listed keep their values, which lets a test call this
// several times on one node. A failed QVERIFY here leaves only this helper, and the calling test
// runs on, marked as failed.
void load(WMRNode& node, const Keys& keys)
{
    QDomDocument document;
    QVERIFY(document.setContent(parametersXml(keys)));
    node.loadFromDom(document.documentElement());
}

// Reads the node's own XML back into key and text pairs. Order and repeated keys survive, so
// comparing two lists also compares the save order.
Keys saved(const WMRNode& node)
{
    Keys keys;
    for (const Parameters::Entry& entry : Parameters::fromXml(node.toXmlString()).entries())
        keys.append({ entry.key, entry.text });
    return keys;
}

// Returns the first entry with this key. The marker at the end separates a key that was not
// written from one written with an empty value: a new page saves ImageData as an empty text, and a
// test comparing with QString() must not pass because the key is absent.
QString savedValue(const WMRNode& node, const QString& key)
{
    for (const auto& entry : saved(node))
        if (entry.first == key)
            return entry.second;
    return QStringLiteral("<missing>");
}

// isVisibleTo() tells whether the widget would show if the node did. Plain isVisible() would be
// false for all widgets of a page that has no window on the screen.
bool allVisible(const QList<QWidget*>& widgets, const WMRNode& node, bool visible)
{
    for (QWidget* widget : widgets)
        if (widget->isVisibleTo(&node) != visible)
            return false;
    return true;
}

// isEnabled() also turns false when a parent is disabled, so this checks what the user can operate
// and not which widget the page disabled.
bool allEnabled(const QList<QWidget*>& widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        if (widget->isEnabled() != enabled)
            return false;
    return true;
}

QImage opaquePhoto(int width = 64, int height = 48)
{
    // The channels wrap at 256, because qRgb keeps eight bits of each. At the default width the
    // red reaches 63 * 4 = 252, while in a photo 240 wide column 64 starts at 0 again. The pattern
    // still differs from pixel to pixel, so a watermark that is moved or missing changes the
    // picture.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb(x * 4, y * 5, 90);
    }
    return image;
}

// A logo with distinct pixels, so that a wrong logo cannot pass.
QImage patternLogo()
{
    // No channel overflows: red reaches 40 * 5 = 200, green 60 * 3 = 180, and blue falls from 200
    // to 50. No two pixels are alike and none is black, so on a black canvas a missing, shifted or
    // mirrored logo is noticed at every pixel.
    QImage logo(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            logo.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 30 * x));
    return logo;
}

// Draws the logo the node holds, stretched 1:1 over an image of the logo's
// size, through the page's preview.
QImage logoSeenByPreview(WMRNode& node, const QSize& size)
{
    // The caller must have loaded expandedImageKeys() into the node. Without the image kind,
    // Expand and zero transparency the result would not be the logo pixel for pixel. A logo that
    // draws nothing leaves the black canvas.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    // As the window's preview renders it, on a thread of its own.
    PreviewRenderer renderer;
    // The order counts. The flow is set before the source image, and the spy is connected before
    // it too, so a picture delivered early is still recorded. That is also why the code below
    // waits only if the spy is empty. After the time limit a null image is returned, which then
    // fails the caller's comparison.
    renderer.setFlow({ { 0, &node } });
    QSignalSpy images(&renderer, &PreviewRenderer::imageChanged);
    renderer.setSourceImage(image);
    // The bound only ends a test that would otherwise hang.
    if (images.isEmpty() && !images.wait(60000))
        return QImage();
    // Takes the latest picture, in case the renderer has sent more than one.
    return images.last().first().value<QImage>();
}

// Picks a file the way a user types its name and presses Open. The dialog
// does not put the name into a focused name field, so focus goes first.
void chooseFile(QFileDialog* dialog, const QString& path)
{
    if (QWidget* focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
    // base class. It is virtual, so QFileDialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog checks the choice as the Open button does
}

// The settings under which the output equals the logo: image kind, stretched over the whole photo,
// fully opaque. The tests then use a canvas of the logo's own size, so that stretching is 1:1 and
// pixels can be compared exactly.
Keys expandedImageKeys()
{
    return { { "Mode", "1" }, { "Expand", "yes" }, { "Transparency", "0" } };
}

// Counts the decodes of the nodes' shared logo cache while it lives, and
// the decodes made on the thread that created it.
class CountedLogoDecodes {
public:
    // The decoder is set in the constructor's body, after the members have been initialized,
    // because another thread may call it at once. It holds `this`, so the object has to stay in
    // place and alive for as long as decodes can happen.
    CountedLogoDecodes()
    {
        LogoCache::shared().setDecoder([this](const QString& text) {
            {
                // The lock covers only the counting. The decode below runs outside it, so decodes
                // on several threads do not wait for each other and the test does not hide what
                // happens when they overlap.
                const QMutexLocker locker(&mutex);
                ++total;
                if (QThread::currentThread() == creator)
                    ++onCreator;
            }
            return MGraphX::imageFromDataUri(text);
        });
    }
    // Takes the counting decoder out of the shared cache before the counters it points to are
    // gone. Work on other threads that may still decode must have ended by then, which is why
    // batchDecodesEachLogoOncePerRun() collects its results first.
    ~CountedLogoDecodes() { LogoCache::shared().setDecoder(nullptr); }

    // Locked because the decoder may be counting on another thread at the same moment.
    int decodes()
    {
        const QMutexLocker locker(&mutex);
        return total;
    }
    int decodesOnCreator()
    {
        const QMutexLocker locker(&mutex);
        return onCreator;
    }

private:
    QMutex mutex;
    // Set while the object is constructed, so it names the thread of the test. A decode counted in
    // onCreator is one that would have held up that thread.
    QThread* const creator = QThread::currentThread();
    int total = 0;
    int onCreator = 0;
};

} // namespace

// Slots run in the order they are declared, and a slot ending in _data supplies the rows for the
// slot of that name. Nodes are local to the slots. What outlives a slot is the `files` folder and
// the application-wide state: the shared logo cache, the clipboard, the style sheet and the font.
class TestWMRNode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageControls();
    void kindAndExpandRules_data();
    void kindAndExpandRules();
    void unitRules_data();
    void unitRules();
    void everyOptionAsksForARender();
    void saveOrderOfAChangedPage();
    void positionNames();
    void orderDependentLoading_data();
    void orderDependentLoading();
    void loadingRoundTrip();
    void valueReadingRules_data();
    void valueReadingRules();
    void logoFromDocument();
    void loadingAFlowDecodesNoLogo();
    void builtInLogoTravelsByName();
    void logoFromAFile();
    void unreadableLogoFile();
    void cancelledBrowseChangesNothing();
    void previewEqualsExportForAnUnusableMode();
    void batchReading_data();
    void batchReading();
    void unparsableParametersFailThePhoto();
    void logoFileNamedLikeTheBuiltInOne();
    void oversizedLogoIsScaledDownWhenPicked_data();
    void oversizedLogoIsScaledDownWhenPicked();
    void textXmlCannotCarry();
    void textFieldGetsTheRoomThePageHas();
    void nothingIsCutOnThePagesWidths_data();
    void nothingIsCutOnThePagesWidths();
    void batchLogoSources();
    void batchDecodesEachLogoOncePerRun();
    void exportKeepsTheFlowsLogosForTheRun_data();
    void exportKeepsTheFlowsLogosForTheRun();
    void windowsExportWritesWhatTheTextWrites_data();
    void windowsExportWritesWhatTheTextWrites();
    void longTextIsCutWhereverItComesFrom_data();
    void longTextIsCutWhereverItComesFrom();
    void editInsideTheTextKeepsWhatWasThere_data();
    void editInsideTheTextKeepsWhatWasThere();

private:
    // Shared by the slots that pick logo files, each of which uses its own file name. The folder
    // is deleted with the test object.
    QTemporaryDir files;
};

void TestWMRNode::initTestCase()
{
    // A failure in initTestCase() stops the run, so the later slots can write into the folder
    // without checking it again.
    QVERIFY(files.isValid());
}

void TestWMRNode::pageControls()
{
    WMRNode node;
    Page page(node);
    // Has to come before the checks below, which use the pointers without asking again.
    QVERIFY(page.allComplete());
    QCOMPARE(node.name(), QStringLiteral("Watermark"));

    QCOMPARE(page.kind->count(), 2);
    // Index and item data are the same number in both lists. Other tests rely on this when they
    // choose by index and expect the number in the saved text: index 1 of the kind is saved as
    // Mode 1, and index 1 of the unit as PercentMode 1.
    QCOMPARE(page.kind->itemText(0), QStringLiteral("Text"));
    QCOMPARE(page.kind->itemData(0).toInt(), 0);
    QCOMPARE(page.kind->itemText(1), QStringLiteral("Image"));
    QCOMPARE(page.kind->itemData(1).toInt(), 1);
    QCOMPARE(page.unit->count(), 2);
    QCOMPARE(page.unit->itemText(0), QStringLiteral("% (percentage)"));
    QCOMPARE(page.unit->itemData(0).toInt(), 0);
    QCOMPARE(page.unit->itemText(1), QStringLiteral("px (pixel)"));
    QCOMPARE(page.unit->itemData(1).toInt(), 1);

    QCOMPARE(page.size->value(), 60);
    QCOMPARE(page.sizeMinimum(), 1);
    // These are the limits for percent, the unit of a new page. unitRules() covers how they change
    // to 3000 for the size and 999 for the offsets once pixels are chosen.
    QCOMPARE(page.sizeMaximum(), 100);
    QCOMPARE(Page::sliderOf(page.size)->tickInterval(), 20);
    QCOMPARE(page.transparency->value(), 25);
    QCOMPARE(Page::sliderOf(page.transparency)->minimum(), 0);
    QCOMPARE(Page::sliderOf(page.transparency)->maximum(), 100);
    QCOMPARE(Page::sliderOf(page.transparency)->tickInterval(), 20);
    QVERIFY(page.size->minimumWidth() >= 290);
    QVERIFY(page.transparency->minimumWidth() >= 290);
    for (QSpinBox* box : { page.x, page.y }) {
        QCOMPARE(box->value(), 0);
        QCOMPARE(box->minimum(), -33);
        QCOMPARE(box->maximum(), 33);
    }
    QVERIFY(page.offsets->title().isEmpty());
    QCOMPARE(page.unitTexts(), QStringList({ "%", "%", "%" }));

    QCOMPARE(page.text->text(), QStringLiteral("Watermark"));
    QCOMPARE(page.logo->text(), QStringLiteral("tarnvel.png"));
    QVERIFY(!page.logo->isReadOnly());
    // Direction 8 is the last of the nine places that positionNames() lists, BottomRight.
    QCOMPARE(page.position->direction(), 8);
    QCOMPARE(page.textColor->color(), QColor(Qt::white));
    QCOMPARE(page.background->color(), QColor(Qt::black));
    QVERIFY(page.backgroundCheck->isChecked());
    QVERIFY(page.backgroundCheck->text().isEmpty());
    QCOMPARE(page.textColor->size(), QSize(64, 28));
    QCOMPARE(page.background->size(), QSize(64, 28));

    for (QPushButton* button : { page.expand, page.bold, page.italic, page.underlined }) {
        QVERIFY(button->isCheckable());
        QVERIFY(!button->isChecked());
    }
    QCOMPARE(page.expand->objectName(), QStringLiteral("WMRShrinkButton"));
    for (QPushButton* button : { page.expand, page.bold, page.italic, page.underlined, page.browse }) {
        QVERIFY(button->isFlat());
        QVERIFY(button->text().isEmpty());
        // Equal minimum and maximum sizes keep the layout from stretching these buttons, whatever
        // room the page has.
        QCOMPARE(button->minimumSize(), QSize(24, 24));
        QCOMPARE(button->maximumSize(), QSize(24, 24));
    }
    QVERIFY(!page.browse->isCheckable());

    // The built-in logo is there from the start.
    load(node, expandedImageKeys());
    const QImage logo = WMRNode::builtInLogo();
    QVERIFY(!logo.isNull());
    // The expected picture is drawn with a plain QPainter over the same black, so any transparent
    // part of the logo is compared as blended. The tolerance of 1 leaves room for different
    // rounding in the two ways of drawing.
    const QString diff = GwTest::fuzzyImageCompare(
        logoSeenByPreview(node, logo.size()),
        [&] {
            QImage expected(logo.size(), QImage::Format_ARGB32);
            expected.fill(Qt::black);
            // The painter is a temporary that ends with this statement, so painting is finished
            // before the image is returned.
            QPainter(&expected).drawImage(0, 0, logo);
            return expected;
        }(),
        1);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWMRNode::kindAndExpandRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("imageMode");
    QTest::addColumn<bool>("sizeControlsEnabled");

    QTest::newRow("new page: text") << QStringList() << false << true;
    QTest::newRow("image") << QStringList { "image" } << true << true;
    QTest::newRow("image, Expand clicked") << QStringList { "image", "click expand" } << true << false;
    QTest::newRow("Expand clicked twice")
        << QStringList { "image", "click expand", "click expand" } << true << true;
    // Choosing text enables the size controls but leaves the Expand button checked. The next row
    // depends on that: going back to the image kind disables them again without another click.
    QTest::newRow("back to text enables") << QStringList { "image", "click expand", "text" } << false << true;
    QTest::newRow("image again with Expand still checked")
        << QStringList { "image", "click expand", "text", "image" } << true << false;
    // This row and the next load the same two values in opposite order and expect opposite
    // results. Here the kind changes while Expand is still off, and the later Expand brings no
    // change to the controls. In the next row the kind changes when Expand is already checked, so
    // they are disabled.
    QTest::newRow("document: image kind, then Expand")
        << QStringList { "load Mode 1", "load Expand yes" } << true << true;
    QTest::newRow("document: Expand, then image kind")
        << QStringList { "load Expand yes", "load Mode 1" } << true << false;
    QTest::newRow("document: back to text with Expand")
        << QStringList { "load Expand yes", "load Mode 1", "load Mode 0" } << false << true;
}

// Loading Expand only checks the button (it is not a click), so the
// enabling follows the kind's and Expand's own changes, in document order.
void TestWMRNode::kindAndExpandRules()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, imageMode);
    QFETCH(bool, sizeControlsEnabled);

    WMRNode node;
    Page page(node);
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    // A load step is cut at its spaces: "load Expand yes" gives the key Expand and the value yes.
    // Each one is loaded as a document of its own, so the steps fix the order in which the node
    // sees the values.
    for (const QString& step : steps) {
        const int before = renders.count();
        if (step == QLatin1String("image"))
            page.kind->setCurrentIndex(1);
        else if (step == QLatin1String("text"))
            page.kind->setCurrentIndex(0);
        else if (step == QLatin1String("click expand"))
            page.expand->click();
        else if (step.startsWith(QLatin1String("load ")))
            load(node, { { step.section(' ', 1, 1), step.section(' ', 2, 2) } });
        // Clicks, changes of the kind and a loaded Mode must ask for a render. Loading Expand is
        // left out of this check, so the test promises nothing about it either way.
        if (!step.startsWith(QLatin1String("load Expand")))
            QVERIFY2(renders.count() > before, qPrintable(step));
    }

    // The two groups are checked as opposites: in each row one is fully visible and the other
    // fully hidden, so a widget that shows in both kinds fails one of the checks.
    QVERIFY(allVisible(page.textWidgets(), node, !imageMode));
    QVERIFY(allVisible(page.imageWidgets(), node, imageMode));
    QVERIFY(allEnabled(page.sizeControls(), sizeControlsEnabled));
    // The rest of the main form stays usable.
    QVERIFY(page.transparency->isEnabled());
    QVERIFY(page.unit->isEnabled());
    QVERIFY(page.label("Transparency:")->isVisibleTo(&node));
}

void TestWMRNode::unitRules_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("sizeMaximum");
    QTest::addColumn<int>("tickInterval");
    QTest::addColumn<int>("offsetLimit");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<int>("yOffset");

    QTest::newRow("new page: percent") << QStringList() << "%" << 100 << 20 << 33 << 60 << 0 << 0;
    // Going to pixels widens the ranges and leaves the numbers alone: a size of 60 percent becomes
    // 60 pixels, without conversion.
    QTest::newRow("pixels keep the values")
        << QStringList { "px" } << "px" << 3000 << 30 << 999 << 60 << 0 << 0;
    QTest::newRow("pixel values") << QStringList { "px", "size 500", "x 200", "y -300" } << "px" << 3000 << 30
                                  << 999 << 500 << 200 << -300;
    // Going back narrows the ranges, and values outside them move to the nearest limit: 500
    // becomes 100, 200 becomes 33 and -300 becomes -33. Values inside, as in the next row, come
    // back as they were.
    QTest::newRow("back to percent clamps 500 and 200") << QStringList { "px", "size 500", "x 200", "y -300",
        "%" } << "%" << 100 << 20 << 33 << 100 << 33 << -33;
    QTest::newRow("values within percent survive the round")
        << QStringList { "px", "size 40", "x 5", "y -6", "%" } << "%" << 100 << 20 << 33 << 40 << 5 << -6;
}

void TestWMRNode::unitRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, unit);
    QFETCH(int, sizeMaximum);
    QFETCH(int, tickInterval);
    QFETCH(int, offsetLimit);
    QFETCH(int, size);
    QFETCH(int, xOffset);
    QFETCH(int, yOffset);

    WMRNode node;
    Page page(node);
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    for (const QString& step : steps) {
        const int before = renders.count();
        // The steps "px" and "%" have no second word, so the value is 0 for them, and their
        // branches do not use it.
        const int value = step.section(' ', 1, 1).toInt();
        if (step == QLatin1String("px"))
            page.unit->setCurrentIndex(1);
        else if (step == QLatin1String("%"))
            page.unit->setCurrentIndex(0);
        else if (step.startsWith(QLatin1String("size")))
            page.size->setValue(value);
        else if (step.startsWith(QLatin1String("x")))
            page.x->setValue(value);
        else if (step.startsWith(QLatin1String("y")))
            page.y->setValue(value);
        // Each step must really change its control, since setting a value that is already there
        // sends no signal. A new row therefore has to avoid, for example, a first step of "size
        // 60", which is the default.
        QVERIFY2(renders.count() > before, qPrintable(step));
    }

    QCOMPARE(page.unitTexts(), QStringList({ unit, unit, unit }));
    QCOMPARE(page.sizeMinimum(), 1);
    QCOMPARE(page.sizeMaximum(), sizeMaximum);
    QCOMPARE(Page::sliderOf(page.size)->tickInterval(), tickInterval);
    for (QSpinBox* box : { page.x, page.y }) {
        QCOMPARE(box->minimum(), -offsetLimit);
        QCOMPARE(box->maximum(), offsetLimit);
    }
    QCOMPARE(page.size->value(), size);
    QCOMPARE(page.x->value(), xOffset);
    QCOMPARE(page.y->value(), yOffset);
    QCOMPARE(savedValue(node, "PercentMode"),
        unit == QLatin1String("px") ? QStringLiteral("1") : QStringLiteral("0"));
}

void TestWMRNode::everyOptionAsksForARender()
{
    WMRNode node;
    Page page(node);
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    // Each edit moves away from the value the page has at that point, such as the size from 60 to
    // 33 or the position from 8 to 2, because an unchanged value sends no signal. For the colours
    // the widget's signal is sent directly, so what is tested is the page's reaction to it.
    const QList<std::function<void()>> edits = {
        [&] { page.size->setValue(33); },
        [&] { page.transparency->setValue(70); },
        [&] { page.position->setDirection(2); },
        [&] { page.text->setText(QStringLiteral("Other")); },
        [&] { page.bold->click(); },
        [&] { page.italic->click(); },
        [&] { page.underlined->click(); },
        [&] { page.x->setValue(4); },
        [&] { page.y->setValue(-4); },
        [&] { page.font->setCurrentIndex(page.font->currentIndex() == 0 ? 1 : 0); },
        [&] { page.backgroundCheck->setChecked(false); },
        [&] { emit page.textColor->colorChanged(Qt::red); },
        [&] { emit page.background->colorChanged(Qt::blue); },
        [&] { page.kind->setCurrentIndex(1); },
        [&] { page.expand->click(); },
        [&] { page.unit->setCurrentIndex(1); },
    };
    // The font edit switches between the first two entries, so a machine with a single font could
    // not change anything. This check makes that reason visible before the loop fails on it.
    QVERIFY(page.font->count() > 1);
    for (int i = 0; i < edits.size(); ++i) {
        const int before = renders.count();
        edits.at(i)();
        QVERIFY2(renders.count() > before, qPrintable(QStringLiteral("edit %1").arg(i)));
    }
}

void TestWMRNode::saveOrderOfAChangedPage()
{
    WMRNode node;
    Page page(node);
    // The page needs a picture of its own first. With the built-in logo the ImageData would be
    // saved empty, and the order test would say nothing about its contents.
    load(node, { { "ImageData", MGraphX::imageToDataUri(patternLogo(), QStringLiteral("PNG"), -1) } });
    page.kind->setCurrentIndex(1);
    // Pixels must be chosen before the size and the offsets are set. In percent, 777 would be held
    // at 100 and 250 at 33.
    page.unit->setCurrentIndex(1);
    page.size->setValue(777);
    // Characters that XML has to escape. The expected list holds them unescaped, because saved()
    // reads the values back through the parser.
    page.text->setText(QStringLiteral("Tom & <Jerry>"));
    page.position->setDirection(1);
    page.expand->click();
    page.bold->click();
    page.underlined->click();
    page.x->setValue(-5);
    page.y->setValue(250);
    page.transparency->setValue(40);
    page.textColor->setColor(QColor(0x12, 0xab, 0x34));
    page.background->setColor(Qt::red);
    page.backgroundCheck->setChecked(false);
    page.logo->setText(QStringLiteral("pattern.png"));
    // Taken from the page, as the default font depends on the machine that runs the test.
    const QString family = page.font->currentFont().family();

    const Keys expected = {
        { "Active", "yes" },
        { "Mode", "1" },
        { "Size", "777" },
        { "Text", "Tom & <Jerry>" },
        { "Position", "TopMiddle" },
        { "Expand", "yes" },
        { "Bold", "yes" },
        { "Italic", "no" },
        { "Underlined", "yes" },
        { "XOffset", "-5" },
        { "YOffset", "250" },
        { "PercentMode", "1" },
        { "Transparency", "40" },
        { "Color", "#12ab34" },
        { "Background", "#ff0000" },
        { "BackgroundEnabled", "no" },
        { "Font", family },
        { "ImageData", MGraphX::imageToDataUri(patternLogo(), QStringLiteral("PNG"), -1) },
        { "ImageName", "pattern.png" },
    };
    // Compares the full list, so a key that is added, dropped or moved fails here. The order
    // matters to loading as well: Size is written before PercentMode, a case that
    // orderDependentLoading() covers.
    QCOMPARE(saved(node), expected);
    QVERIFY(savedValue(node, "ImageData").startsWith(QLatin1String("data:image/png;base64,iVBOR")));
}

void TestWMRNode::positionNames()
{
    const QStringList names = { "TopLeft", "TopMiddle", "TopRight", "MiddleLeft", "Middle", "MiddleRight",
        "BottomLeft", "BottomMiddle", "BottomRight" };
    WMRNode node;
    Page page(node);
    // Saves each place from the page and reads the name back, so the number on the widget, the
    // name in the document and the reverse lookup have to agree for all nine.
    for (int value = 0; value < 9; ++value) {
        page.position->setDirection(value);
        QCOMPARE(savedValue(node, "Position"), names.at(value));
        QCOMPARE(WMRNode::directionFromName(names.at(value)), value);
    }
    // The two directions treat bad input differently. A number outside 0 to 8 is still given a
    // name, BottomRight, so there is always something valid to save. An unknown name gives -1,
    // which lets the reader ignore it and keep the present position.
    QCOMPARE(WMRNode::directionName(9), QStringLiteral("BottomRight"));
    QCOMPARE(WMRNode::directionName(-1), QStringLiteral("BottomRight"));
    QCOMPARE(WMRNode::directionFromName(QStringLiteral("bottomright")), -1);
    QCOMPARE(WMRNode::directionFromName(QStringLiteral(" Middle")), -1);
    QCOMPARE(WMRNode::directionFromName(QString()), -1);
}

void TestWMRNode::orderDependentLoading_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("sizeMaximum");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<int>("xLimit");
    QTest::addColumn<int>("yOffset");
    QTest::addColumn<int>("yLimit");

    // This is the order in which a page saves its keys. When Size 500 is read the page is still in
    // percent, where 100 is the limit, yet the size must end at 500 once PercentMode 1 follows.
    // Clamping for good at the Size key would damage each saved pixel size above 100.
    QTest::newRow("saved pixel node: Size 500 before PercentMode 1")
        << Keys { { "Size", "500" }, { "XOffset", "-400" }, { "YOffset", "120" }, { "PercentMode", "1" } }
        << 1 << 500 << 3000 << -400 << 999 << 120 << 999;
    QTest::newRow("PercentMode 1 first")
        << Keys { { "PercentMode", "1" }, { "Size", "500" } } << 1 << 500 << 3000 << 0 << 999 << 0 << 999;
    // A percent size stays within the percent range, whatever the order of
    // the keys: the export holds it there too.
    QTest::newRow("Size 500 without PercentMode stays in percent")
        << Keys { { "Size", "500" } } << 0 << 100 << 100 << 0 << 33 << 0 << 33;
    QTest::newRow("PercentMode 0 keeps the percent range")
        << Keys { { "Size", "500" }, { "PercentMode", "0" } } << 0 << 100 << 100 << 0 << 33 << 0 << 33;
    // Differs from the user's own change of unit in unitRules(), which brings an offset of 200
    // back to 33. Here the size falls to 100, but the loaded x offset stays at 200 and its range
    // stays at 999. The y offset was never set and returns to 33.
    QTest::newRow("PercentMode back to 0 clamps the size, keeps the offset the export uses")
        << Keys { { "PercentMode", "1" }, { "Size", "500" }, { "XOffset", "200" }, { "PercentMode", "0" } }
        << 0 << 100 << 100 << 200 << 999 << 0 << 33;
    QTest::newRow("Size 100 keeps the percent range")
        << Keys { { "Size", "100" } } << 0 << 100 << 100 << 0 << 33 << 0 << 33;
    QTest::newRow("Size 0 clamps to 1") << Keys { { "Size", "0" } } << 0 << 1 << 100 << 0 << 33 << 0 << 33;
    QTest::newRow("Size 5000 in percent clamps to 100")
        << Keys { { "Size", "5000" } } << 0 << 100 << 100 << 0 << 33 << 0 << 33;
    QTest::newRow("Size 5000 in pixels clamps to 3000")
        << Keys { { "Size", "5000" }, { "PercentMode", "1" } } << 1 << 3000 << 3000 << 0 << 999 << 0 << 999;
    // An offset beyond the percent limit is kept by widening that one spin box to -999 to 999. The
    // unit stays percent and the other box keeps its 33, as the next row shows for y.
    QTest::newRow("XOffset -50 widens x only")
        << Keys { { "XOffset", "-50" } } << 0 << 60 << 100 << -50 << 999 << 0 << 33;
    QTest::newRow("YOffset 34 widens y only")
        << Keys { { "YOffset", "34" } } << 0 << 60 << 100 << 0 << 33 << 34 << 999;
    // The edge of the percent range: -33 still fits, so nothing is widened, while 34 in the row
    // above already is.
    QTest::newRow("XOffset -33 keeps the range")
        << Keys { { "XOffset", "-33" } } << 0 << 60 << 100 << -33 << 33 << 0 << 33;
    QTest::newRow("XOffset 5000 clamps to 999")
        << Keys { { "XOffset", "5000" } } << 0 << 60 << 100 << 999 << 999 << 0 << 33;
    // A value that is not a number is skipped and the default of 60 stays. It is not read as 0,
    // which would have been clamped to 1.
    QTest::newRow("Size not a number") << Keys { { "Size", "big" } } << 0 << 60 << 100 << 0 << 33 << 0 << 33;
    QTest::newRow("later key wins") << Keys { { "Size", "10" }, { "Size", "20" } } << 0 << 20 << 100 << 0
                                    << 33 << 0 << 33;
    QTest::newRow("tags are case-sensitive")
        << Keys { { "size", "10" }, { "XOFFSET", "3" } } << 0 << 60 << 100 << 0 << 33 << 0 << 33;
}

void TestWMRNode::orderDependentLoading()
{
    QFETCH(Keys, keys);
    QFETCH(int, unit);
    QFETCH(int, size);
    QFETCH(int, sizeMaximum);
    QFETCH(int, xOffset);
    QFETCH(int, xLimit);
    QFETCH(int, yOffset);
    QFETCH(int, yLimit);

    WMRNode node;
    Page page(node);
    // The keys go in as one document, because their order inside a single load is what the rows
    // are about.
    load(node, keys);
    QCOMPARE(page.unit->currentIndex(), unit);
    QCOMPARE(page.size->value(), size);
    QCOMPARE(page.sizeMaximum(), sizeMaximum);
    QCOMPARE(page.x->value(), xOffset);
    QCOMPARE(page.x->maximum(), xLimit);
    QCOMPARE(page.x->minimum(), -xLimit);
    QCOMPARE(page.y->value(), yOffset);
    QCOMPARE(page.y->maximum(), yLimit);
    QCOMPARE(page.y->minimum(), -yLimit);
}

// A page saved and loaded into a new page saves the same text again.
void TestWMRNode::loadingRoundTrip()
{
    WMRNode first;
    Page page(first);
    load(first, { { "ImageData", MGraphX::imageToDataUri(patternLogo(), QStringLiteral("PNG"), -1) } });
    page.kind->setCurrentIndex(1);
    // Chosen before the size of 1500 and the offset of -700, which the percent ranges would clamp.
    // The round trip would then still pass, but with values that test much less.
    page.unit->setCurrentIndex(1);
    page.size->setValue(1500);
    page.text->setText(QStringLiteral("Über ©"));
    page.position->setDirection(3);
    page.expand->click();
    page.italic->click();
    page.x->setValue(-700);
    page.y->setValue(45);
    page.transparency->setValue(0);
    page.textColor->setColor(QColor(1, 2, 3));
    page.background->setColor(QColor(250, 251, 252));
    page.backgroundCheck->setChecked(false);
    page.font->setCurrentIndex(page.font->count() - 1);
    page.logo->setText(QStringLiteral("pattern.png"));
    // Searched among the direct children only, since the offsets box deeper in the page is a
    // QGroupBox too. Unchecking this outer box is what makes the step inactive, as the last line
    // of the test confirms on the second node.
    first.findChild<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)->setChecked(false);
    const QString text = first.toXmlString();

    WMRNode second;
    QDomDocument document;
    QVERIFY(document.setContent(text));
    second.loadFromDom(document.documentElement());
    // Comparing the whole text covers each saved key at once, order included, so an option added
    // to the page later is covered as soon as it is saved.
    QCOMPARE(second.toXmlString(), text);
    QVERIFY(!second.isActive());
}

void TestWMRNode::valueReadingRules_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("saved");

    QTest::newRow("Bold YES") << Keys { { "Bold", "YES" } } << "Bold"
                              << "yes";
    // Bold is first set to yes, so the expected "no" can only come from reading "1". With "1"
    // alone, the default would hide whether the value was read or skipped.
    QTest::newRow("Bold 1 is no") << Keys { { "Bold", "yes" }, { "Bold", "1" } } << "Bold"
                                  << "no";
    // The default is on, so an empty value is read as no and is not ignored.
    QTest::newRow("BackgroundEnabled empty is no")
        << Keys { { "BackgroundEnabled", "" } } << "BackgroundEnabled"
        << "no";
    QTest::newRow("Color by name") << Keys { { "Color", "red" } } << "Color"
                                   << "#ff0000";
    // A value that is no colour becomes black. It does not leave the white default in place,
    // unlike an unknown position name, which is ignored.
    QTest::newRow("Color not a colour") << Keys { { "Color", "nonsense" } } << "Color"
                                        << "#000000";
    QTest::newRow("Background short form") << Keys { { "Background", "#0f0" } } << "Background"
                                           << "#00ff00";
    QTest::newRow("Position by exact name") << Keys { { "Position", "Middle" } } << "Position"
                                            << "Middle";
    // TopLeft is set first because the default is BottomRight. If the lower-case name were
    // accepted, or reset the position, the result would be BottomRight and the row would fail.
    QTest::newRow("Position in other letters is ignored")
        << Keys { { "Position", "TopLeft" }, { "Position", "bottomright" } } << "Position"
        << "TopLeft";
    QTest::newRow("Position unknown name is ignored") << Keys { { "Position", "Centre" } } << "Position"
                                                      << "BottomRight";
    QTest::newRow("Transparency clamps to 100") << Keys { { "Transparency", "127" } } << "Transparency"
                                                << "100";
    QTest::newRow("Text may be empty") << Keys { { "Text", "" } } << "Text"
                                       << "";
    QTest::newRow("ImageName alone keeps the logo name") << Keys { { "ImageName", "x.png" } } << "ImageName"
                                                         << "x.png";
    // Mode 5 matches no entry of the list, so the page saves -1 and not the number it was given.
    // What such a page draws is tested in previewEqualsExportForAnUnusableMode().
    QTest::newRow("Mode outside the list leaves no kind") << Keys { { "Mode", "5" } } << "Mode"
                                                          << "-1";
    QTest::newRow("PercentMode not a number") << Keys { { "PercentMode", "px" } } << "PercentMode"
                                              << "0";
}

void TestWMRNode::valueReadingRules()
{
    QFETCH(Keys, keys);
    QFETCH(QString, key);
    QFETCH(QString, saved);

    WMRNode node;
    load(node, keys);
    QCOMPARE(savedValue(node, key), saved);
}

void TestWMRNode::logoFromDocument()
{
    const QImage logo = patternLogo();
    WMRNode node;
    load(node, expandedImageKeys());
    // A second load on the same node: the kind, Expand and transparency from the first one stay in
    // force, so only the picture changes.
    load(node, { { "ImageData", MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1) } });
    QString diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // An empty ImageData keeps the logo.
    load(node, { { "ImageData", "" } });
    diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Data in a format flow documents may not carry give an empty logo,
    // which draws nothing.
    const QString xpm = MGraphX::imageToDataUri(logo, QStringLiteral("XPM"), -1);
    // Makes sure the encoder really produced data. An empty text would be the case tested just
    // above, which keeps the logo, and the check below would fail for the wrong reason.
    QVERIFY(xpm.size() > 40);
    load(node, { { "ImageData", xpm } });
    QImage black(logo.size(), QImage::Format_ARGB32);
    black.fill(Qt::black);
    diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), black);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The window loads flows on its own thread: a flow's logo is decoded for
// the first drawing, on a thread of the logo cache, not while the flow loads.
void TestWMRNode::loadingAFlowDecodesNoLogo()
{
    CountedLogoDecodes counted;
    const QImage logo = patternLogo();
    const QString data = MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1);
    // As the flow panel loads a step of a flow document.
    WMRNode node;
    load(node, expandedImageKeys() + Keys { { "ImageData", data } });
    // No decode has happened yet, although the node can already give the data back in the next
    // check. The text is therefore carried along without needing the picture.
    QCOMPARE(counted.decodes(), 0);
    QCOMPARE(savedValue(node, "ImageData"), data);

    // Each pass makes a new PreviewRenderer, so the single decode expected below shows that the
    // result is kept between renders and not inside one renderer.
    for (int render = 0; render < 2; ++render) {
        const QString diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), logo);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    QCOMPARE(counted.decodes(), 1);
    QCOMPARE(counted.decodesOnCreator(), 0);
}

void TestWMRNode::builtInLogoTravelsByName()
{
    // The built-in logo travels by name: a new page saves no data for it.
    WMRNode fresh;
    QCOMPARE(savedValue(fresh, "ImageData"), QString());
    QCOMPARE(savedValue(fresh, "ImageName"), QStringLiteral("tarnvel.png"));

    // A picture of its own named like the built-in logo still travels as
    // itself: the preview, the export and a page loaded from the text all
    // draw the picture, not the built-in logo.
    WMRNode node;
    load(node, expandedImageKeys());
    const QString data = MGraphX::imageToDataUri(patternLogo(), QStringLiteral("PNG"), -1);
    load(node, { { "ImageData", data } });
    // The name field was not touched and still shows the built-in logo's name, while the data
    // belong to another picture. When the two disagree the data decide, and the comparisons below
    // check that in the preview, the export and a reloaded page.
    QCOMPARE(savedValue(node, "ImageName"), QStringLiteral("tarnvel.png"));
    QCOMPARE(savedValue(node, "ImageData"), data);

    const QImage logo = patternLogo();
    QImage black(logo.size(), QImage::Format_ARGB32);
    black.fill(Qt::black);
    const QImage exported = WMRNode::processXml(black, node.toXmlString());
    WMRNode reloaded;
    QDomDocument document;
    QVERIFY(document.setContent(node.toXmlString()));
    reloaded.loadFromDom(document.documentElement());
    QString diff = GwTest::exactImageCompare(logoSeenByPreview(reloaded, logo.size()), exported);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), exported);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The earlier checks show that the three ways of drawing agree with each other. This one ties
    // them to the right picture, since they could also agree on the wrong logo.
    diff = GwTest::exactImageCompare(exported, logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Renaming the field changes nothing of the picture.
    Page(node).logo->setText(QStringLiteral("Tarnvel.png"));
    QCOMPARE(savedValue(node, "ImageData"), data);
}

namespace {

// Picks `path` with the page's browse button.
void browse(WMRNode& node, const QString& path)
{
    // The responder has to exist before the click, because the click opens a modal dialog and does
    // not return until it is closed. The QVERIFY inside leaves only the callback, so answered() is
    // checked afterwards in the helper itself.
    GwTest::ModalResponder responder([&](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(fileDialog);
        chooseFile(fileDialog, path);
    });
    Page(node).browse->click();
    QVERIFY(responder.answered());
}

// The logo the page's saved text carries, decoded as the export decodes it.
QImage savedLogo(const WMRNode& node)
{
    // Takes the logo out of the saved text and not from the node, so it shows what another program
    // run would get to see.
    QString data;
    Parameters::fromXml(node.toXmlString()).readText(QStringLiteral("ImageData"), data);
    return MGraphX::imageFromDataUri(data);
}

} // namespace

// A file whose name is the built-in logo's still travels as its picture.
void TestWMRNode::logoFileNamedLikeTheBuiltInOne()
{
    const QString path = files.filePath(QStringLiteral("tarnvel.png"));
    const QImage logo = patternLogo();
    QVERIFY(logo.save(path));

    WMRNode node;
    load(node, expandedImageKeys());
    browse(node, path);
    QCOMPARE(Page(node).logo->text(), QStringLiteral("tarnvel.png"));
    QString diff = GwTest::exactImageCompare(savedLogo(node), logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    QImage black(logo.size(), QImage::Format_ARGB32);
    black.fill(Qt::black);
    diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = GwTest::exactImageCompare(WMRNode::processXml(black, node.toXmlString()), logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A logo wider or taller than a flow document can carry is scaled down to
// that side when picked, keeping its proportions, so that the preview, the
// export and a saved flow all hold the same picture.
void TestWMRNode::oversizedLogoIsScaledDownWhenPicked_data()
{
    QTest::addColumn<QSize>("picked");
    QTest::addColumn<QSize>("kept");

    // The longer side is brought to 8192 and the other follows in proportion: 30 * 8192 / 9000 is
    // about 27.3, kept as 27. The tall one is exactly halved, from 20 by 16384 to 10 by 8192. The
    // last row stands on the limit and must not be touched.
    QTest::newRow("wide") << QSize(9000, 30) << QSize(8192, 27);
    QTest::newRow("tall") << QSize(20, 16384) << QSize(10, 8192);
    QTest::newRow("at the limit stays") << QSize(8192, 4) << QSize(8192, 4);
}

void TestWMRNode::oversizedLogoIsScaledDownWhenPicked()
{
    QFETCH(QSize, picked);
    QFETCH(QSize, kept);

    const QString path = files.filePath(QStringLiteral("big logo.png"));
    QImage big(picked, QImage::Format_ARGB32);
    big.fill(QColor(200, 30, 60));
    QVERIFY(big.save(path));

    WMRNode node;
    load(node, expandedImageKeys());
    browse(node, path);
    QCOMPARE(Page(node).logo->text(), QStringLiteral("big logo.png"));
    const QImage saved = savedLogo(node);
    QCOMPARE(saved.size(), kept);

    // The preview draws what the export draws from the saved text.
    const QSize photoSize(64, 48);
    QImage black(photoSize, QImage::Format_ARGB32);
    black.fill(Qt::black);
    QImage preview = black;
    // process() draws into the image it is given, on this thread, so a copy of the black canvas
    // goes in and `black` stays usable for the export.
    node.process(preview);
    const QString diff = GwTest::exactImageCompare(preview, WMRNode::processXml(black, node.toXmlString()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // exactImageCompare() gives an empty text for equal images. This asks for a difference,
    // because two pictures that both lack the logo would have passed the check above.
    QVERIFY(GwTest::exactImageCompare(preview, black) != QString());
}

// Characters XML cannot carry, typed into the text field, are left out of
// the saved text, so that it reads back and the export draws what the
// preview draws.
void TestWMRNode::textXmlCannotCarry()
{
    WMRNode node;
    Page page(node);
    load(node, { { "Transparency", "0" }, { "Size", "50" } });
    // Two noncharacters, a control character and half of a surrogate pair, placed inside and after
    // the word. With them left out, "Mark" remains in one piece.
    page.text->setText(QStringLiteral("Ma") + QChar(0xFFFE) + QStringLiteral("rk") + QChar(0xFFFF)
        + QChar(0x1) + QChar(0xD800));
    const QString xml = node.toXmlString();
    QDomDocument document;
    QVERIFY2(document.setContent(xml), qPrintable(xml));
    QCOMPARE(savedValue(node, "Text"), QStringLiteral("Mark"));

    const QImage photo = opaquePhoto();
    const QImage exported = WMRNode::processXml(photo, xml);
    QVERIFY(!exported.isNull());
    // The preview is taken from a page loaded from the saved text, so it draws the cleaned text,
    // as the export does.
    WMRNode reloaded;
    reloaded.loadFromDom(document.documentElement());
    QImage preview = photo;
    reloaded.process(preview);
    const QString diff = GwTest::exactImageCompare(preview, exported);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// On the main window, the page shares its width between the kind's fields
// and the placement; the typed text must show, not a few letters of it.
void TestWMRNode::textFieldGetsTheRoomThePageHas()
{
    // Set before the window is built, because the style sheet's paddings and sizes take part in
    // the widths being measured.
    qApp->setStyleSheet(applicationStyleSheet());
    MainPage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* node = qobject_cast<WMRNode*>(page.findChild<FlowPanel*>()->addNode(QStringLiteral("Watermark")));
    QVERIFY(node);
    // Adding a node to a window already on screen only posts the layout work. The events must be
    // processed before the field's width means anything.
    QCoreApplication::processEvents();
    Page fields(*node);
    QVERIFY2(fields.text->width() >= 100, qPrintable(QString::number(fields.text->width())));
    qApp->setStyleSheet(QString());
}

void TestWMRNode::nothingIsCutOnThePagesWidths_data()
{
    QTest::addColumn<int>("pageWidth");
    // The main page's widths on desktops up to 1024, up to 1280 and above.
    QTest::newRow("1024 desktop") << 620;
    QTest::newRow("1280 desktop") << 690;
    QTest::newRow("wider desktop") << 735;
}

void TestWMRNode::nothingIsCutOnThePagesWidths()
{
    QFETCH(int, pageWidth);
    qApp->setStyleSheet(applicationStyleSheet());
    // A desktop's usual text size (the offscreen platform's own default is
    // a large 12 points).
    const QFont oldFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* node = new WMRNode;
    // The layout hands the node over to the frame as its parent, so it is destroyed together with
    // the frame and needs no delete.
    layout->addWidget(node);
    frame.setFixedSize(pageWidth, 330);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QCoreApplication::processEvents();
    for (QLabel* label : node->findChildren<QLabel*>()) {
        // A new page is in text mode, so the hidden labels of the image kind are skipped. They
        // were not laid out, and their sizes would say nothing.
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // Two ways of being cut are checked: the label may be narrower than its text needs, or it
        // may have its full width but reach beyond the page. The position is mapped to the frame
        // first, because a label's own coordinates are relative to its direct parent.
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));
        const QRect inFrame(label->mapTo(&frame, QPoint()), label->size());
        QVERIFY2(frame.rect().contains(inFrame), qPrintable(label->text()));
    }
    for (QAbstractSpinBox* box : node->findChildren<QAbstractSpinBox*>()) {
        if (!box->isVisible())
            continue;
        const QRect inFrame(box->mapTo(&frame, QPoint()), box->size());
        QVERIFY(frame.rect().contains(inFrame));
    }
    qApp->setStyleSheet(QString());
    QApplication::setFont(oldFont);
}

void TestWMRNode::logoFromAFile()
{
    const QString path = files.filePath(QStringLiteral("my logo.png"));
    const QImage logo = patternLogo();
    QVERIFY(logo.save(path));

    WMRNode node;
    Page page(node);
    load(node, expandedImageKeys());
    // Connected after the load, so the renders the load asks for are not counted and the pick can
    // be held to exactly one.
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    QString caption;
    GwTest::ModalResponder responder([&](QWidget* dialog) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(fileDialog);
        caption = fileDialog->windowTitle();
        chooseFile(fileDialog, path);
    });
    page.browse->click();
    QVERIFY(responder.answered());
    QCOMPARE(caption, QStringLiteral("Open the watermark file"));
    QCOMPARE(page.logo->text(), QStringLiteral("my logo.png"));
    QCOMPARE(renders.count(), 1);
    const QString diff = GwTest::exactImageCompare(logoSeenByPreview(node, logo.size()), logo);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // The page's text now carries the picture, and the export draws it.
    QImage black(logo.size(), QImage::Format_ARGB32);
    black.fill(Qt::black);
    const QString exported = GwTest::exactImageCompare(WMRNode::processXml(black, node.toXmlString()), logo);
    QVERIFY2(exported.isEmpty(), qPrintable(exported));
}

void TestWMRNode::unreadableLogoFile()
{
    const QString path = files.filePath(QStringLiteral("broken.png"));
    {
        // The inner block closes the file, so that its contents are on disk before the dialog's
        // choice is read.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    WMRNode node;
    Page page(node);
    load(node, expandedImageKeys());
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    QScopedPointer<GwTest::ModalResponder> messageResponder;
    GwTest::ModalResponder fileResponder([&](QWidget* dialog) {
        // The second responder is made only while the file dialog is being answered. Made earlier,
        // it could have closed the file dialog itself instead of the warning that follows. The
        // scoped pointer outside keeps it alive until that warning has appeared.
        messageResponder.reset(new GwTest::ModalResponder(GwTest::ModalResponder::closeWindow()));
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(fileDialog);
        chooseFile(fileDialog, path);
    });
    page.browse->click();
    QVERIFY(fileResponder.answered());
    QVERIFY(messageResponder && messageResponder->answered());
    QCOMPARE(messageResponder->seenTitle(), QStringLiteral("Warning"));
    QVERIFY2(messageResponder->seenText().contains(QStringLiteral("Can not open the image file:") + path),
        qPrintable(messageResponder->seenText()));
    QCOMPARE(page.logo->text(), QStringLiteral("tarnvel.png"));
    // No render may be asked for, since neither the picture nor its name has changed.
    QCOMPARE(renders.count(), 0);

    // A refused pick changes nothing: the preview still draws the built-in
    // logo, as the export of the page's text does.
    const QImage photo = opaquePhoto();
    QImage preview = photo;
    node.process(preview);
    // Shows that a logo is drawn at all. Without this, a preview and an export that had both lost
    // the logo would still agree in the next check.
    QVERIFY(GwTest::exactImageCompare(preview, photo) != QString());
    const QString diff = GwTest::exactImageCompare(preview, WMRNode::processXml(photo, node.toXmlString()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWMRNode::cancelledBrowseChangesNothing()
{
    WMRNode node;
    Page page(node);
    // The full text is kept from before, so a cancelled dialog that altered any saved value, and
    // not just the logo, is noticed.
    const QString before = node.toXmlString();
    QSignalSpy renders(&node, &BaseNode::parametersChanged);
    GwTest::ModalResponder responder([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    page.browse->click();
    QVERIFY(responder.answered());
    QCOMPARE(renders.count(), 0);
    QCOMPARE(node.toXmlString(), before);
}

void TestWMRNode::previewEqualsExportForAnUnusableMode()
{
    // A document asking for a kind or unit the page does not offer: the
    // preview draws what the export of the page's text draws.
    for (const Keys& keys : { Keys { { "Mode", "7" } }, Keys { { "PercentMode", "4" }, { "Size", "20" } },
             Keys { { "Mode", "-3" }, { "PercentMode", "-3" } } }) {
        WMRNode node;
        load(node, keys);
        // Loaded on top of the unusual values. With full opacity, a difference between the preview
        // and the export is not softened by blending.
        load(node, { { "Transparency", "0" } });
        const QImage photo = opaquePhoto(200, 120);
        QImage preview = photo;
        node.process(preview);
        const QString diff
            = GwTest::exactImageCompare(preview, WMRNode::processXml(photo, node.toXmlString()));
        QVERIFY2(diff.isEmpty(), qPrintable(keys.first().first + QStringLiteral(": ") + diff));
    }
}

void TestWMRNode::batchReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sameAs");

    // Each row says that its `text` must draw the same as its `sameAs`. The base turns
    // transparency off because a missing key means that nothing is visible, and then any two texts
    // would look alike. A later key wins over an earlier one, so a row can replace part of the
    // base by adding the key again.
    const QString base = QStringLiteral("<Text>Mark</Text><Size>40</Size><Transparency>0</Transparency>");
    auto element
        = [](const QString& inner) { return QStringLiteral("<Parameters>") + inner + "</Parameters>"; };

    QTest::newRow("any root name") << "<Whatever>" + base + "</Whatever>" << element(base);
    QTest::newRow("Position by name")
        << element(base + "<Position>TopLeft</Position>")
        << element(base + "<Position>BottomRight</Position><Position>TopLeft</Position>");
    QTest::newRow("Position in other letters is ignored")
        << element(base + "<Position>topleft</Position>") << element(base);
    QTest::newRow("unparsable numbers are skipped")
        << element(base + "<Size>huge</Size><XOffset>-</XOffset>") << element(base);
    // Both sides leave out Transparency, and the expected one has no keys at all, so the photo
    // must come back without a visible watermark.
    QTest::newRow("missing Transparency: 127, nothing visible")
        << element("<Text>Mark</Text><Size>40</Size>") << element(QString());
    // Here the missing key is on the tested side: leaving Size out must draw the same as Size 0.
    // The batch function thus does not start from the page's default of 60.
    QTest::newRow("Size 0 percent") << element("<Text>Mark</Text><Transparency>0</Transparency>")
                                    << element(
                                           "<Text>Mark</Text><Transparency>0</Transparency><Size>0</Size>");
    QTest::newRow("XOffset clamps to 999")
        << element(base + "<PercentMode>1</PercentMode><XOffset>99999</XOffset>")
        << element(base + "<PercentMode>1</PercentMode><XOffset>999</XOffset>");
    QTest::newRow("Size clamps to 3000")
        << element(base + "<PercentMode>1</PercentMode><Size>2147483647</Size>")
        << element(base + "<PercentMode>1</PercentMode><Size>3000</Size>");
    // The batch function takes any number but 0 as pixels, while the page has just the two entries
    // to choose from.
    QTest::newRow("any PercentMode but 0 means pixels")
        << element(base + "<PercentMode>2</PercentMode>") << element(base + "<PercentMode>1</PercentMode>");
    // The base already holds Size 40, and the later 3000 replaces it. In percent it is then held
    // at 100. The next row puts PercentMode before Size and expects the same, so the clamp cannot
    // depend on the order.
    QTest::newRow("percent Size clamps to 100")
        << element(base + "<Size>3000</Size><PercentMode>0</PercentMode>")
        << element(base + "<Size>100</Size>");
    QTest::newRow("percent Size clamps to 100 whatever the order")
        << element(base + "<PercentMode>0</PercentMode><Size>2147483647</Size>")
        << element(base + "<Size>100</Size>");
    QTest::newRow("unknown kind draws nothing") << element(base + "<Mode>2</Mode>") << element(QString());
    QTest::newRow("Text past the length is cut")
        << element(base + "<Text>" + QString(5000, QLatin1Char('M')) + "</Text>")
        << element(base + "<Text>" + QString(WMRNode::maximumTextLength, QLatin1Char('M')) + "</Text>");
    // The surplus accents go, but the letters after them stay: "ark" still follows the M. Cutting
    // the text at the first mark too many would fail this row.
    QTest::newRow("accents piled past the limit are left out")
        << element(base + "<Text>M" + QString(900, QChar(0x0301)) + "ark</Text>")
        << element(base + "<Text>M" + QString(WMRNode::maximumMarksPerLetter, QChar(0x0301)) + "ark</Text>");
}

void TestWMRNode::batchReading()
{
    QFETCH(QString, text);
    QFETCH(QString, sameAs);

    const QImage photo = opaquePhoto(240, 160);
    // Both sides come from the same function, so a row proves that two texts mean the same, not
    // how the result looks. Agreement with the page is tested elsewhere, by comparing with
    // process().
    const QString diff
        = GwTest::exactImageCompare(WMRNode::processXml(photo, text), WMRNode::processXml(photo, sameAs));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Text that is no document is a failed photo, not a photo drawn on the
// defaults.
void TestWMRNode::unparsableParametersFailThePhoto()
{
    // The elements are not closed, so the text does not parse. The null image is how a caller
    // tells a failure from a photo that merely has no visible watermark.
    QVERIFY(WMRNode::processXml(opaquePhoto(240, 160), "<Parameters><Text>Mark").isNull());
}

void TestWMRNode::batchLogoSources()
{
    auto logoText = [](const QString& extra) {
        return QStringLiteral("<Parameters><Mode>1</Mode><Expand>yes</Expand><Transparency>0</Transparency>%1"
                              "</Parameters>")
            .arg(extra);
    };
    const QImage builtIn = WMRNode::builtInLogo();
    QImage black(builtIn.size(), QImage::Format_ARGB32);
    black.fill(Qt::black);
    // The result that the next two cases are compared with: a document without ImageData draws the
    // built-in logo. The check that it differs from black keeps those comparisons from passing on
    // an empty picture.
    const QImage withBuiltIn = WMRNode::processXml(black, logoText(QString()));
    QVERIFY(GwTest::exactImageCompare(withBuiltIn, black) != QString());

    // ImageName alone does not load another picture.
    QString diff = GwTest::exactImageCompare(
        WMRNode::processXml(black, logoText("<ImageName>elsewhere.png</ImageName>")), withBuiltIn);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    diff = GwTest::exactImageCompare(
        WMRNode::processXml(black, logoText("<ImageData></ImageData>")), withBuiltIn);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // Two logos in turn: each run draws its own, however the decoding is kept.
    const QImage first = patternLogo();
    const QImage second = patternLogo().mirrored(true, false);
    // The first logo is drawn again after the second. A kept decoding that was looked up by
    // anything less than its data would return the mirrored one here.
    for (const QImage& logo : { first, second, first }) {
        const QString data = MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1);
        QImage canvas(logo.size(), QImage::Format_ARGB32);
        canvas.fill(Qt::black);
        diff = GwTest::exactImageCompare(
            WMRNode::processXml(canvas, logoText("<ImageData>" + data + "</ImageData>")), logo);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Data that does not decode leaves no logo: nothing drawn.
    diff = GwTest::exactImageCompare(
        WMRNode::processXml(black, logoText("<ImageData>data:image/png;base64,AAAA</ImageData>")), black);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Every photo of a run reads its steps anew; two steps with two logos, met
// in turn by the export's forecast and drawing on its threads, cost one
// decode each, and draw what the logos hold.
void TestWMRNode::batchDecodesEachLogoOncePerRun()
{
    CountedLogoDecodes counted;
    const QVector<QImage> logos { patternLogo(), patternLogo().mirrored(true, false) };
    QVector<QString> steps;
    for (const QImage& logo : logos) {
        // The settings and the picture go into one document per logo, as each step of a flow
        // carries them.
        steps.append(parametersXml(expandedImageKeys()
            + Keys { { "ImageData", MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1) } }));
    }
    const QSize size = logos.first().size();
    QImage black(size, QImage::Format_ARGB32);
    black.fill(Qt::black);
    QVector<QFuture<QImage>> photos;
    // Photos take the two steps in turn, four for each logo. The tasks capture their step and
    // canvas by value, so no thread depends on variables of this loop.
    for (int photo = 0; photo < 8; ++photo) {
        const QString step = steps.at(photo % 2);
        photos.append(QtConcurrent::run([step, black, size] {
            // The forecast runs first, as the comment above describes, and needs the logo too. If
            // it finds nothing to draw, the null image makes the comparison below fail, so a
            // broken forecast is not passed over.
            if (WMRNode::footprint(size, step).temporaryPixels <= 0)
                return QImage();
            return WMRNode::processXml(black, step);
        }));
    }
    // Every photo is done before any verdict: the counting decoder goes
    // with this function.
    QVector<QImage> results;
    for (QFuture<QImage>& photo : photos)
        results.append(photo.result());
    for (int photo = 0; photo < results.size(); ++photo) {
        const QString diff = GwTest::exactImageCompare(results.at(photo), logos.at(photo % 2));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    // Eight photos, each asking for its logo twice, may cost just two decodes. Decoding once per
    // photo would give at least eight.
    QCOMPARE(counted.decodes(), 2);
}

void TestWMRNode::exportKeepsTheFlowsLogosForTheRun_data()
{
    QTest::addColumn<int>("logos");
    QTest::addColumn<int>("photos");
    QTest::newRow("one logo, ten photos") << 1 << 10;
    // Each over half of what the cache keeps: they would push each other
    // out for every photo.
    QTest::newRow("two logos, ten photos") << 2 << 10;
    QTest::newRow("two logos, one photo") << 2 << 1;
}

// The export reads its steps once: every logo of the flow is decoded once
// for the run, whatever the logo cache keeps meanwhile, and every photo
// carries it.
void TestWMRNode::exportKeepsTheFlowsLogosForTheRun()
{
    QFETCH(int, logos);
    QFETCH(int, photos);
    CountedLogoDecodes counted;
    const QVector<QImage> pictures { patternLogo(), patternLogo().mirrored(true, false) };
    const QString first = MGraphX::imageToDataUri(pictures.at(0), QStringLiteral("PNG"), -1);
    // An estimate of what one logo takes: its pixels, 6 * 4 * 4 = 96 bytes, and its data text at
    // two bytes per character. One and a half times that has room for one logo but not for two,
    // which is what makes them push each other out.
    const qint64 oneLogo = pictures.at(0).sizeInBytes() + 2 * first.size();
    LogoCache::shared().setBounds(LogoCache::maximumLogos, oneLogo * 3 / 2);
    // A guard, because QVERIFY and QCOMPARE leave the function at once when they fail. The small
    // bounds would otherwise stay in the shared cache for the slots that follow.
    const auto restore = qScopeGuard(
        [] { LogoCache::shared().setBounds(LogoCache::maximumLogos, LogoCache::maximumBytes); });

    QTemporaryDir root;
    QList<QUrl> inputs;
    for (int photo = 0; photo < photos; ++photo) {
        QImage black(pictures.at(0).size(), QImage::Format_ARGB32);
        black.fill(Qt::black);
        const QString path = root.filePath(QStringLiteral("p%1.png").arg(photo));
        QVERIFY(black.save(path));
        inputs << QUrl::fromLocalFile(path);
    }
    QVector<QPair<QString, QString>> operations;
    for (int logo = 0; logo < logos; ++logo) {
        // The second logo is drawn half-transparent over the first.
        operations.append(qMakePair(QStringLiteral("Watermark"),
            parametersXml(Keys { { "Mode", "1" }, { "Expand", "yes" },
                { "Transparency", QLatin1String(logo == 0 ? "0" : "50") },
                { "ImageData", MGraphX::imageToDataUri(pictures.at(logo), QStringLiteral("PNG"), -1) } })));
    }
    // The trailing slash matters to this test, which also joins the folder and the file name
    // without adding one when it reads p0.png back.
    const QString folder = root.filePath(QStringLiteral("out")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    BatchWorker worker;
    worker.setParameters(QStringLiteral("PNG"), -1, false, QString(), 0, folder, inputs, operations);
    // Called directly and not through a thread, so the counts can be read as soon as it returns.
    worker.slotDoWork();

    QCOMPARE(worker.writtenCount(), photos);
    // The number of decodes follows the logos and not the photos: two logos on ten photos give 2,
    // where decoding anew for each photo would give 20.
    QCOMPARE(counted.decodes(), logos);
    QImage expected(pictures.at(0).size(), QImage::Format_ARGB32);
    expected.fill(Qt::black);
    // Repeats the flow's steps by hand. Transparency 50 on the second logo corresponds to an
    // opacity of 0.5, so half of each picture shows and a missing or repeated step would change
    // the colours.
    for (int logo = 0; logo < logos; ++logo) {
        QPainter painter(&expected);
        painter.setOpacity(logo == 0 ? 1.0 : 0.5);
        painter.drawImage(0, 0, pictures.at(logo));
    }
    // The painter's blending, within a step of rounding.
    const QString diff = GwTest::fuzzyImageCompare(
        QImage(folder + QStringLiteral("p0.png")).convertToFormat(QImage::Format_ARGB32), expected, 2);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

namespace {

// A logo of soft bands and a few transparent pixels, as the data URI of a
// PNG stored without compression or compressed at most: the same pixels.
QString bandedLogoData(bool stored)
{
    // The colours stay below 256: 2 * 119 = 238 and 3 * 79 = 237. Blue changes in a chequer of 30
    // by 20 pixels, and each seventh column is partly transparent, so alpha has to survive the way
    // through the PNG as well.
    QImage logo(120, 80, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            row[x] = qRgba(2 * x, 3 * y, (x / 30 + y / 20) % 2 ? 200 : 60, x % 7 == 0 ? 90 : 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // For PNG, Qt reads the quality as the opposite of compression: 100 stores the data plainly
    // and 0 compresses the most. The pixels are the same in both, and only the bytes of the file
    // differ.
    writer.setQuality(stored ? 100 : 0);
    if (!writer.write(logo))
        return QString();
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The PNG files a run of the page's node writes, by name; `documents`:
// as the window starts it (the node's parameters document), else from the
// parameters' text.
QMap<QString, QByteArray> exportedBy(WMRNode& node, const QList<QUrl>& inputs, bool documents)
{
    // A new folder for each call, so the map holds the files of this run alone. It is removed on
    // return, which is why the contents are read into memory.
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');
    const FlowMap flow { { 0, &node } };
    BatchWorker worker;
    // The text operations are left empty when documents are used. If the documents were not taken
    // up, the photos would come out without a watermark and the comparison would show it.
    worker.setParameters(QStringLiteral("PNG"), -1, false, QString(), 0, folder, inputs,
        documents ? OperationList() : activeOperations(flow));
    if (documents)
        worker.setOperationDocuments(activeOperationDocuments(flow));
    worker.slotDoWork();
    QMap<QString, QByteArray> files;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        QFile read(file.filePath());
        if (read.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), read.readAll());
    }
    return files;
}

} // namespace

void TestWMRNode::windowsExportWritesWhatTheTextWrites_data()
{
    QTest::addColumn<Keys>("keys");
    // Typed into the page after loading (a document cannot carry it).
    QTest::addColumn<QString>("typed");
    // Keys whose export writes the same files.
    QTest::addColumn<Keys>("sameAs");
    const Keys logo { { "Mode", "1" }, { "Size", "40" }, { "Position", "Middle" }, { "Transparency", "20" } };
    const Keys stored = logo + Keys { { "ImageData", bandedLogoData(true) } };
    const Keys compressed = logo + Keys { { "ImageData", bandedLogoData(false) } };
    // The two logo rows are each other's expectation, so the outcome may not depend on how the
    // logo's file was written, whichever one the page holds.
    QTest::newRow("logo in a stored PNG") << stored << QString() << compressed;
    QTest::newRow("logo in a compressed PNG") << compressed << QString() << stored;
    const Keys text { { "Mode", "0" }, { "Size", "30" }, { "BackgroundEnabled", "yes" },
        { "Transparency", "0" } };
    QTest::newRow("text") << text << QStringLiteral("Mark") << text + Keys { { "Text", "Mark" } };
    // The text read back from a document is empty: no watermark at all,
    // not an empty box.
    QTest::newRow("spaces alone") << text << QStringLiteral("   ")
                                  << Keys { { "Mode", "0" }, { "Text", "" } };
}

// The window hands the export each page's parameters as a document, which
// the export reads without writing its text: every photo comes out as the
// text makes it, and a logo's file (stored or compressed) changes no pixel.
void TestWMRNode::windowsExportWritesWhatTheTextWrites()
{
    QFETCH(Keys, keys);
    QFETCH(QString, typed);
    QFETCH(Keys, sameAs);
    QTemporaryDir root;
    QList<QUrl> inputs;
    for (int photo = 0; photo < 2; ++photo) {
        // The two photos are 90 and 120 pixels wide. The size is in percent, so a watermark
        // prepared for one photo and reused unchanged on the other would be found.
        QImage image(90 + 30 * photo, 60, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb(x * 2, 250 - y * 3, (x * y) % 251);
        }
        const QString path = root.filePath(QStringLiteral("p%1.png").arg(photo));
        QVERIFY(image.save(path));
        inputs << QUrl::fromLocalFile(path);
    }
    WMRNode node;
    load(node, keys);
    // Tests for null and not for empty, so the logo rows, which pass a null text, leave the
    // settings alone. The text is put in through settings() and setSettings(), which reaches the
    // page without going through a document.
    if (!typed.isNull()) {
        WMRNode::WMRParams params = node.settings();
        params.text = typed;
        node.setSettings(params);
    }
    WMRNode other;
    load(other, sameAs);

    const QMap<QString, QByteArray> fromDocuments = exportedBy(node, inputs, true);
    // Checked before the maps are compared, because two runs that wrote nothing would also be
    // equal.
    QCOMPARE(fromDocuments.size(), inputs.size());
    // The files are compared byte for byte. The first comparison sets documents against text for
    // the same page, the second one page against another whose keys should mean the same.
    QVERIFY(fromDocuments == exportedBy(node, inputs, false));
    QVERIFY(fromDocuments == exportedBy(other, inputs, true));
}

void TestWMRNode::longTextIsCutWhereverItComesFrom_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("noted");

    const QString acute(QChar(0x0301));
    const QString full(WMRNode::maximumTextLength, QLatin1Char('w'));
    const QString piled = QStringLiteral("a") + acute.repeated(WMRNode::maximumMarksPerLetter);
    QTest::newRow("typed short") << "typed" << QStringLiteral("Mark") << QStringLiteral("Mark") << false;
    QTest::newRow("typed past the length") << "typed" << full + "xyz" << full << true;
    // The two accents too many are dropped as they are typed, and the b after them is still
    // accepted. The limit therefore counts per letter and does not close the field.
    QTest::newRow("typed accents past the limit")
        << "typed" << piled + acute + acute + "b" << piled + "b" << true;
    QTest::newRow("pasted past the length") << "pasted" << full + full << full << true;
    QTest::newRow("pasted accents past the limit") << "pasted" << piled + acute.repeated(50) << piled << true;
    QTest::newRow("loaded short") << "loaded" << QStringLiteral("Mark") << QStringLiteral("Mark") << false;
    QTest::newRow("loaded past the length") << "loaded" << full + full << full << true;
    // The accent at the start has no letter before it. It is kept and does not count against the
    // marks of the a that follows, which still gets its full number.
    QTest::newRow("loaded accents past the limit")
        << "loaded" << acute + piled + acute.repeated(3000) + "b" << acute + piled + "b" << true;
    // Biblical Hebrew (a shin with six marks) and a Tibetan stack of six.
    const QString hebrew = QString::fromUtf8("\xD7\xA9\xD7\x81\xD6\xBC\xD6\xB8\xD6\x91\xD6\xA3\xD6\xBD"
                                             "\xD7\x9C\xD6\xB9");
    const QString tibetan = QString::fromUtf8("\xE0\xBD\x80\xE0\xBE\xB5\xE0\xBE\xA8\xE0\xBE\xB1\xE0\xBD\xB1"
                                              "\xE0\xBD\xB4\xE0\xBD\xBE");
    for (const char* how : { "typed", "pasted", "loaded" }) {
        QTest::addRow("%s Hebrew", how) << how << hebrew << hebrew << false;
        QTest::addRow("%s Tibetan", how) << how << tibetan << tibetan << false;
    }
    // An emoji (a surrogate pair) and an emoji sequence across the length.
    const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D");
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA7");
    // These rows count on a length limit of 200. After 199 letters one unit is left, but the emoji
    // needs two, so it goes as a whole and the text ends at 199. Keeping half of the pair would
    // leave a broken character.
    QTest::newRow("pasted emoji across the length")
        << "pasted" << full.left(199) + thumbsUp << full.left(199) << true;
    // The sequence starts at 195 and passes 200 before it ends. It is left out whole, and the
    // "tail" behind it goes as well, so later text is not moved up into the room that is left.
    QTest::newRow("pasted emoji sequence across the length")
        << "pasted" << full.left(195) + family + "tail" << full.left(195) << true;
    QTest::newRow("loaded emoji across the length")
        << "loaded" << full.left(199) + thumbsUp << full.left(199) << true;
}

// The page keeps, shows and saves the cut text, says that it was cut, and
// its preview draws what the export of the saved flow draws.
void TestWMRNode::longTextIsCutWhereverItComesFrom()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(bool, noted);

    WMRNode node;
    Page page(node);
    QVERIFY(!page.text->toolTip().isEmpty());
    if (how == QLatin1String("loaded")) {
        load(node, { { "Text", text } });
    } else {
        // A new page holds "Watermark", which would otherwise remain in front of the text and use
        // up part of the length.
        page.text->clear();
        page.text->setFocus();
        if (how == QLatin1String("typed")) {
            // Key by key, as a keyboard sends them (accents included).
            for (const QChar c : text) {
                // One event for each QChar. The rows with emoji are pasted or loaded, so no
                // surrogate pair is split over two key presses here.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(page.text, &press);
            }
        } else {
            QGuiApplication::clipboard()->setText(text);
            page.text->paste();
        }
    }
    // The field and the saved text must both hold the cut version. If only the saving cut it, the
    // user would see a text that is not the one exported.
    QCOMPARE(page.text->text(), kept);
    QCOMPARE(savedValue(node, "Text"), kept);

    QLabel* note = nullptr;
    // The note has no object name here and is recognized by its tooltip, which states the limit as
    // a number. A tooltip without that number would make the check below fail.
    for (QLabel* label : node.findChildren<QLabel*>())
        if (label->toolTip().contains(QString::number(WMRNode::maximumTextLength)))
            note = label;
    QVERIFY(note);
    QCOMPARE(note->isVisibleTo(&node), noted);
    // Not in image mode, where there is no text.
    page.kind->setCurrentIndex(1);
    QVERIFY(!note->isVisibleTo(&node));
    page.kind->setCurrentIndex(0);
    QCOMPARE(note->isVisibleTo(&node), noted);

    load(node, { { "Transparency", "0" } });
    const QImage photo = opaquePhoto(300, 100);
    QImage preview = photo;
    node.process(preview);
    const QString diff = GwTest::exactImageCompare(preview, WMRNode::processXml(photo, node.toXmlString()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestWMRNode::editInsideTheTextKeepsWhatWasThere_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("kept");

    const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D");
    // With 200 characters there is no room, so what comes in is dropped. Making room by cutting
    // the end would lose text that the user already had.
    QTest::newRow("typed into a full text") << 200 << true << "x" << QString();
    QTest::newRow("typed accent into a full text") << 200 << true << QString(QChar(0x0301)) << QString();
    QTest::newRow("typed where there is room") << 199 << true << "x"
                                               << "x";
    // 190 characters leave room for ten of the twelve pasted letters, so "abcdefghij" goes in and
    // "kl" does not.
    QTest::newRow("pasted, cut at the room left") << 190 << false << "abcdefghijkl"
                                                  << "abcdefghij";
    // Nine letters fit and leave one unit, but the emoji needs two and is dropped. The z would fit
    // by itself but is dropped too, because the paste is cut at one point and not thinned out.
    QTest::newRow("pasted, the emoji the room would split goes")
        << 190 << false << "abcdefghi" + thumbsUp + "z"
        << "abcdefghi";
    QTest::newRow("pasted into a full text") << 200 << false << "abc" << QString();
}

// Typing or pasting inside the text cuts what comes in, never the text that
// was there, and never inside a character.
void TestWMRNode::editInsideTheTextKeepsWhatWasThere()
{
    QFETCH(int, length);
    QFETCH(bool, typed);
    QFETCH(QString, inserted);
    QFETCH(QString, kept);

    WMRNode node;
    Page page(node);
    // The total is split at the cursor: for 190 there are five a's before it and 185 w's after it.
    // The different letters show on which side something was lost.
    const QString before(5, QLatin1Char('a'));
    const QString after(length - 5, QLatin1Char('w'));
    page.text->setText(before + after);
    page.text->setFocus();
    // Also clears any selection, which typing or pasting would otherwise replace.
    page.text->setCursorPosition(5);
    if (typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, inserted);
        QCoreApplication::sendEvent(page.text, &press);
    } else {
        QGuiApplication::clipboard()->setText(inserted);
        page.text->paste();
    }
    QCOMPARE(page.text->text(), before + kept + after);
    // The cursor stands behind what was accepted, not behind what was offered: for the ten letters
    // kept of twelve it is at 15, and where nothing was accepted it stays at 5.
    QCOMPARE(page.text->cursorPosition(), 5 + kept.size());
}

GW_TEST_MAIN_APP(TestWMRNode, QMWidgets::App)
#include "tst_wmrnode.moc"
