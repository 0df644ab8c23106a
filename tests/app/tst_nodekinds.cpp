// Checks every node kind of the registry against what the kind promises: a
// kind added to the registry is covered here without a new test, and a kind
// without its expectations below fails until they are written.
#include "ImageCompare.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "DataUri.h"
#include "frame/App.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QDomDocument>
#include <QGroupBox>
#include <QtTest>

#include <climits>

namespace {

using Keys = QVector<QPair<QString, QString>>;

// What a new node writes and what its batch function assumes for a missing
// key. "*" stands for a value that depends on the installation (the font
// family the toolkit substitutes).
struct Expectation {
    // Has to equal the registered kind's name letter for letter, as expectationOf() compares
    // exactly.
    QString name;
    // Listed in the order in which the page writes them, since newNodeWritesItsKeys() compares by
    // position. The Active key, which opens a page's text, is left out.
    Keys pageDefaults;
    Keys batchDefaults;
};

// Settings other than the defaults, per kind, for the walk of preview
// against export; several rows for kinds with modes.
QVector<QPair<QString, Keys>> editedSettings()
{
    // A resource picture scaled to 12 x 9 and written as a data URI, so the row that uses it needs
    // no file on disk.
    const QString logo = MGraphX::imageToDataUri(
        QImage(QStringLiteral(":/DisabledNode.png")).scaled(12, 9), QStringLiteral("PNG"), -1);
    // A row may leave keys out; the reader then falls back on its own defaults. Invert and
    // Grayscale have no rows because they have no settings. The name must match the registry
    // exactly, otherwise the loops that pick rows by kind pass over it without a failure.
    return {
        { "RGB-Order", { { "Mode", "2" } } },
        { "Brightness, Contrast, Saturation",
            { { "Brightness", "30" }, { "Contrast", "-20" }, { "Saturation", "70" } } },
        { "Rotate", { { "Angle", "270" } } },
        { "Blur", { { "Radius", "3" } } },
        { "Mirror", { { "Horizontal", "no" }, { "Vertical", "yes" } } },
        { "Watermark",
            { { "Mode", "0" }, { "Size", "40" }, { "Text", "Mark" }, { "Position", "Middle" },
                { "Bold", "yes" }, { "XOffset", "5" }, { "YOffset", "-3" }, { "Transparency", "10" },
                { "Color", "#ff0000" }, { "Background", "#0000ff" } } },
        { "Watermark",
            { { "Mode", "0" }, { "Size", "20" }, { "Text", "Px" }, { "PercentMode", "1" }, { "XOffset", "7" },
                { "Transparency", "0" } } },
        // A picture of its own under the built-in logo's name.
        { "Watermark",
            { { "Mode", "1" }, { "Size", "50" }, { "Transparency", "0" }, { "ImageData", logo },
                { "ImageName", "tarnvel.png" } } },
        { "Watermark", { { "Mode", "1" }, { "Expand", "yes" }, { "Transparency", "30" } } },
        { "Color Balance", { { "Red", "200" }, { "Green", "100" }, { "Blue", "50" } } },
        { "Crop", { { "Left", "10" }, { "Right", "5" }, { "Top", "3" }, { "PercentageMode", "yes" } } },
        { "Crop", { { "Left", "4" }, { "Right", "6" }, { "Bottom", "2" }, { "PercentageMode", "no" } } },
        { "Resize", { { "Mode", "2" }, { "Width", "40" }, { "Height", "30" }, { "KeepAspectRatio", "no" } } },
        { "Resize", { { "Mode", "1" }, { "Width", "30" }, { "Height", "30" } } },
        { "Resize", { { "Mode", "0" }, { "Width", "70" }, { "Height", "70" } } },
        { "Histogram optimizer", { { "Left", "5" }, { "Right", "10" } } },
        { "Frame", { { "Width", "10" }, { "Color", "#123456" } } },
        { "Binarization", { { "Threshold", "90" } } },
        { "Vignetting", { { "Radius", "40" }, { "Opacity", "60" }, { "Color", "#336699" } } },
        { "Noise Cleaner", { { "Bin", "100" } } },
    };
}

const QVector<Expectation>& expectations()
{
    // Static, so the table is built once and the pointers from expectationOf() stay valid. The two
    // lists of a kind are independent: a new Blur page writes Radius 10 while a text without
    // Radius runs with 2, and Rotate has 90 against 0. Making them equal here would fail one of
    // the tests.
    static const QVector<Expectation> table = {
        { "RGB-Order", { { "Mode", "0" } }, { { "Mode", "0" } } },
        { "Brightness, Contrast, Saturation",
            { { "Brightness", "0" }, { "Contrast", "0" }, { "Saturation", "100" } },
            { { "Brightness", "0" }, { "Contrast", "0" }, { "Saturation", "0" } } },
        { "Rotate", { { "Angle", "90" } }, { { "Angle", "0" } } },
        { "Blur", { { "Radius", "10" } }, { { "Radius", "2" } } },
        { "Invert", {}, {} },
        { "Mirror", { { "Horizontal", "yes" }, { "Vertical", "no" } },
            { { "Horizontal", "yes" }, { "Vertical", "no" } } },
        { "Grayscale", {}, {} },
        { "Watermark",
            { { "Mode", "0" }, { "Size", "60" }, { "Text", "Watermark" }, { "Position", "BottomRight" },
                { "Expand", "no" }, { "Bold", "no" }, { "Italic", "no" }, { "Underlined", "no" },
                { "XOffset", "0" }, { "YOffset", "0" }, { "PercentMode", "0" }, { "Transparency", "25" },
                { "Color", "#ffffff" }, { "Background", "#000000" }, { "BackgroundEnabled", "yes" },
                { "Font", "*" }, { "ImageData", "" }, { "ImageName", "tarnvel.png" } },
            // The toolkit's default font cannot be named, so Font stays out.
            { { "Mode", "0" }, { "Size", "0" }, { "Text", "" }, { "Position", "BottomRight" },
                { "Expand", "no" }, { "Bold", "no" }, { "Italic", "no" }, { "Underlined", "no" },
                { "XOffset", "0" }, { "YOffset", "0" }, { "PercentMode", "0" }, { "Transparency", "127" },
                { "Color", "#ffffff" }, { "Background", "#000000" }, { "BackgroundEnabled", "yes" },
                { "ImageData", "" }, { "ImageName", "tarnvel.png" } } },
        { "Color Balance", { { "Red", "127" }, { "Green", "127" }, { "Blue", "127" } },
            { { "Red", "0" }, { "Green", "0" }, { "Blue", "0" } } },
        { "Crop",
            { { "Left", "0" }, { "Right", "0" }, { "Top", "0" }, { "Bottom", "0" },
                { "PercentageMode", "yes" } },
            { { "Left", "0" }, { "Right", "0" }, { "Top", "0" }, { "Bottom", "0" },
                { "PercentageMode", "yes" } } },
        { "Resize", { { "Mode", "0" }, { "Width", "50" }, { "Height", "50" }, { "KeepAspectRatio", "yes" } },
            { { "Mode", "0" }, { "Width", "100" }, { "Height", "100" }, { "KeepAspectRatio", "yes" } } },
        { "Histogram optimizer", { { "Left", "0" }, { "Right", "0" } },
            { { "Left", "0" }, { "Right", "0" } } },
        { "Frame", { { "Width", "2" }, { "Color", "#00ff00" } },
            { { "Width", "0" }, { "Color", "#000000" } } },
        { "Binarization", { { "Threshold", "127" } }, { { "Threshold", "127" } } },
        { "Vignetting", { { "Radius", "65" }, { "Opacity", "80" }, { "Color", "#000000" } },
            { { "Radius", "2" }, { "Opacity", "127" }, { "Color", "#000000" } } },
        { "Noise Cleaner", { { "Bin", "32" } }, { { "Bin", "32" } } },
    };
    return table;
}

// Null means that the kind has no expectations. Data functions replace it with empty keys so that
// the row is still made.
const Expectation* expectationOf(const QString& name)
{
    for (const Expectation& expectation : expectations()) {
        if (expectation.name == name)
            return &expectation;
    }
    return nullptr;
}

QString parametersXml(const Keys& keys, bool withActive)
{
    QDomDocument document { QString() };
    QDomElement parameters = document.createElement(QStringLiteral("Parameters"));
    document.appendChild(parameters);
    // Active goes first, as in the text a page writes. Callers whose keys already hold Active pass
    // false, so that it is not written twice.
    if (withActive)
        Parameters::append(parameters, document, QStringLiteral("Active"), QStringLiteral("yes"));
    for (const auto& key : keys)
        Parameters::append(parameters, document, key.first, key.second);
    // An indent of 1 puts each key on its own line one space in, the shape newNodeWritesItsKeys()
    // expects of a page's text.
    return document.toString(1);
}

// Keeps the order of the text and includes Active, so callers that want the settings alone have to
// drop or skip it themselves.
Keys entriesOf(const QString& xml)
{
    Keys keys;
    for (const Parameters::Entry& entry : Parameters::fromXml(xml).entries())
        keys.append({ entry.key, entry.text });
    return keys;
}

// A photo with colour ramps, a transparent corner and a half-transparent
// band, so that every operation leaves a trace.
QImage samplePhoto(int width = 64, int height = 48)
{
    // At 64 x 48 the transparent corner covers x below 16 and y below 12, and the half-transparent
    // band the rows 37 to 47. The format holds straight colours, so the corner keeps its colour
    // values beside an alpha of 0.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int alpha = 255;
            if (x < width / 4 && y < height / 4)
                alpha = 0;
            else if (y > height * 3 / 4)
                alpha = 128;
            // Red climbs from left to right, 0 to 251 at a width of 64, and green from top to
            // bottom. Blue moves by 37 per pixel and wraps at 256, which gives sharp differences
            // between neighbours.
            row[x] = qRgba((x * 255) / width, (y * 255) / height, ((x + y) * 37) % 256, alpha);
        }
    }
    return image;
}

QScopedPointer<BaseNode> newNode(const QString& name)
{
    // QScopedPointer can be neither copied nor moved, so it is returned as an unnamed temporary
    // that is built directly in the caller's variable; returning a named local would not compile.
    // The caller owns the node, and an unknown name gives null.
    return QScopedPointer<BaseNode>(NodeRegistry::create(name));
}

} // namespace

class TestNodeKinds : public QObject {
    Q_OBJECT
private slots:
    void everyKindCarriesAFactoryName();
    void lookupLeavesTheTableShared();
    void oneNameEverywhere_data();
    void oneNameEverywhere();
    void newNodeWritesItsKeys_data();
    void newNodeWritesItsKeys();
    void missingKeysUseBatchDefaults_data();
    void missingKeysUseBatchDefaults();
    void previewEqualsExport_data();
    void previewEqualsExport();
    void kindsWorkOnStraightColours_data();
    void kindsWorkOnStraightColours();
    void extremeNumbersStayBounded_data();
    void extremeNumbersStayBounded();
    void footprintTellsTheResultSize_data();
    void footprintTellsTheResultSize();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    static void addKindRows();
};

void TestNodeKinds::addKindRows()
{
    // The column has to exist before rows are added. Each row bears its kind's name, so a failure
    // names the kind.
    QTest::addColumn<QString>("name");
    for (const NodeKind& kind : NodeRegistry::kinds())
        QTest::newRow(qPrintable(kind.name)) << kind.name;
}

void TestNodeKinds::everyKindCarriesAFactoryName()
{
    QStringList seen;
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        // This loop finds registered kinds without expectations, and the one after it finds
        // expectations without a kind: together they keep table and registry in step.
        QVERIFY2(expectationOf(kind.name), qPrintable("not a factory name: " + kind.name));
        QVERIFY2(!seen.contains(kind.name), qPrintable("registered twice: " + kind.name));
        QVERIFY(kind.create);
        // Later tests call processXml straight from the entry without a check, so an empty one has
        // to be caught here.
        QVERIFY(kind.processXml);
        seen << kind.name;
    }
    for (const Expectation& expectation : expectations())
        QVERIFY2(seen.contains(expectation.name), qPrintable("not registered: " + expectation.name));
    // Names are compared exactly: the same text in other letters is no kind.
    QVERIFY(!NodeRegistry::find(QStringLiteral("blur")));
    QVERIFY(!NodeRegistry::find(QStringLiteral("Colorize")));
    // An unknown name gives a null pointer, not some default node.
    QVERIFY(!NodeRegistry::create(QStringLiteral("Colorize")));
    // A trailing space makes another name too: nothing is trimmed before the comparison.
    QVERIFY(!NodeRegistry::find(QStringLiteral("Blur ")));

    // Starts as true so that the call is seen to clear it; oneNameEverywhere() starts with false
    // and expects it to be set.
    bool known = true;
    const QImage photo = samplePhoto();
    const QImage result = NodeRegistry::processXml(QStringLiteral("Sharpen"), photo, QString(), &known);
    QVERIFY(!known);
    // Equal cache keys mean that the same shared pixel data came back, not a copy that merely
    // looks alike.
    QCOMPARE(result.cacheKey(), photo.cacheKey()); // an unknown operation leaves the image as it is
}

// The export's photo threads look kinds up all at once: a lookup through a
// non-const view detached the table while a copy of it was alive, each
// thread replacing it under the others.
void TestNodeKinds::lookupLeavesTheTableShared()
{
    // Keeps the table's data shared during the lookup. Qt's containers detach on non-const access
    // just when their data is shared, so this living copy is what makes a wrong access show.
    const QVector<NodeKind> copy = NodeRegistry::kinds();
    // The last name, so that a search from the front passes over the other entries before it finds
    // a match.
    const QString name = copy.last().name;
    // The result must point into the registry's table itself. After a detach both sides could
    // point into the new table and still agree, so the sharing is checked separately below.
    QVERIFY(NodeRegistry::find(name) == &NodeRegistry::kinds().last());
    QVERIFY2(copy.isSharedWith(NodeRegistry::kinds()), "the lookup detached the table");
}

void TestNodeKinds::oneNameEverywhere_data()
{
    addKindRows();
}

void TestNodeKinds::oneNameEverywhere()
{
    QFETCH(QString, name);

    auto node = newNode(name);
    QVERIFY(node);
    QCOMPARE(node->name(), name);
    // Looks at direct children alone, so a group box nested deeper among the page's settings does
    // not count.
    const QList<QGroupBox*> boxes = node->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->title(), name);
    QVERIFY(boxes.first()->isCheckable());
    QVERIFY(node->isActive());
    // A path that consists of the bare resource prefix counts as having no icon.
    QVERIFY2(nodeIconPath(name) != QLatin1String(":/"), "every factory kind has an icon");

    bool known = false;
    // Runs the page's own text under the registered name, which ties the page, its title and the
    // batch function to one name.
    NodeRegistry::processXml(name, samplePhoto(), node->toXmlString(), &known);
    QVERIFY(known);
}

void TestNodeKinds::newNodeWritesItsKeys_data()
{
    addKindRows();
}

void TestNodeKinds::newNodeWritesItsKeys()
{
    QFETCH(QString, name);
    const Expectation* expected = expectationOf(name);
    QVERIFY2(expected, "write this kind's expectations into the table");

    auto node = newNode(name);
    const QString xml = node->toXmlString();
    // The opening is compared as raw text, so the line breaks and the one-space indent count as
    // well as the content.
    QVERIFY2(xml.startsWith(QStringLiteral("<Parameters>\n <Active>yes</Active>\n")), qPrintable(xml));
    QVERIFY2(xml.endsWith(QStringLiteral("</Parameters>\n")), qPrintable(xml));

    Keys actual = entriesOf(xml);
    QVERIFY(!actual.isEmpty());
    actual.removeFirst(); // Active
    // Compared before the loop: QCOMPARE leaves the test on a difference, so the index stays
    // within both lists below.
    QCOMPARE(actual.size(), expected->pageDefaults.size());
    for (int i = 0; i < actual.size(); ++i) {
        const auto& want = expected->pageDefaults.at(i);
        QCOMPARE(actual.at(i).first, want.first);
        if (want.second == QLatin1String("*"))
            QVERIFY2(!actual.at(i).second.isEmpty(), qPrintable(want.first));
        else
            QCOMPARE(actual.at(i).second, want.second);
    }

    // Each key on a line of its own, one space in.
    int lines = xml.count(QLatin1Char('\n'));
    // The three further lines are the opening tag, Active and the closing tag. Blur has one key
    // and gives 1 + 3 = 4 lines; Invert has none and gives 3.
    QCOMPARE(lines, expected->pageDefaults.size() + 3);
}

void TestNodeKinds::missingKeysUseBatchDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Three of the four texts lack the kind's keys in different ways and must act like the batch
    // defaults. The one that is no XML takes the other branch of the test.
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        const QByteArray tag = kind.name.toUtf8();
        QTest::newRow(tag + ": empty element") << kind.name << "<Parameters/>";
        QTest::newRow(tag + ": Active only") << kind.name << "<Parameters><Active>yes</Active></Parameters>";
        QTest::newRow(tag + ": no XML") << kind.name << "Parameters: none";
        QTest::newRow(tag + ": unknown keys")
            << kind.name << "<Parameters><Whatever>3</Whatever></Parameters>";
    }
}

void TestNodeKinds::missingKeysUseBatchDefaults()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const Expectation* expected = expectationOf(name);
    QVERIFY(expected);

    const NodeKind* kind = NodeRegistry::find(name);
    const QImage photo = samplePhoto();
    // Matched against the text of the ": no XML" row, so the two strings have to change together.
    if (text == QLatin1String("Parameters: none")) {
        // Text that is no XML is reported as a failed photo (a null image),
        // not run on the defaults.
        QVERIFY(kind->processXml(photo, text).isNull());
        return;
    }
    // Both images come from the same batch function, so their equality shows which values it
    // assumes, not whether the operation draws well. This text sets Active to yes while the empty
    // element has no Active at all, so a missing Active must not change the result either.
    const QImage spelledOut = kind->processXml(photo, parametersXml(expected->batchDefaults, true));
    const QString diff = GwTest::exactImageCompare(kind->processXml(photo, text), spelledOut);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestNodeKinds::previewEqualsExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("loadKeys");
    QTest::addColumn<bool>("readBack");
    // Four rows per kind, plus two for each of its entries in editedSettings(): Blur gets 4 + 2 =
    // 6, and Watermark with four entries gets 4 + 8 = 12.
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        const QByteArray tag = kind.name.toUtf8();
        const Expectation* expected = expectationOf(kind.name);
        // A kind without expectations still gets its rows, with empty keys; the test's first check
        // then fails them instead of letting the kind slip through.
        const Keys batch = expected ? expected->batchDefaults : Keys();
        QTest::newRow(tag + ": new page") << kind.name << Keys() << false << false;
        QTest::newRow(tag + ": new page, saved and read back") << kind.name << Keys() << false << true;
        QTest::newRow(tag + ": batch defaults loaded") << kind.name << batch << true << false;
        QTest::newRow(tag + ": batch defaults, saved and read back") << kind.name << batch << true << true;
        // Starts anew for each kind and moves on for matching entries alone, so "edited 2" is the
        // kind's second entry in editedSettings().
        int row = 0;
        for (const auto& edited : editedSettings()) {
            if (edited.first != kind.name)
                continue;
            const QByteArray number = QByteArray::number(++row);
            QTest::newRow(tag + ": edited " + number) << kind.name << edited.second << true << false;
            QTest::newRow(tag + ": edited " + number + ", saved and read back")
                << kind.name << edited.second << true << true;
        }
    }
}

// The strongest check of a kind: the page's preview, on an image without
// "OrigSize", draws exactly what the export draws from the page's text;
// and a page loaded from that text draws it too.
void TestNodeKinds::previewEqualsExport()
{
    QFETCH(QString, name);
    QFETCH(Keys, keys);
    QFETCH(bool, loadKeys);
    QFETCH(bool, readBack);
    QVERIFY(expectationOf(name));

    auto node = newNode(name);
    // The flag is needed because empty keys are ambiguous: a new page loads nothing, whereas the
    // batch defaults of Invert are empty too and are loaded all the same.
    if (loadKeys) {
        QDomDocument document;
        QVERIFY(document.setContent(parametersXml(keys, true)));
        node->loadFromDom(document.documentElement());
    }
    if (readBack) {
        const QString saved = node->toXmlString();
        QDomDocument document;
        QVERIFY(document.setContent(saved));
        auto reloaded = newNode(name);
        reloaded->loadFromDom(document.documentElement());
        // Saving, loading into a fresh page and saving again has to give the same text to the
        // letter, or settings would drift with each save.
        QCOMPARE(reloaded->toXmlString(), saved);
        // The reloaded page takes the first one's place, and the first is destroyed at the end of
        // this block. What follows then draws with a page that knows no more than the saved text.
        node.swap(reloaded);
    }

    const QImage photo = samplePhoto();
    QVERIFY(photo.text(QStringLiteral("OrigSize")).isEmpty());
    // process() changes the image it is given. QImage shares pixels until one side writes, so the
    // photo stays untouched for the export below.
    QImage preview = photo;
    QSignalSpy previews(node.data(), &BaseNode::previewChanged);
    node->process(preview);
    // The signal has to have been sent once by the time process() returns; no event loop runs in
    // between.
    QCOMPARE(previews.count(), 1);

    const QImage exported = NodeRegistry::find(name)->processXml(photo, node->toXmlString());
    const QString diff = GwTest::exactImageCompare(preview, exported);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestNodeKinds::kindsWorkOnStraightColours_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("beforeKeys");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Keys>("keys");
    // Steps that hand on premultiplied pixels: the blur works on them, and
    // the toolkit's smooth scaling gives them.
    const QVector<QPair<QString, QString>> before = {
        { "Blur", parametersXml({ { "Radius", "4" } }, true) },
        { "Resize", parametersXml({ { "Mode", "0" }, { "Width", "75" }, { "Height", "75" } }, true) },
    };
    // Pairs each preparing step with each kind. A pair gets one row for the batch defaults and one
    // per edited entry, so Blur after Resize gets 1 + 1 = 2 rows.
    for (const auto& first : before) {
        for (const NodeKind& kind : NodeRegistry::kinds()) {
            const QByteArray tag = first.first.toUtf8() + ", then " + kind.name.toUtf8();
            const Expectation* expected = expectationOf(kind.name);
            QTest::newRow(tag + ": batch defaults")
                << first.first << first.second << kind.name << (expected ? expected->batchDefaults : Keys());
            int row = 0;
            for (const auto& edited : editedSettings()) {
                if (edited.first == kind.name)
                    QTest::newRow(tag + ": edited " + QByteArray::number(++row))
                        << first.first << first.second << kind.name << edited.second;
            }
        }
    }
}

// Each kind after a step that hands on premultiplied pixels, on a photo
// with transparency: the preview and the export give what the kind gives
// on the same colours unpremultiplied, alpha kept. Compared as they show,
// as premultiplied words: a fully transparent pixel has no colour to keep.
void TestNodeKinds::kindsWorkOnStraightColours()
{
    QFETCH(QString, before);
    QFETCH(QString, beforeKeys);
    QFETCH(QString, name);
    QFETCH(Keys, keys);

    const QImage photo = PhotoFixtures::transparentPhoto(96, 64);
    const QImage handed = NodeRegistry::processXml(before, photo, beforeKeys);
    QVERIFY(!handed.isNull());
    // The step hands on the photo's format, whatever it works on.
    QCOMPARE(handed.format(), photo.format());
    const QString xml = parametersXml(keys, true);
    const auto shown
        = [](const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    // The reference is the kind run on the handed-on image after conversion to straight colours;
    // export and preview get the image as it came. Pure red at alpha 128 is 255 as a straight
    // value but 128 premultiplied, so a kind that mixed the two up would give other colours.
    const QImage expected
        = shown(NodeRegistry::processXml(name, handed.convertToFormat(QImage::Format_ARGB32), xml));

    const QImage exported = shown(NodeRegistry::processXml(name, handed, xml));
    QString diff = GwTest::exactImageCompare(exported, expected);
    QVERIFY2(diff.isEmpty(), qPrintable("export: " + diff));

    auto node = newNode(name);
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    // An edited row may lack keys, and the page has to fill them in. As its picture is held
    // against the batch function's, a missing key must not lead to another result here than it
    // does there.
    node->loadFromDom(document.documentElement());
    QImage preview = handed;
    node->process(preview);
    diff = GwTest::exactImageCompare(shown(preview), expected);
    QVERIFY2(diff.isEmpty(), qPrintable("preview: " + diff));
}

void TestNodeKinds::extremeNumbersStayBounded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        auto node = newNode(kind.name);
        // The keys come from a new page's own text, so a number added to a kind is covered without
        // a list here.
        const Keys keys = entriesOf(node->toXmlString());
        for (int i = 0; i < keys.size(); ++i) {
            int value = 0;
            // Values that are no integers, such as colours, font names and yes or no, are passed
            // over.
            if (keys.at(i).first == QLatin1String("Active") || !Parameters::toInt(keys.at(i).second, value))
                continue;
            // One number at a time goes to an extreme while the others keep the page's defaults.
            // Blur has a single number and gets two rows, Radius at 2147483647 and at -2147483648.
            for (const int extreme : { INT_MAX, INT_MIN }) {
                Keys changed = keys;
                changed[i].second = QString::number(extreme);
                // The keys were read from a whole page text and hold Active already, hence the
                // false for parametersXml().
                QTest::newRow(
                    qPrintable(QStringLiteral("%1: %2 %3").arg(kind.name, keys.at(i).first).arg(extreme)))
                    << kind.name << parametersXml(changed, false);
            }
        }
    }
}

// Numbers from flow text reach the operations only within the ranges the
// pages offer, so a hand-edited document cannot ask for an image of
// billions of pixels or overflow a size.
void TestNodeKinds::extremeNumbersStayBounded()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    // The photo is a mere 8 x 6 pixels, so a huge result could come from nothing but the extreme
    // number.
    const QImage result = NodeRegistry::find(name)->processXml(samplePhoto(8, 6), text);
    QVERIFY(result.width() <= 15000 && result.height() <= 15000);
    // A null image is an accepted answer to an extreme number; its sides are 0, so it passes the
    // bound above too.
    QVERIFY(result.isNull() || (result.width() > 0 && result.height() > 0));
}

void TestNodeKinds::footprintTellsTheResultSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QVector<QPair<QString, QString>> rows;
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        // No settings are written, so the forecast has to assume the same values for missing keys
        // as the batch function does.
        rows.append({ kind.name + ": batch defaults", parametersXml({}, true) });
        int row = 0;
        for (const auto& edited : editedSettings()) {
            if (edited.first == kind.name)
                rows.append(
                    { kind.name + ": edited " + QString::number(++row), parametersXml(edited.second, true) });
        }
        // Two elements are opened and none is closed, so the text cannot be parsed, yet the
        // forecast still has to return.
        rows.append({ kind.name + ": text that is no XML", QStringLiteral("<Parameters><Width>") });
    }
    // Cases at the edges of the size arithmetic: margins of 60 and 40 per cent leave nothing, a
    // bottom margin of 999 exceeds the height of either photo, and the angles include a negative
    // one and one that is no quarter turn.
    const QVector<QPair<QString, Keys>> geometry = {
        { "Frame", { { "Width", "100" } } },
        { "Frame", { { "Width", "37" } } },
        { "Rotate", { { "Angle", "-90" } } },
        { "Rotate", { { "Angle", "180" } } },
        { "Rotate", { { "Angle", "45" } } },
        { "Crop", { { "Left", "60" }, { "Right", "40" }, { "PercentageMode", "yes" } } },
        { "Crop", { { "Top", "11" }, { "Bottom", "999" }, { "PercentageMode", "no" } } },
        { "Crop", { { "Left", "33" }, { "Top", "7" }, { "Bottom", "8" }, { "PercentageMode", "no" } } },
        { "Resize", { { "Mode", "0" }, { "Width", "1" }, { "Height", "3" } } },
        { "Resize",
            { { "Mode", "2" }, { "Width", "150" }, { "Height", "20" }, { "KeepAspectRatio", "yes" } } },
        { "Resize", { { "Mode", "7" }, { "Width", "150" } } },
        { "Watermark",
            { { "Mode", "1" }, { "Size", "300" }, { "PercentMode", "1" }, { "Position", "TopLeft" } } },
    };
    int row = 0;
    for (const auto& entry : geometry)
        rows.append(
            { entry.first + ": geometry " + QString::number(++row), parametersXml(entry.second, true) });
    // An unknown kind leaves the photo as it is, so the forecast has to be the photo's own size.
    rows.append({ "no such kind", parametersXml({}, true) });

    for (const auto& row : rows) {
        // The kind's name is cut out of the label again, up to the first colon, so a name must not
        // contain one. "no such kind" has no colon and is taken whole.
        const QString name = row.first.section(QLatin1Char(':'), 0, 0);
        // Odd, unequal sides bring out rounding and swapped sides: half of 37 is 18.5, and a
        // quarter turn makes 37 x 23 into 23 x 37.
        QTest::newRow(qPrintable(row.first + " (landscape)")) << name << row.second << QSize(37, 23);
        QTest::newRow(qPrintable(row.first + " (portrait)")) << name << row.second << QSize(23, 41);
    }
}

// The export charges its memory budget by what each step will make of the
// photo before decoding it: the forecast must be the size the step gives.
void TestNodeKinds::footprintTellsTheResultSize()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QSize, size);
    const StepFootprint footprint = NodeRegistry::footprint(name, size, text);
    const QImage result = NodeRegistry::processXml(name, samplePhoto(size.width(), size.height()), text);
    // Checked for its sign alone; a negative count, as an overflow could give, would lower the
    // charge on the budget instead of raising it.
    QVERIFY(footprint.temporaryPixels >= 0);
    // A step that gives no image (text that is no XML, a crop of every
    // margin) may be forecast as any size: it errs on the safe side.
    if (!result.isNull())
        QCOMPARE(footprint.result, result.size());
}

GW_TEST_MAIN_APP(TestNodeKinds, QMWidgets::App)
#include "tst_nodekinds.moc"
