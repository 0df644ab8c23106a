/*
 * Checks how named parameter values travel between XML and typed fields. The same child elements
 * go through a node loading a DOM element and through a batch read of the text, and both must give
 * the same values. Further tests call Parameters directly for clamped integers, text encodings,
 * reading a document without serialising it, and entries taken from a temporary. The tests share
 * no state: each builds its own node, document or Parameters.
 */
#include "FixtureNodes.h"
#include "TestSupport.h"

#include <QDomDocument>
#include <QtTest>

using Fixture::FixtureNode;

// Qt Test runs the private slots as tests, except that a slot ending in _data fills the table for
// the slot without that ending, which then runs once per row. The two are matched by name alone,
// so rename them together.
class TestParameters : public QObject {
    Q_OBJECT
private slots:
    void readingRules_data();
    void readingRules();
    void batchReadsAnyRootAndIgnoresBrokenText_data();
    void batchReadsAnyRootAndIgnoresBrokenText();
    void clampedReading_data();
    void clampedReading();
    void valueEncodings();
    void documentReadsAsItsText_data();
    void documentReadsAsItsText();
    void entriesOfTemporary();
};

// One table of the reading rules, applied by a page (loadFromDom on a node)
// and by a batch function (Parameters::fromXml), which must agree. The
// fixture kind starts from Amount 5, Flag yes, Tint #00ff00, Label "x".
void TestParameters::readingRules_data()
{
    // The values streamed into each row must follow the order and types of these columns, and the
    // QFETCH names in readingRules() must match them.
    QTest::addColumn<QString>("children");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("tint");
    QTest::addColumn<QString>("label");

    // Rows that leave Tint alone expect the starting colour, spelled as QColor::name() returns it:
    // lower case, #rrggbb.
    const QString green = QStringLiteral("#00ff00");
    QTest::newRow("no keys keeps everything") << "" << true << 5 << true << green << "x";
    QTest::newRow("Active yes") << "<Active>yes</Active>" << true << 5 << true << green << "x";
    QTest::newRow("Active YES") << "<Active>YES</Active>" << true << 5 << true << green << "x";
    QTest::newRow("Active yEs") << "<Active>yEs</Active>" << true << 5 << true << green << "x";
    QTest::newRow("Active no") << "<Active>no</Active>" << false << 5 << true << green << "x";
    // An element that is present but empty counts as a value other than yes, so it switches the
    // node off; a missing element leaves it on, as in the first row.
    QTest::newRow("Active empty") << "<Active></Active>" << false << 5 << true << green << "x";
    QTest::newRow("Active true is not yes") << "<Active>true</Active>" << false << 5 << true << green << "x";
    QTest::newRow("Active 1 is not yes") << "<Active>1</Active>" << false << 5 << true << green << "x";
    // The text is compared without trimming.
    QTest::newRow("Active with a space is not yes")
        << "<Active> yes</Active>" << false << 5 << true << green << "x";
    QTest::newRow("Active twice, second wins (no)")
        << "<Active>yes</Active><Active>no</Active>" << false << 5 << true << green << "x";
    QTest::newRow("Active twice, second wins (yes)")
        << "<Active>no</Active><Active>yes</Active>" << true << 5 << true << green << "x";
    QTest::newRow("lower-case active tag is unknown")
        << "<active>no</active>" << true << 5 << true << green << "x";

    QTest::newRow("integer") << "<Amount>42</Amount>" << true << 42 << true << green << "x";
    QTest::newRow("negative integer") << "<Amount>-7</Amount>" << true << -7 << true << green << "x";
    // The whole text has to be a number: 12abc is not read as 12, and the starting 5 stays.
    QTest::newRow("integer with trailing letters keeps value")
        << "<Amount>12abc</Amount>" << true << 5 << true << green << "x";
    QTest::newRow("hexadecimal keeps value") << "<Amount>0x10</Amount>" << true << 5 << true << green << "x";
    QTest::newRow("fraction keeps value") << "<Amount>2.5</Amount>" << true << 5 << true << green << "x";
    QTest::newRow("empty integer keeps value") << "<Amount></Amount>" << true << 5 << true << green << "x";
    // 99999999999 is above 2147483647, the largest 32-bit int, so it counts as unparsable; it is
    // neither wrapped nor cut to the limit.
    QTest::newRow("integer beyond int keeps value")
        << "<Amount>99999999999</Amount>" << true << 5 << true << green << "x";
    QTest::newRow("repeated integer, later wins")
        << "<Amount>1</Amount><Amount>2</Amount>" << true << 2 << true << green << "x";
    // A failed parse keeps the current value, not the starting one: the first element sets 1, zz
    // changes nothing, and 1 remains instead of 5.
    QTest::newRow("repeated integer, unparsable later keeps earlier")
        << "<Amount>1</Amount><Amount>zz</Amount>" << true << 1 << true << green << "x";
    QTest::newRow("unknown tag ignored")
        << "<Amout>9</Amout><Colour>#ffffff</Colour>" << true << 5 << true << green << "x";
    QTest::newRow("tags are case-sensitive")
        << "<amount>9</amount><FLAG>no</FLAG>" << true << 5 << true << green << "x";
    // The Amount of 8 is inside a comment, so it is no element and cannot override the 3.
    QTest::newRow("comments and stray text between elements")
        << "<!-- note -->stray<Amount>3</Amount> more <!-- <Amount>8</Amount> -->" << true << 3 << true
        << green << "x";

    QTest::newRow("boolean no") << "<Flag>no</Flag>" << true << 5 << false << green << "x";
    // Booleans differ from integers here: unrecognised text does not keep the old value but sets
    // false.
    QTest::newRow("boolean other text is false") << "<Flag>true</Flag>" << true << 5 << false << green << "x";
    QTest::newRow("boolean Yes after no")
        << "<Flag>no</Flag><Flag>Yes</Flag>" << true << 5 << true << green << "x";

    QTest::newRow("colour #rrggbb") << "<Tint>#336699</Tint>" << true << 5 << true << "#336699"
                                    << "x";
    // Each digit of the short form is doubled, so a, b, c become aa, bb, cc.
    QTest::newRow("colour short form") << "<Tint>#abc</Tint>" << true << 5 << true << "#aabbcc"
                                       << "x";
    QTest::newRow("colour by name") << "<Tint>red</Tint>" << true << 5 << true << "#ff0000"
                                    << "x";
    // A bad colour replaces the starting green instead of keeping it. The comparison uses name(),
    // which gives #000000 for an invalid QColor as well as for black, so this row does not tell
    // the two apart.
    QTest::newRow("no colour gives black") << "<Tint>bogus</Tint>" << true << 5 << true << "#000000"
                                           << "x";

    QTest::newRow("text as it is") << "<Label>a &amp; b &lt;c&gt;</Label>" << true << 5 << true << green
                                   << "a & b <c>";
    // An empty text is a valid value and replaces the x, whereas an empty integer is ignored.
    QTest::newRow("empty text") << "<Label></Label>" << true << 5 << true << green << "";
    QTest::newRow("all keys in any order")
        << "<Label>z</Label><Tint>#010203</Tint><Flag>no</Flag><Amount>9</Amount>" << true << 9 << false
        << "#010203"
        << "z";
}

void TestParameters::readingRules()
{
    QFETCH(QString, children);
    QFETCH(bool, active);
    QFETCH(int, amount);
    QFETCH(bool, flag);
    QFETCH(QString, tint);
    QFETCH(QString, label);

    const QString xml = QStringLiteral("<Parameters>%1</Parameters>").arg(children);
    QDomDocument document;
    // A malformed row must stop here; otherwise it could pass for one that rightly changes
    // nothing.
    QVERIFY(document.setContent(xml));

    FixtureNode node;
    // The spy has to exist before the load, since it counts only signals emitted after its
    // construction.
    QSignalSpy changes(&node, &BaseNode::parametersChanged);
    node.loadFromDom(document.documentElement());
    QCOMPARE(node.isActive(), active);
    QCOMPARE(node.values().amount, amount);
    QCOMPARE(node.values().flag, flag);
    QCOMPARE(node.values().tint.name(), tint);
    QCOMPARE(node.values().label, label);
    QCOMPARE(changes.count(), 0); // loading Active triggers no render by itself

    // The batch side gets the same XML as text and must reach the same four values. Active is
    // checked on the node alone.
    const Fixture::Values batch = FixtureNode::batchValues(xml);
    QCOMPARE(batch.amount, amount);
    QCOMPARE(batch.flag, flag);
    QCOMPARE(batch.tint.name(), tint);
    QCOMPARE(batch.label, label);

    // What a page read is what it writes back.
    const Fixture::Values saved = FixtureNode::batchValues(node.toXmlString());
    QCOMPARE(saved.amount, amount);
    QCOMPARE(saved.flag, flag);
    QCOMPARE(saved.tint.name(), tint);
    QCOMPARE(saved.label, label);
}

void TestParameters::batchReadsAnyRootAndIgnoresBrokenText_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("amount");

    QTest::newRow("root of another name") << "<Whatever><Amount>3</Amount></Whatever>" << 3;
    QTest::newRow("with XML declaration")
        << "<?xml version=\"1.0\"?>\n<Parameters><Amount>4</Amount></Parameters>" << 4;
    // Keys are direct children of the root. This Amount sits one level lower, so the starting 5 is
    // expected.
    QTest::newRow("nested deeper is not a key")
        << "<Parameters><Group><Amount>6</Amount></Group></Parameters>" << 5;
    QTest::newRow("empty text") << "" << 5;
    QTest::newRow("not XML") << "Amount=9" << 5;
    // The Amount of 9 is complete before the error, yet 5 is expected: broken text must yield
    // nothing at all, not the part read so far.
    QTest::newRow("unclosed element") << "<Parameters><Amount>9</Amount>" << 5;
    QTest::newRow("two roots") << "<Parameters><Amount>9</Amount></Parameters><Parameters/>" << 5;
    // Refused like a flow document, before any DOM is built.
    QTest::newRow("entity declared")
        << "<!DOCTYPE Parameters [<!ENTITY n \"9\">]><Parameters><Amount>&n;</Amount></Parameters>" << 5;
    // The text is well formed and its Amount is a direct child of the root, so a result of 9 would
    // show that the depth did not get it refused.
    QTest::newRow("nested thousands deep")
        << QStringLiteral("<Parameters><Amount>9</Amount>") + QStringLiteral("<a>").repeated(20000)
            + QStringLiteral("</a>").repeated(20000) + QStringLiteral("</Parameters>")
        << 5;
}

void TestParameters::batchReadsAnyRootAndIgnoresBrokenText()
{
    QFETCH(QString, xml);
    QFETCH(int, amount);
    QCOMPARE(FixtureNode::batchValues(xml).amount, amount);
}

void TestParameters::clampedReading_data()
{
    QTest::addColumn<QString>("xml");
    // Here start is the variable's value before the read, and applied is what readInt() must
    // return.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("applied");

    QTest::newRow("inside the range") << "<P><N>50</N></P>" << 0 << 50 << true;
    // 2000000000 still fits an int, so it parses and is then clamped to 100, unlike a number too
    // large to parse.
    QTest::newRow("above the range") << "<P><N>2000000000</N></P>" << 0 << 100 << true;
    QTest::newRow("below the range") << "<P><N>-5</N></P>" << 7 << 0 << true;
    // Clamping applies to values that were read, not to the default: 127 stays although the range
    // is 0 to 100.
    QTest::newRow("missing key keeps the default, even outside") << "<P/>" << 127 << 127 << false;
    QTest::newRow("unparsable keeps the default") << "<P><N>x</N></P>" << 127 << 127 << false;
    // The last occurrence is chosen first and clamped afterwards: 900 becomes 100, with no return
    // to the 5 that was in range.
    QTest::newRow("later occurrence clamped") << "<P><N>5</N><N>900</N></P>" << 0 << 100 << true;
}

void TestParameters::clampedReading()
{
    QFETCH(QString, xml);
    QFETCH(int, start);
    QFETCH(int, expected);
    QFETCH(bool, applied);

    int value = start;
    QCOMPARE(Parameters::fromXml(xml).readInt(QStringLiteral("N"), value, 0, 100), applied);
    QCOMPARE(value, expected);
}

void TestParameters::valueEncodings()
{
    QCOMPARE(Parameters::boolText(true), QStringLiteral("yes"));
    QCOMPARE(Parameters::boolText(false), QStringLiteral("no"));
    QCOMPARE(Parameters::intText(-42), QStringLiteral("-42"));
    // In hexadecimal 10 is 0a, 171 is ab and 255 is ff; the alpha of 40 leaves no trace.
    QCOMPARE(Parameters::colorText(QColor(10, 171, 255, 40)), QStringLiteral("#0aabff")); // no alpha
    QCOMPARE(Parameters::colorText(QColor()), QStringLiteral("#000000"));

    QDomDocument document;
    QDomElement parameters = document.createElement(QStringLiteral("Parameters"));
    document.appendChild(parameters);
    Parameters::append(parameters, document, QStringLiteral("Text"), QStringLiteral("a<b & \"c\""));
    // Writing escapes the markup characters and parsing resolves them again, so the text must come
    // back unchanged.
    const Parameters read = Parameters::fromXml(document.toString());
    // The count is checked before first() is called, which needs a list that is not empty.
    QCOMPARE(read.entries().size(), 1);
    QCOMPARE(read.entries().first().key, QStringLiteral("Text"));
    QCOMPARE(read.entries().first().text, QStringLiteral("a<b & \"c\""));
}

// These values are ones that writing and parsing XML might alter. The rows hold no expected
// result, because the test asks only that both ways of reading agree.
void TestParameters::documentReadsAsItsText_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("Watermark");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces alone") << QStringLiteral("   ");
    QTest::newRow("white space alone") << QStringLiteral(" \t\r\n ");
    QTest::newRow("spaces around") << QStringLiteral("  a b\t");
    // An XML parser turns a literal carriage return and line feed into a single line feed, so the
    // direct reading has to match whatever the written text preserves.
    QTest::newRow("carriage return and line feed") << QStringLiteral("a\r\nb");
    QTest::newRow("lone carriage returns") << QStringLiteral("\ra\r\rb\r");
    QTest::newRow("markup characters") << QStringLiteral("<a> & \"b\" ]]> 'c'");
    // XML 1.0 does not allow control characters such as U+000B, nor U+FFFE.
    QTest::newRow("characters XML cannot carry") << QStringLiteral("a\x01b\xfffe\x0b");
    // A QString holds U+1F600 as two UTF-16 units, which must stay together as one character.
    QTest::newRow("beyond the first plane") << QStringLiteral("\U0001F600 \u00e9");
}

// The export takes a page's parameters from its document without writing
// the text; each value must read as the text would have given it.
void TestParameters::documentReadsAsItsText()
{
    QFETCH(QString, value);
    QDomDocument document { QString() };
    QDomElement parameters = document.createElement(QStringLiteral("Parameters"));
    document.appendChild(parameters);
    // Known entries stand before and after the tested one, so a value that made an entry vanish or
    // multiply would show in the count or shift Size.
    Parameters::append(parameters, document, QStringLiteral("Active"), QStringLiteral("yes"));
    Parameters::append(parameters, document, QStringLiteral("Text"), value);
    Parameters::append(parameters, document, QStringLiteral("Size"), QStringLiteral("7"));

    // The indent of 1 puts line breaks and spaces between the elements; these must not turn into
    // entries or leak into the values.
    const Parameters fromText = Parameters::fromXml(document.toString(1));
    const Parameters direct = Parameters::fromDocument(document);
    // Equal sizes are established first, since the loop uses one index for both lists.
    QCOMPARE(direct.entries().size(), fromText.entries().size());
    for (int i = 0; i < direct.entries().size(); ++i) {
        QCOMPARE(direct.entries().at(i).key, fromText.entries().at(i).key);
        QCOMPARE(direct.entries().at(i).text, fromText.entries().at(i).text);
    }
}

void TestParameters::entriesOfTemporary()
{
    QStringList keys;
    // Before C++23 the temporary Parameters is destroyed before the first pass, and the loop keeps
    // alive only what entries() returns. That result must therefore hold its entries itself and
    // not refer into the temporary.
    for (const Parameters::Entry& entry :
        Parameters::fromXml(QStringLiteral("<P><A>1</A><B>2</B></P>")).entries())
        keys << entry.key + entry.text;
    QCOMPARE(keys, QStringList({ "A1", "B2" }));
}

// Because the Q_OBJECT class is defined in a source file, the moc output has to be included here,
// after the class.
GW_TEST_MAIN(TestParameters)
#include "tst_parameters.moc"
