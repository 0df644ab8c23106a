/*
 * Checks the MGraphX tone operations in two ways: against the Reference versions of the same
 * operations, and against fixed expected values. operations() builds one table of named pairs,
 * which feeds the data rows and is searched again by name when a row runs. The fixed-value tests
 * put their input into the red channel of a one-row image with redRow() and read the result back
 * with redsOf(). Two further tests compare brightness and contrast with the combined reference at
 * saturation 1, and check the format, alpha and null handling of results.
 */
#include "ColorOperations.h"
#include "OperationFixtures.h"
#include "ReferenceFurtherOperations.h"
#include "TestSupport.h"
#include "ToneOperations.h"

#include <climits>
#include <limits>

namespace {

// Each tone operation with parameters that reach its edges: identities,
// clamping at both ends, bounds outside 0..255, unsorted and empty lists.
const Fixtures::OperationTable<>& operations()
{
    // Built once, on the first call, and shared from then on. The test looks an operation up by
    // the string its row carries, so both must come from the same table.
    static const Fixtures::OperationTable<> table = [] {
        Fixtures::OperationTable<> t;
        // The parameters are part of the key, so each set gets an entry of its own. The inner
        // lambdas capture by value because the table keeps them after b and c have gone out of
        // scope.
        const auto bc = [&t](int b, int c) {
            t[QStringLiteral("brightness contrast %1 %2").arg(b).arg(c)]
                = { [=](const QImage& i) { return MGraphX::brightnessContrast(i, b, c); },
                      [=](const QImage& i) { return Reference::brightnessContrast(i, b, c); } };
        };
        bc(0, 0);
        bc(-40, 90);
        bc(255, 127);
        bc(-300, -127);
        bc(17, -200);
        bc(INT_MAX, 1000000);
        // NaN makes every ordered comparison false, so a clamp built from < and > does not catch
        // it, and 1e30 lies far beyond what an int can hold. Both must still agree with the
        // reference.
        for (float s :
            { 0.0f, 1.0f, 1.5f, -1.0f, 0.34f, 2.0f, 1e30f, std::numeric_limits<float>::quiet_NaN() }) {
            t[QStringLiteral("saturation %1").arg(double(s))]
                = { [=](const QImage& i) { return MGraphX::saturation(i, s); },
                      [=](const QImage& i) { return Reference::saturation(i, s); } };
        }
        const auto poster = [&t](const QString& name, const QVector<int>& levels) {
            t["posterize " + name] = { [=](const QImage& i) { return MGraphX::posterize(i, levels); },
                [=](const QImage& i) { return Reference::posterize(i, levels); } };
        };
        poster("64 128 192", { 64, 128, 192 });
        poster("single 100", { 100 });
        poster("empty", {});
        poster("unsorted", { 200, 50, 120, 10 });
        poster("outside 0..255", { -50, 300 });
        poster("extremes", { INT_MIN, 0, INT_MAX });
        poster("ends", { 0, 255 });
        // A kind other than "stretch" selects the compress pair.
        const auto levels = [&t](const QString& kind, int a, int b) {
            const QString name = QStringLiteral("%1 %2 %3").arg(kind).arg(a).arg(b);
            if (kind == "stretch")
                t[name] = { [=](const QImage& i) { return MGraphX::stretchLevels(i, a, b); },
                    [=](const QImage& i) { return Reference::stretchLevels(i, a, b); } };
            else
                t[name] = { [=](const QImage& i) { return MGraphX::compressLevels(i, a, b); },
                    [=](const QImage& i) { return Reference::compressLevels(i, a, b); } };
        };
        for (const QString kind : { "stretch", "compress" }) {
            levels(kind, 0, 0);
            levels(kind, 20, 30);
            levels(kind, 100, 200); // low beyond 255 - high
            levels(kind, -10, -10);
            levels(kind, 300, 0); // low past the table's end
            levels(kind, 0, 300);
            levels(kind, -1000, 240);
            levels(kind, INT_MIN, INT_MIN);
            levels(kind, INT_MAX, INT_MAX);
            levels(kind, INT_MIN, -1);
        }
        // One amount serves as both low and high, so 128 makes the span negative: 255 - 2 x 128 =
        // -1.
        for (int amount : { 0, 30, 128, -5, 300 }) {
            t[QStringLiteral("compress and stretch %1").arg(amount)]
                = { [=](const QImage& i) { return MGraphX::compressAndStretchLevels(i, amount); },
                      [=](const QImage& i) { return Reference::compressAndStretchLevels(i, amount); } };
        }
        return t;
    }();
    return table;
}

// Writes the word as it stands, without the conversion setPixel() may do. The format must have 32
// bits per pixel for the word to match the pixel.
QImage onePixel(QRgb word, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(1, 1, format);
    *reinterpret_cast<QRgb*>(image.scanLine(0)) = word;
    return image;
}

// Reads the stored word without converting it; x and y are not checked, and the format must again
// have 32 bits per pixel.
QRgb wordAt(const QImage& image, int x = 0, int y = 0)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

// A row of the given red values (green and blue 0), opaque.
QImage redRow(const QVector<int>& reds)
{
    QImage image(reds.size(), 1, QImage::Format_ARGB32);
    for (int x = 0; x < reds.size(); ++x)
        reinterpret_cast<QRgb*>(image.scanLine(0))[x] = qRgb(reds[x], 0, 0);
    return image;
}

// Reads row 0 only, which is enough for the one-row images of redRow().
QVector<int> redsOf(const QImage& image)
{
    QVector<int> reds;
    for (int x = 0; x < image.width(); ++x)
        reds << qRed(wordAt(image, x));
    return reds;
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TestToneOperations : public QObject {
    Q_OBJECT

private slots:
    void matchesLiteralAlgorithm_data();
    void matchesLiteralAlgorithm();
    void posterizeSnaps_data();
    void posterizeSnaps();
    void levelTables_data();
    void levelTables();
    void brightnessContrastIsCombinedWithSaturationOne();
    void levelResultsAreOpaqueAndFresh();
};

void TestToneOperations::matchesLiteralAlgorithm_data()
{
    Fixtures::addOperationRows(operations());
}

void TestToneOperations::matchesLiteralAlgorithm()
{
    QFETCH(QString, operation);
    const auto& pair = operations()[operation];
    // The mismatch text is empty when both versions agree; otherwise it becomes the failure
    // message.
    const QString diff = Fixtures::literalMismatch(pair.fast, pair.literal);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestToneOperations::posterizeSnaps_data()
{
    QTest::addColumn<QVector<int>>("levels");
    QTest::addColumn<QVector<int>>("input");
    QTest::addColumn<QVector<int>>("expected");

    // 10 lies below the first level and gives 0, 200 lies above the last and gives 255. 96 is 32
    // away from both 64 and 128 and goes up, while 150 is 22 from 128 but 42 from 192 and goes
    // down.
    QTest::newRow("three levels, tie goes up")
        << QVector<int> { 64, 128, 192 } << QVector<int> { 10, 70, 96, 150, 200, 128 }
        << QVector<int> { 0, 64, 128, 128, 255, 128 };
    // With one level there is no pair to snap between: 99 is below it and gives 0, 101 is above it
    // and gives 255, and 100 itself stays.
    QTest::newRow("single level") << QVector<int> { 100 } << QVector<int> { 99, 100, 101 }
                                  << QVector<int> { 0, 100, 255 };
    QTest::newRow("empty list keeps")
        << QVector<int> {} << QVector<int> { 0, 77, 255 } << QVector<int> { 0, 77, 255 };
    // 150 ties up to 200 at the first pair, then lies above the last level
    // 120; 110 snaps down to 100 and stays.
    QTest::newRow("unsorted list walks in order")
        << QVector<int> { 100, 200, 120 } << QVector<int> { 150, 110 } << QVector<int> { 255, 100 };
    // 100 is nearer to -50 (150 away) than to 300 (200 away), and -50 is stored as 0. 200 is
    // nearer to 300, which is stored as 255.
    QTest::newRow("levels outside the range clamp")
        << QVector<int> { -50, 300 } << QVector<int> { 100, 200 } << QVector<int> { 0, 255 };
}

void TestToneOperations::posterizeSnaps()
{
    QFETCH(QVector<int>, levels);
    QFETCH(QVector<int>, input);
    QFETCH(QVector<int>, expected);
    QCOMPARE(redsOf(MGraphX::posterize(redRow(input), levels)), expected);
}

void TestToneOperations::levelTables_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QVector<int>>("input");
    QTest::addColumn<QVector<int>>("expected");

    // Both ends, their neighbours and the middle, where truncation and off-by-one errors show
    // first.
    const QVector<int> ends { 0, 1, 128, 254, 255 };
    QTest::newRow("stretch 0 0 ramps 256 / 255")
        << "stretch" << 0 << 0 << ends << QVector<int> { 0, 1, 128, 254, 255 };
    // top 205, ramp fl32(256 / 185) x (i - 20).
    QTest::newRow("stretch 20 50") << "stretch" << 20 << 50 << QVector<int> { 19, 20, 21, 112, 204, 205 }
                                   << QVector<int> { 0, 0, 1, 127, 254, 255 };
    // The top is 255 - 200 = 55, below the low of 100, so no ramp is left: values under 100 turn
    // black and the rest white.
    QTest::newRow("stretch low above top is a threshold")
        << "stretch" << 100 << 200 << QVector<int> { 99, 100, 254 } << QVector<int> { 0, 255, 255 };
    // The top is 255 - 300 = -45, so the whole range 0..255 lies above it.
    QTest::newRow("stretch both ends past zero is all white")
        << "stretch" << -5 << 300 << QVector<int> { 0, 255 } << QVector<int> { 255, 255 };
    QTest::newRow("stretch low past the table is all black")
        << "stretch" << 300 << 0 << QVector<int> { 0, 255 } << QVector<int> { 0, 0 };
    // The ramp is 255 x i / 256, truncated: 1 gives 0.996 and so 0, 128 gives 127.5 and so 127,
    // and 255 gives 254.
    QTest::newRow("compress 0 0 is not the identity")
        << "compress" << 0 << 0 << ends << QVector<int> { 0, 0, 127, 253, 254 };
    // 40 + 175 x i / 256.
    QTest::newRow("compress 40 40") << "compress" << 40 << 40 << ends
                                    << QVector<int> { 40, 40, 127, 213, 214 };
    // (-1 modulo 256) + 256 x i / 256 keeps the low 8 bits: 255, then 0, 1, ...
    QTest::newRow("compress -1 0 wraps")
        << "compress" << -1 << 0 << ends << QVector<int> { 255, 0, 127, 253, 254 };
    // 30 + 195 x i / 256 gives 30, 106, 224; then fl32(256 / 195) x (v - 30).
    QTest::newRow("compress and stretch 30")
        << "both" << 30 << 30 << QVector<int> { 0, 100, 255 } << QVector<int> { 0, 99, 254 };
}

void TestToneOperations::levelTables()
{
    QFETCH(QString, operation);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QVector<int>, input);
    QFETCH(QVector<int>, expected);
    const QImage image = redRow(input);
    // The combined operation takes a single amount, so its row's high column is not passed on.
    const QImage result = operation == "stretch" ? MGraphX::stretchLevels(image, low, high)
        : operation == "compress"                ? MGraphX::compressLevels(image, low, high)
                                                 : MGraphX::compressAndStretchLevels(image, low);
    QCOMPARE(redsOf(result), expected);
}

void TestToneOperations::brightnessContrastIsCombinedWithSaturationOne()
{
    const QImage image = Fixtures::variedImage(256, 3, QImage::Format_ARGB32);
    // The reference here is the combined operation with its saturation fixed at 1, so
    // brightnessContrast() must give exactly what that step gives when saturation changes nothing.
    for (const auto& bc : { qMakePair(0, 0), qMakePair(-127, -126), qMakePair(30, 40), qMakePair(-20, 127) })
        COMPARE_EXACTLY(MGraphX::brightnessContrast(image, bc.first, bc.second),
            Reference::brightnessContrastSaturation(image, bc.first, bc.second, 1.0f));
    // Float arithmetic would give 1 here.
    QCOMPARE(wordAt(MGraphX::brightnessContrast(onePixel(0xff0000feu), -127, -126)), 0xff000000u);
}

void TestToneOperations::levelResultsAreOpaqueAndFresh()
{
    const QImage source = Fixtures::variedImage(31, 17, QImage::Format_ARGB32_Premultiplied);
    for (const QImage& result : { MGraphX::stretchLevels(source, 10, 10),
             MGraphX::compressLevels(source, 10, 10), MGraphX::compressAndStretchLevels(source, 10) }) {
        QCOMPARE(result.format(), QImage::Format_ARGB32);
        QCOMPARE(result.size(), source.size());
        // text() without a key returns all key and value text of the image, so an empty answer
        // means that the result carries none.
        QVERIFY(result.text().isEmpty());
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                QCOMPARE(qAlpha(wordAt(result, x, y)), 255);
    }
    // A null image must come back null, without its missing pixels being touched.
    QVERIFY(MGraphX::stretchLevels(QImage(), 0, 0).isNull());
    QVERIFY(MGraphX::posterize(QImage(), { 1, 2 }).isNull());
}

// The .moc file is included below because the Q_OBJECT class is declared in a .cpp file, and its
// generated code needs to see that declaration.
GW_TEST_MAIN_NOAPP(TestToneOperations)
#include "tst_ToneOperations.moc"
