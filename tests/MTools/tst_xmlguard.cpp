/*
 * Checks isBoundedXml, which accepts or refuses a document by its attributes per element, nesting
 * depth, entity declarations, well-formedness and encoding. Small builders assemble the XML, the
 * two _data slots pair each document with the expected verdict, and the matching test slots
 * compare. Many rows come in pairs just inside and just past a limit, so a check that is too
 * strict fails as surely as one that is too lax.
 */
#include "TestSupport.h"
#include "XmlGuard.h"

#include <QTextCodec>

namespace {

// Passed as the limit in every call. The root counts as a level, so 16 nested <a> pass and 17 do
// not.
const int depth = 16;

using GwTest::xmlAttributes;

QString element(int count)
{
    return QStringLiteral("<e") + xmlAttributes(count) + QStringLiteral("/>");
}

QString rooted(const QString& inner)
{
    return QStringLiteral("<r>") + inner + QStringLiteral("</r>");
}

// The root has an attribute and text but never refers to an entity, so a refusal has to come from
// the declaration itself.
QString withDtd(const QString& subset)
{
    return QStringLiteral("<!DOCTYPE r [") + subset + QStringLiteral("]><r a=\"1\">x</r>");
}

// `text` in the encoding named, with no byte-order mark but one `text` holds.
QByteArray encoded(const char* codec, const QString& text)
{
    // Without IgnoreHeader the UTF-16 codecs write a byte-order mark of their own, which would
    // spoil the row without a mark and double it in the others.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForName(codec)->fromUnicode(text.constData(), text.size(), &state);
}

} // namespace

// For each test slot Qt Test first runs the slot of the same name ending in _data, then calls the
// test once per row.
class TestXmlGuard : public QObject {
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void bytes_data();
    void bytes();
};

void TestXmlGuard::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    const int cap = maximumXmlAttributesPerElement;
    QTest::newRow("a handful of attributes") << rooted(element(3)) << true;
    QTest::newRow("as many attributes as allowed") << rooted(element(cap)) << true;
    QTest::newRow("one attribute more") << rooted(element(cap + 1)) << false;
    QTest::newRow("one attribute more on the root")
        << QString(QStringLiteral("<r") + xmlAttributes(cap + 1) + QStringLiteral("></r>")) << false;
    QTest::newRow("200,000 attributes") << rooted(element(200000)) << false;
    // The limit applies to each element separately: 500 times cap attributes in one document still
    // pass.
    QTest::newRow("many elements of allowed attributes") << rooted(element(cap).repeated(500)) << true;
    QTest::newRow("'=' and '>' in quoted values are no attributes")
        << rooted(QStringLiteral("<e") + xmlAttributes(cap, QStringLiteral("x=>'=")) + QStringLiteral("/>"))
        << true;
    QTest::newRow("'=' in text, comments, CDATA and instructions") << rooted(QStringLiteral("=").repeated(500)
        + QStringLiteral("<!--") + QStringLiteral("=").repeated(500) + QStringLiteral("--><![CDATA[")
        + QStringLiteral("=").repeated(500) + QStringLiteral("]]><?p ") + QStringLiteral("=").repeated(500)
        + QStringLiteral("?>")) << true;
    // A scan that took the two comment quotes for a pair would skip everything between them,
    // including the element with cap + 1 attributes.
    QTest::newRow("a quote in a comment hides no tag")
        << rooted(QStringLiteral("<!-- \" -->") + element(cap + 1) + QStringLiteral("<!-- \" -->")) << false;
    QTest::newRow("a quote in CDATA hides no tag")
        << rooted(QStringLiteral("<![CDATA[ ' ]]>") + element(cap + 1) + QStringLiteral("<![CDATA[ ' ]]>"))
        << false;
    // z brings the count to cap + 1. A scan that ended the tag at the quoted '>' would count z
    // alone and accept.
    QTest::newRow("'>' in a quoted value ends no tag")
        << rooted(QStringLiteral("<e z=\">\"") + xmlAttributes(cap) + QStringLiteral("/>")) << false;
    // The default value "]>" looks like the end of the DTD. Stopping there would leave its closing
    // quote to open a false string that swallows the root tag.
    QTest::newRow("a DTD hides no tag after it") << QString(
        QStringLiteral("<!DOCTYPE r [<!ATTLIST r b CDATA \"]>\">]><r") + xmlAttributes(cap + 1)
        + QStringLiteral("/>")) << false;

    QTest::newRow("doctype without declarations") << withDtd(QString()) << true;
    QTest::newRow("comment mentions an entity declaration")
        << withDtd(QStringLiteral("<!-- no <!ENTITY e \"x\"> here -->")) << true;
    // A literal '<' is not allowed in an attribute value, hence &lt;.
    QTest::newRow("attribute default mentions an entity declaration")
        << withDtd(QStringLiteral("<!ATTLIST r a CDATA \"&lt;!ENTITY e 'x'>\">")) << true;
    QTest::newRow("processing instruction mentions an entity declaration")
        << withDtd(QStringLiteral("<?note <!ENTITY e 'x'> ?>")) << true;
    QTest::newRow("element declaration") << withDtd(QStringLiteral("<!ELEMENT r (#PCDATA)>")) << true;
    QTest::newRow("entity declared") << withDtd(QStringLiteral("<!ENTITY e \"x\">")) << false;
    QTest::newRow("entity declared after a comment that mentions one")
        << withDtd(QStringLiteral("<!-- <!ENTITY --><!ENTITY e \"x\">")) << false;
    QTest::newRow("entity declared after a tab") << withDtd(QStringLiteral("<!ENTITY\te 'x'>")) << false;
    QTest::newRow("parameter entity declared") << withDtd(QStringLiteral("<!ENTITY % p \"x\">")) << false;
    QTest::newRow("external entity declared")
        << withDtd(QStringLiteral("<!ENTITY e SYSTEM \"file:///etc/passwd\">")) << false;

    QTest::newRow("nested as deep as allowed")
        << QString(QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth)) << true;
    QTest::newRow("one level deeper")
        << QString(QStringLiteral("<a>").repeated(depth + 1) + QStringLiteral("</a>").repeated(depth + 1))
        << false;
    QTest::newRow("no xml") << QStringLiteral("a = b") << false;
    QTest::newRow("tag never closed") << QString(QStringLiteral("<r") + xmlAttributes(10)) << false;
}

void TestXmlGuard::text()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(isBoundedXml(text, depth), accepted);
    // The same text as UTF-8 bytes must get the same verdict.
    QCOMPARE(isBoundedXml(text.toUtf8(), depth), accepted);
}

void TestXmlGuard::bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    const QString handful = QStringLiteral("<r a=\"Caf\u00e9\" b=\"\u65e5\u672c\"><e x=\"1\"/>\u20ac</r>");
    const QString many = rooted(element(maximumXmlAttributesPerElement + 1));
    QTest::newRow("UTF-8") << handful.toUtf8() << true;
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xef\xbb\xbf") + handful.toUtf8() << true;
    // The U+FEFF put before the text becomes the only mark, in the byte order of the codec.
    QTest::newRow("UTF-16LE with a byte-order mark") << encoded("UTF-16LE", QChar(0xfeff) + handful) << true;
    QTest::newRow("UTF-16BE with a byte-order mark") << encoded("UTF-16BE", QChar(0xfeff) + handful) << true;
    QTest::newRow("UTF-16LE without a byte-order mark") << encoded("UTF-16LE", handful) << true;
    // Here é is the single byte E9, valid only because the declaration names the encoding; the
    // "not UTF-8" row has that byte without a declaration and is refused.
    QTest::newRow("declared 8-bit encoding") << encoded(
        "ISO-8859-1", QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"Caf\u00e9\"/>"))
                                             << true;
    // The UTF-16 rows above are accepted, so the refusal here must come from counting attributes
    // in the decoded text.
    QTest::newRow("UTF-16LE with too many attributes") << encoded("UTF-16LE", QChar(0xfeff) + many) << false;
    QTest::newRow("UTF-16BE with too many attributes") << encoded("UTF-16BE", QChar(0xfeff) + many) << false;
    QTest::newRow("not UTF-8") << QByteArray("<r a=\"Caf\xe9\"/>") << false;
    QTest::newRow("unknown encoding")
        << QByteArray("<?xml version=\"1.0\" encoding=\"no-such\"?><r/>") << false;
}

void TestXmlGuard::bytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(isBoundedXml(bytes, depth), accepted);
}

GW_TEST_MAIN_NOAPP(TestXmlGuard)
#include "tst_xmlguard.moc"
