/*
 * Checks minifyJs by comparing whole outputs for small inputs worked out by hand and by searching
 * the output of one long script. Two tables feed bodies that make the same comparison: one holds
 * complete sources, the other sources that break off inside a string, template, comment or regular
 * expression. The long script is read from the folder named by the environment variable
 * MINIFIER_SAMPLES, so that test needs the variable set and gallery.js in place. The last test
 * makes several calls in a row and expects that input left open in one does not affect the next.
 */
#include "ScriptMinifier.h"
#include "TestSupport.h"

using MTools::minifyJs;

namespace {

// Returns an empty string when the file can't be opened and reports nothing itself; the caller has
// to notice, which ordinaryScript does by counting line feeds.
QString readSample(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// QtTest runs the private slots and feeds each one from the slot of the same name with _data
// added, so both names must change together. The class sits in a source file, hence the moc output
// included at the end.
class TestMinifier : public QObject {
    Q_OBJECT
private slots:
    void handTracedCases_data();
    void handTracedCases();
    void unterminatedInputEndsAtTheEnd_data();
    void unterminatedInputEndsAtTheEnd();
    void ordinaryScript();
    void callsDoNotShareState();
};

void TestMinifier::handTracedCases_data()
{
    // The column names must equal the variable names given to QFETCH in handTracedCases, with the
    // same types.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("minified");
    // An identifier first keeps the line feed that stands before it.
    QTest::newRow("comments around a statement") << "// line comment\nvar a = 1; /* block */\n"
                                                 << "\nvar a=1;";
    QTest::newRow("template literal keeps blanks and line feeds") << "var t = `a  b\n  c`;"
                                                                  << "\nvar t=`a  b\n  c`;";
    // Without the blank the two minus signs would join into a-- b, a decrement. In the plain a - b
    // below there is nothing to join, so both blanks go.
    QTest::newRow("a - -b keeps its blank") << "a - -b"
                                            << "\na- -b";
    QTest::newRow("a + ++b keeps its blank") << "a + ++b"
                                             << "\na+ ++b";
    QTest::newRow("plain minus") << "a - b"
                                 << "\na-b";
    // After a name a slash divides. Were it taken for the start of a regular expression, the
    // blanks in / b / would be kept as part of a pattern.
    QTest::newRow("division is no regular expression") << "x = a / b / c"
                                                       << "\nx=a/b/c";
    // Neither the slash in brackets nor the escaped one ends the expression. The blank before +
    // belongs to the pattern and stays, while the one after the comma goes.
    QTest::newRow("slash inside a class after (") << "s.replace(/[/]\\/ +/g, '')"
                                                  << "\ns.replace(/[/]\\/ +/g,'')";
    QTest::newRow("blank before a regular expression after *") << "r = b * /c d/.source"
                                                               << "\nr=b* /c d/.source";
    QTest::newRow("regular expression after =") << "x = /a b/ // c\n"
                                                << "\nx=/a b/";
    QTest::newRow("comment marks inside strings") << "var s = \"a /* b */ c\" + 'd // e';"
                                                  << "\nvar s=\"a /* b */ c\"+'d // e';";
    QTest::newRow("escaped quote inside a string") << "q = 'it\\'s'  ;"
                                                   << "\nq='it\\'s';";
    QTest::newRow("line feed before (") << "a\n(b)"
                                        << "\na\n(b)";
    // The line feed after { goes, but the one after } stays when a name follows: a closing brace
    // can end an expression that has no semicolon, and then the line break separates the
    // statements.
    QTest::newRow("line feed after }") << "if (x) {\n}\ny()"
                                       << "\nif(x){}\ny()";
    QTest::newRow("line feed after a quote") << "a = 'x'\nb = 1"
                                             << "\na='x'\nb=1";
    QTest::newRow("line feed after ; goes") << "a;\nb"
                                            << "\na;b";
    QTest::newRow("line feed between names stays") << "a\nb"
                                                   << "\na\nb";
    // Carriage return and line feed together leave a single line feed, not two.
    QTest::newRow("carriage return is a line feed") << "a\r\nb"
                                                    << "\na\nb";
    QTest::newRow("tab is a blank") << "a\tb"
                                    << "\na b";
    // The output starts with a quote, not a name, so no line feed is put in front.
    QTest::newRow("string first, no line feed") << "'use strict';"
                                                << "'use strict';";
    QTest::newRow("Latin-1 letters are kept")
        << QString::fromUtf8("var \xc3\xbc = '\xc3\xa9';") << QString::fromUtf8("\nvar \xc3\xbc='\xc3\xa9';");
    // The three bytes decode to one character, U+4E2D, so one question mark comes out, not three.
    QTest::newRow("characters above U+00FF become ?") << QString::fromUtf8("s = '\xe4\xb8\xad'") << "\ns='?'";
    // The source starts with the three letters U+00EF, U+00BB and U+00BF, which is how the UTF-8
    // mark EF BB BF looks when read byte by byte. They are dropped, though each is below U+0100.
    QTest::newRow("byte-order mark read as Latin-1")
        << QString::fromUtf8("\xc3\xaf\xc2\xbb\xc2\xbfvar a;") << "\nvar a;";
    // Here the mark is the single character U+FEFF, which falls under the rule for characters
    // above U+00FF. The name is then no longer first and gets no line feed.
    QTest::newRow("U+FEFF stays as ?") << QString(QChar(0xfeff)) + QStringLiteral("var a;") << "?var a;";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMinifier::handTracedCases()
{
    QFETCH(QString, source);
    QFETCH(QString, minified);
    QCOMPARE(minifyJs(source), minified);
}

void TestMinifier::unterminatedInputEndsAtTheEnd_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("minified");
    // No closing quote is added: what was read up to the end comes out as it is.
    QTest::newRow("string") << "var s = 'abc"
                            << "\nvar s='abc";
    // The source is three characters long and its last one is a backslash, so the character it
    // would escape does not exist.
    QTest::newRow("string ending in a backslash") << "'a\\"
                                                  << "'a\\";
    QTest::newRow("template literal") << "`open\n template"
                                      << "`open\n template";
    QTest::newRow("block comment") << "a = 1; /* open"
                                   << "\na=1;";
    // The open comment acts as a blank after the name, and a blank at the very end is dropped.
    QTest::newRow("block comment after a name") << "a /* x"
                                                << "\na";
    QTest::newRow("line comment only") << "// only a comment"
                                       << "";
    QTest::newRow("regular expression") << "x = /abc"
                                        << "\nx=/abc";
    QTest::newRow("regular expression ending in a backslash") << "x = /abc\\"
                                                              << "\nx=/abc\\";
    QTest::newRow("class in a regular expression") << "x = /[abc"
                                                   << "\nx=/[abc";
}

void TestMinifier::unterminatedInputEndsAtTheEnd()
{
    QFETCH(QString, source);
    QFETCH(QString, minified);
    QCOMPARE(minifyJs(source), minified);
}

void TestMinifier::ordinaryScript()
{
    const QString source = readSample(qEnvironmentVariable("MINIFIER_SAMPLES") + QStringLiteral("/gallery.js"));
    // An unreadable sample arrives as an empty text with no line feeds and fails here, before the
    // weaker checks below could pass on it.
    QVERIFY(source.count(QLatin1Char('\n')) > 250);
    const QString minified = minifyJs(source);
    QVERIFY(minified.size() < source.size() * 3 / 4);

    // Counting the markers in the source first proves that the zero in the next check comes from
    // removed comments and not from a sample without any.
    QCOMPARE(source.count(QStringLiteral("COMMENT-MARKER")), 9);
    QCOMPARE(minified.count(QStringLiteral("COMMENT-MARKER")), 0);
    QVERIFY(!minified.contains(QStringLiteral("\n\n")));

    // Strings, regular expressions and template literals come through unchanged.
    const QStringList kept = {
        QStringLiteral("'No photos yet /* not a comment */'"),
        QStringLiteral("\"Drop photos here // or click to choose\""),
        QStringLiteral("caption:\"Photo %n of %total\""),
        QStringLiteral("FILE_NAME=/^[^\\\\/:*?\"<>|]+\\.(jpe?g|png|tiff?)$/i;"),
        QStringLiteral("SLASHES=/[/\\\\]+/g;"),
        QStringLiteral("QUOTE_IN_CLASS=/[\"'`]/;"),
        QStringLiteral("var template=`Gallery of ${DEFAULTS.columns} columns:\n    keep   these   blanks\n"
                       "    and this line break`;"),
        QStringLiteral("return`${photo.name} (${Math.round(photo.size / 1024)} KiB)`;"),
        QStringLiteral("return a- -b;"),
        QStringLiteral("return a+ ++b;"),
        QStringLiteral("return a- --b;"),
        QStringLiteral("return a/b/c;"),
        QStringLiteral("var z=x++ + +y;"),
        QStringLiteral("var w=x- -y;"),
        QStringLiteral("var v=- -x;"),
        QStringLiteral("match=/^(\\d+)\\s*(k|m|g)?i?b?$/i.exec("),
        QStringLiteral("path.split(/[\\\\/]/)"),
        QStringLiteral("pattern.replace(/[.*+?^${}()|[\\]\\\\]/g,'\\\\$&')"),
        QStringLiteral(".replace(/\"/g,'&quot;').replace(/'/g,'&#39;')"),
        QStringLiteral("newline:\"line one\\nline two\""),
        QStringLiteral("quote:'it\\'s'"),
        QStringLiteral("doubleQuote:\"say \\\"cheese\\\"\""),
        QStringLiteral("backslash:\"C:\\\\Photos\\\\2016\""),
        QStringLiteral("backquote:`a \\` inside`"),
        QStringLiteral("'<figure class=\"thumb\" style=\"width:'+layout.cell+'px\">'"),
        // Line feeds that end statements without a semicolon stay.
        QStringLiteral("var counter=0\nvar next=counter\n++counter\nvar list=[1,2,3];[4,5].forEach("),
    };
    // The fragment itself is the failure message, so a failing run names the text that was
    // changed.
    for (const QString& text : kept)
        QVERIFY2(minified.contains(text), qPrintable(text));

    QVERIFY(minified.startsWith(QStringLiteral("'use strict';var DEFAULTS={columns:4,gap:8,")));
    QVERIFY(minified.endsWith(QStringLiteral("template:template,ESCAPES:ESCAPES,isOdd:isOdd};}")));
    // Minifying twice must give the same text as minifying once. The sample starts with a quote,
    // so no line feed is added in front the second time either.
    QCOMPARE(minifyJs(minified), minified);
}

void TestMinifier::callsDoNotShareState()
{
    const QString first = minifyJs(QStringLiteral("a - -b"));
    // This call ends inside a string and the next inside a comment. If either state outlived its
    // call, the repeated a - -b would no longer give the first result.
    minifyJs(QStringLiteral("x = 'unterminated"));
    minifyJs(QStringLiteral("y = /* open"));
    QCOMPARE(minifyJs(QStringLiteral("a - -b")), first);
    // A leading plus gets the line feed in front as a name does, and the blank stays so that no
    // ++c arises.
    QCOMPARE(minifyJs(QStringLiteral("+ +c")), QStringLiteral("\n+ +c"));
}

GW_TEST_MAIN_NOAPP(TestMinifier)
#include "tst_minifier.moc"
