/*
 * Pins how vCard text becomes cards, from single content lines up to files with thousands of
 * cards. Input reaches the reader as a byte array, as a file or line by line, and the tests
 * compare these ways with each other. The describe overloads turn the result into short strings,
 * so one comparison covers names, parameter groups, values and order. Further tests send the
 * writer's output through the reader and pin the limits on line length, properties per card, file
 * size and memory held.
 */
#include "TestSupport.h"
#include "vcard/vCard.h"
#include "vcard/vCardReader.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using Params = QList<vCardParam>;

// The lowest of four overloads, which build on one another from parameters to a property, a list
// of properties and a list of cards. The mask keeps the index inside the four letters whatever the
// group is.
QString describe(const Params& params)
{
    static const char letters[] = "TECU";
    QStringList parts;
    for (const vCardParam& p : params)
        parts << QString(QLatin1Char(letters[p.group() & 3])) + QLatin1Char(':') + p.value();
    return parts.join(QLatin1Char('|'));
}

// One property per line: NAME[params]=value1;value2 — enough to see every
// field the reader fills.
QString describe(const vCardProperty& property)
{
    // Values are joined with blanks around the semicolon, so a split value differs visibly from
    // one that merely contains a semicolon. Empty values show as gaps: two empty ones and "x" read
    // " ;  ; x".
    return property.name() + QLatin1Char('[') + describe(property.params()) + QLatin1String("]=")
        + property.values().join(QLatin1String(" ; "));
}

QStringList describe(const QList<vCardProperty>& properties)
{
    QStringList lines;
    for (const vCardProperty& p : properties)
        lines << describe(p);
    return lines;
}

QList<QStringList> describe(const QList<vCard>& cards)
{
    QList<QStringList> result;
    for (const vCard& card : cards)
        result << describe(card.properties());
    return result;
}

// Takes a copy, so the caller's text stays as it is. The text must have bare line feeds, as an
// existing CRLF would get a second carriage return.
QByteArray withCrLf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QByteArray pngBytes()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Covers columns 3 to 12 and rows 2 to 10. The round trip test later reads the pixel at (5,
    // 5), which has to lie in this rectangle and outside the next one.
    painter.fillRect(3, 2, 10, 9, QColor(200, 40, 30));
    painter.fillRect(12, 6, 9, 8, QColor(20, 90, 220));
    // The painter must be finished before the image is saved, since it is still attached to the
    // image until then.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Folds a content line the way address books do: a line feed and a blank
// before every chunk after the first.
QByteArray fold(const QByteArray& line, int width)
{
    // With width 3, "abcdefg" becomes "abc", " def" and " g" on three lines. A line no longer than
    // the width is returned unchanged. The added blank is not counted in the width.
    QByteArray out = line.left(width);
    for (int i = width; i < line.size(); i += width)
        out += "\n " + line.mid(i, width);
    return out;
}

} // namespace

class TestVCardReader : public QObject {
    Q_OBJECT
private slots:
    void propertyReader_data();
    void propertyReader();
    void cardStream_data();
    void cardStream();
    void photoUnfolding_data();
    void photoUnfolding();
    void groupPrefixes_data();
    void groupPrefixes();
    void addressBookCards_data();
    void addressBookCards();
    void roundTripThroughWriter();
    void roundTripVersion21LosesTypeGroup();
    void fromFile();
    void truncatedInputGivesCompletedCards();
    void largeFileReadInPieces();
    void overLongLinesAreSkipped();
    void propertiesPastTheCapAreDropped();
    void cardsPastTheMemoryBudgetGiveNothing_data();
    void cardsPastTheMemoryBudgetGiveNothing();
};

// These rows go straight to the property reader, without a card around them. It works on raw lines
// and neither trims blanks, removes group prefixes nor unfolds photos, which the card reader does
// in the tests further down.
void TestVCardReader::propertyReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("3.0 types") << QByteArray("TEL;type=work,voice:+1 555")
                               << QStringList { "TEL[T:work|T:voice]=+1 555" };
    QTest::newRow("2.1 types are undefined")
        << QByteArray("TEL;WORK;VOICE:+1 555") << QStringList { "TEL[U:WORK|U:VOICE]=+1 555" };
    QTest::newRow("address with empty parts")
        << QByteArray("ADR;HOME:;;Main St. 1;Town;;12345;Land")
        << QStringList { "ADR[U:HOME]= ;  ; Main St. 1 ; Town ;  ; 12345 ; Land" };
    // The line is split at its first colon only. Times and web addresses therefore need no
    // escaping.
    QTest::newRow("further colons belong to the value")
        << QByteArray("X-TIME:12:30") << QStringList { "X-TIME[]=12:30" };
    QTest::newRow("date-time kept whole")
        << QByteArray("BDAY:1980-05-17T14:03:00Z") << QStringList { "BDAY[]=1980-05-17T14:03:00Z" };
    // The line without a colon and the frame lines give no property. Their names are matched with
    // case, so "version" in small letters is kept like any other name.
    QTest::newRow("no colon, version, begin and end skipped")
        << QByteArray("NOTE\nVERSION:3.0\nBEGIN:VCARD\nFN:A\nEND:VCARD\n\nversion:9")
        << QStringList { "FN[]=A", "version[]=9" };
    QTest::newRow("nothing trimmed here") << QByteArray(" FN :a  b ") << QStringList { " FN []=a  b " };
    QTest::newRow("encoded values stay encoded") << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9")
                                                 << QStringList { "NOTE[E:QUOTED-PRINTABLE]=caf=C3=A9" };
    // Empty items between semicolons vanish, but "TYPE=" does not: it has a key and gives one type
    // with an empty value.
    QTest::newRow("empty parameter items add nothing")
        << QByteArray("TEL;;TYPE=;:1") << QStringList { "TEL[T:]=1" };
    // The explicit length carries bytes beyond the zero into the array. The reader must stop at
    // the zero, so nothing from the line after it may appear.
    QTest::newRow("stops at a zero byte")
        << QByteArray("FN:A\nFN:B\0\nFN:C", 14) << QStringList { "FN[]=A", "FN[]=B" };
    QTest::newRow("empty") << QByteArray() << QStringList();
    // Long values are taken out of their line another way than short ones.
    for (const int length : { 4095, 4096, 4097, 70000 }) {
        // The three leading characters are part of the length, hence the minus 3. The semicolon
        // among them proves that a long value is still split in two.
        const QByteArray value = QByteArray("a;b") + QByteArray(length - 3, 'v');
        // mid(2) removes "a;", so what is expected after the joiner is "b" and the whole run of
        // "v". Lengths 4095 to 4097 step across 4096 one at a time.
        QTest::newRow(qPrintable(QStringLiteral("value of %1 characters").arg(length))) << "PHOTO;TYPE=x:"
                + value << QStringList { "PHOTO[T:x]=a ; " + QString::fromLatin1(value.mid(2)) };
    }
}

void TestVCardReader::propertyReader()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(vCardProperty::fromByteArray(text)), expected);
}

void TestVCardReader::cardStream_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("expected");
    // The property list must be emptied between cards, or "FN:A" would turn up in the second one
    // as well.
    QTest::newRow("two cards, each with its own properties")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:A\nEND:VCARD\nBEGIN:VCARD\nFN:B\nTEL:2\nEND:VCARD")
        << QList<QStringList> { { "FN[]=A" }, { "FN[]=B", "TEL[]=2" } };
    // A card counts only once its END line has been read. Text that stops earlier gives no partial
    // card.
    QTest::newRow("unterminated card dropped") << QByteArray("BEGIN:VCARD\nFN:X\n") << QList<QStringList>();
    // Lines outside a card are ignored, and so is an END without a BEGIN. The last card is open
    // when the text ends and is dropped.
    QTest::newRow("text around cards and stray END ignored")
        << QByteArray("FN:outside\nEND:VCARD\nBEGIN:VCARD\nFN:A\nEND:VCARD\nNOTE:after\nBEGIN:VCARD\nFN:open")
        << QList<QStringList> { { "FN[]=A" } };
    // A second BEGIN neither starts a new card nor discards what was collected, so both properties
    // land in one card.
    QTest::newRow("repeated BEGIN inside a card continues it") << QByteArray(
        "BEGIN:VCARD\nFN:A\nBEGIN:VCARD\nTEL:1\nEND:VCARD") << QList<QStringList> { { "FN[]=A", "TEL[]=1" } };
    // Runs of blanks and tabs shrink to one blank and the ends are trimmed before a line is read.
    // That also makes the indented BEGIN and the END with blanks after it count.
    QTest::newRow("lines simplified") << QByteArray("  BEGIN:VCARD \t\nNOTE:a  b\t c \nNOTE\nEND:VCARD  ")
                                      << QList<QStringList> { { "NOTE[]=a b c" } };
    QTest::newRow("BEGIN in lower case is no card")
        << QByteArray("begin:vcard\nFN:A\nend:vcard") << QList<QStringList>();
    // The expected result is one card without properties, not an empty list of cards. The reader
    // returns it although isValid would be false for it.
    QTest::newRow("empty card") << QByteArray("BEGIN:VCARD\nEND:VCARD") << QList<QStringList> { {} };
    QTest::newRow("null") << QByteArray() << QList<QStringList>();
}

void TestVCardReader::cardStream()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, expected);
    QCOMPARE(describe(vCard::fromByteArray(text)), expected);
    // The carriage returns must leave no trace in the values, so the same expectation serves both
    // kinds of line end.
    QCOMPARE(describe(vCard::fromByteArray(withCrLf(text))), expected);
}

// A PHOTO line opens a block, and the lines after it that begin with a blank are appended to its
// value. The rows pin what ends such a block, what is appended, and what happens when the input
// stops while it is open.
void TestVCardReader::photoUnfolding_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two blank-led lines then an empty line")
        << QByteArray("BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\n AAAA\n BBBB\n\nFN:X\nEND:VCARD")
        << QStringList { "PHOTO[E:BASE64|T:JPEG]=AAAABBBB", "FN[]=X" };
    QTest::newRow("block directly followed by END")
        << QByteArray("BEGIN:VCARD\nPHOTO:\n AA\n BB\nEND:VCARD") << QStringList { "PHOTO[]=AABB" };
    // A tab does not continue the photo. The line ends the block and is then read as a line of its
    // own, which gives the property BB.
    QTest::newRow("tab ends the block") << QByteArray("BEGIN:VCARD\nPHOTO:\n AA\n\tBB:x\nEND:VCARD")
                                        << QStringList { "PHOTO[]=AA", "BB[]=x" };
    // Each piece is trimmed and collapsed before it is appended, and nothing is put between
    // pieces. "A", "B B" and "C" thus give "AB BC".
    QTest::newRow("continuation simplified, no separator")
        << QByteArray("BEGIN:VCARD\nPHOTO:A \n  B B \n C\nEND:VCARD") << QStringList { "PHOTO[]=AB BC" };
    // The line that ends a block is not examined as the start of another. The blank-led "2" behind
    // the second PHOTO has no colon either, so it is lost.
    QTest::newRow("second PHOTO ends the first and opens nothing") << QByteArray(
        "BEGIN:VCARD\nPHOTO:A\n 1\nPHOTO:B\n 2\nEND:VCARD") << QStringList { "PHOTO[]=A1", "PHOTO[]=B" };
    // Only photos are unfolded. "part two" has no colon and disappears, while "see: there" has one
    // and turns into a property named "see".
    QTest::newRow("other folded properties stay apart")
        << QByteArray("BEGIN:VCARD\nNOTE:first\n part two\n see: there\nEND:VCARD")
        << QStringList { "NOTE[]=first", "see[]= there" };
    // The END line starts with a blank and so belongs to the block, which is still open when the
    // input stops. The lines are then read one by one: the data line has no colon and is dropped,
    // and END closes the card.
    QTest::newRow("block open at the end stays unmerged")
        << QByteArray("BEGIN:VCARD\nPHOTO:x\n AAAA\n END:VCARD") << QStringList { "PHOTO[]=x" };
    // On this path a group prefix is not removed, so the name stays "item1.NOTE". Elsewhere in a
    // card it would become "NOTE".
    QTest::newRow("block open at the end: its lines read as lines of their own")
        << QByteArray("BEGIN:VCARD\nPHOTO:x\n TEL:1\n \n  item1.NOTE:a b\n END:VCARD")
        << QStringList { "PHOTO[]=x", "TEL[]=1", "item1.NOTE[]=a b" };
    QTest::newRow("block open at the end after blank lines only") << QByteArray(
        "BEGIN:VCARD\nPHOTO;TYPE=JPEG:x\n \n \n   \n END:VCARD") << QStringList { "PHOTO[T:JPEG]=x" };
    // A line of blanks continues the block and adds nothing. It differs from a wholly empty line,
    // which ends the block.
    QTest::newRow("blank lines inside a block add nothing")
        << QByteArray("BEGIN:VCARD\nPHOTO:A\n \n B\n   \n C\nEND:VCARD") << QStringList { "PHOTO[]=ABC" };
    // The blank before PHOTO keeps it from opening a block. The line still gives a property once
    // trimmed, but the data line after it is dropped.
    QTest::newRow("PHOTO only at the first byte")
        << QByteArray("BEGIN:VCARD\n PHOTO:x\n AAAA\nEND:VCARD") << QStringList { "PHOTO[]=x" };
}

void TestVCardReader::photoUnfolding()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, expected);
    const QList<vCard> cards = vCard::fromByteArray(text);
    // The size is checked first because first() needs a card to exist.
    QCOMPARE(cards.size(), 1);
    QCOMPARE(describe(cards.first().properties()), expected);
    QCOMPARE(describe(vCard::fromByteArray(withCrLf(text))), QList<QStringList> { expected });
}

// A prefix is cut only when it is "item" or "ITEM", then a number, then a dot. Mixed case, a
// missing number or another word leave the name as written, so a lookup for "TEL" does not find
// those properties.
void TestVCardReader::groupPrefixes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("item1.") << QByteArray("item1.EMAIL;TYPE=INTERNET:x@example.com")
                            << QStringList { "EMAIL[T:INTERNET]=x@example.com" };
    QTest::newRow("ITEM22.") << QByteArray("ITEM22.TEL:1") << QStringList { "TEL[]=1" };
    QTest::newRow("no number") << QByteArray("item.TEL:1") << QStringList { "item.TEL[]=1" };
    QTest::newRow("other spelling") << QByteArray("Item1.TEL:1") << QStringList { "Item1.TEL[]=1" };
    QTest::newRow("other group name") << QByteArray("home.TEL:1") << QStringList { "home.TEL[]=1" };
    // With the prefix gone, a label and the property it belongs to have no name in common any
    // more. Only their order in the card still connects them.
    QTest::newRow("label of a group")
        << QByteArray("item1.X-ABLabel:_$!<Other>!$_") << QStringList { "X-ABLabel[]=_$!<Other>!$_" };
    // The prefix is removed after the test for PHOTO at the start of the line, so no block opens
    // here and " BB" is lost.
    QTest::newRow("grouped photo not unfolded")
        << QByteArray("item2.PHOTO:AA\n BB") << QStringList { "PHOTO[]=AA" };
}

void TestVCardReader::groupPrefixes()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(vCard::fromByteArray("BEGIN:VCARD\n" + line + "\nEND:VCARD")),
        QList<QStringList> { expected });
}

// The expected values show what is left to the caller. Quoted-printable text is not decoded, and
// its soft line break is not joined: "Zweite Zeile" has no colon and is lost. Parameters with
// other keys, such as "LANGUAGE=de" and "value=date", are kept whole as Undefined.
void TestVCardReader::addressBookCards_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<QStringList>>("expected");

    // Version 2.1 as desktop mail programs export it: bare types, a
    // quoted-printable note with a soft line break, and a base64 photo whose
    // lines begin with blanks and end with an empty line.
    QTest::newRow("2.1 with quoted-printable and photo")
        << withCrLf("BEGIN:VCARD\n"
                    "VERSION:2.1\n"
                    "N;LANGUAGE=de;CHARSET=utf-8:M=C3=BCller;J=C3=BCrgen\n"
                    "N:M\xc3\xbcller;J\xc3\xbcrgen;;;\n"
                    "FN:J\xc3\xbcrgen M\xc3\xbcller\n"
                    "TEL;WORK;VOICE:+49 30 1234\n"
                    "TEL;CELL;PREF:+49 170 5678\n"
                    "ADR;WORK;PREF:;;Hauptstr. 5;Berlin;;10115;Deutschland\n"
                    "NOTE;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0A=\n"
                    "Zweite Zeile\n"
                    "PHOTO;TYPE=JPEG;ENCODING=BASE64:\n"
                    " /9j/4AAQ\n"
                    " SkZJRgAB\n"
                    "\n"
                    "EMAIL;PREF;INTERNET:jm@example.com\n"
                    "REV:20240102T030405Z\n"
                    "END:VCARD\n")
        << QList<QStringList> { {
               "N[U:LANGUAGE=de|C:utf-8]=M=C3=BCller ; J=C3=BCrgen",
               QStringLiteral("N[]=M\u00fcller ; J\u00fcrgen ;  ;  ; "),
               QStringLiteral("FN[]=J\u00fcrgen M\u00fcller"),
               "TEL[U:WORK|U:VOICE]=+49 30 1234",
               "TEL[U:CELL|U:PREF]=+49 170 5678",
               "ADR[U:WORK|U:PREF]= ;  ; Hauptstr. 5 ; Berlin ;  ; 10115 ; Deutschland",
               "NOTE[E:QUOTED-PRINTABLE]=Erste Zeile=0D=0A=",
               "PHOTO[T:JPEG|E:BASE64]=/9j/4AAQSkZJRgAB",
               "EMAIL[U:PREF|U:INTERNET]=jm@example.com",
               "REV[]=20240102T030405Z",
           } };

    // Version 3.0 as phone and web address books write it: grouped items with
    // labels, comma-separated types, a folded inline photo, CRLF line ends.
    QTest::newRow("3.0 with groups and folded photo")
        << withCrLf("BEGIN:VCARD\n"
                    "VERSION:3.0\n"
                    "PRODID:-//Example//Contacts 1.0//EN\n"
                    "N:\xe7\x94\xb0\xe4\xb8\xad;\xe5\xa4\xaa\xe9\x83\x8e;;;\n"
                    "FN:\xe7\x94\xb0\xe4\xb8\xad \xe5\xa4\xaa\xe9\x83\x8e\n"
                    "ORG:Example Ltd.;Research\n"
                    "item1.EMAIL;type=INTERNET;type=pref:taro@example.jp\n"
                    "item1.X-ABLabel:_$!<Other>!$_\n"
                    "TEL;type=CELL;type=VOICE;type=pref:+81 90 0000 0000\n"
                    "item2.ADR;type=HOME:;;1-2-3 Chiyoda;Tokyo;;100-0001;Japan\n"
                    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/\n"
                    " 2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0a\n"
                    " HBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/\n"
                    "BDAY;value=date:1975-04-01\n"
                    "URL;type=WORK:https://example.jp/~taro\n"
                    "END:VCARD\n"
                    "BEGIN:VCARD\n"
                    "VERSION:3.0\n"
                    "FN:Second\n"
                    "END:VCARD\n")
        << QList<QStringList> { {
                                    "PRODID[]=-//Example//Contacts 1.0//EN",
                                    QStringLiteral("N[]=\u7530\u4e2d ; \u592a\u90ce ;  ;  ; "),
                                    QStringLiteral("FN[]=\u7530\u4e2d \u592a\u90ce"),
                                    "ORG[]=Example Ltd. ; Research",
                                    "EMAIL[T:INTERNET|T:pref]=taro@example.jp",
                                    "X-ABLabel[]=_$!<Other>!$_",
                                    "TEL[T:CELL|T:VOICE|T:pref]=+81 90 0000 0000",
                                    "ADR[T:HOME]= ;  ; 1-2-3 Chiyoda ; Tokyo ;  ; 100-0001 ; Japan",
                                    "PHOTO[E:b|T:JPEG]=/9j/4AAQSkZJRgABAQAAAQABAAD/"
                                    "2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0a"
                                    "HBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/",
                                    "BDAY[U:value=date]=1975-04-01",
                                    "URL[T:WORK]=https://example.jp/~taro",
                                },
               { "FN[]=Second" } };
}

void TestVCardReader::addressBookCards()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, expected);
    const QList<QStringList> cards = describe(vCard::fromByteArray(text));
    // The counts are compared before the loop because it indexes both lists, and a missing card
    // would otherwise be read past the end.
    QCOMPARE(cards.size(), expected.size());
    for (int i = 0; i < cards.size(); ++i)
        QCOMPARE(cards.at(i), expected.at(i));
    // replace() works in place, so it needs a copy of the row's text. This second pass reads the
    // same cards with bare line feeds.
    QByteArray lf = text;
    QCOMPARE(describe(vCard::fromByteArray(lf.replace("\r\n", "\n"))), expected);
}

void TestVCardReader::roundTripThroughWriter()
{
    const QByteArray png = pngBytes();
    const QString photo = QString::fromLatin1(png.toBase64());
    // Folding needs a long enough line. "PHOTO;TYPE=PNG;ENCODING=B:" takes 26 characters, so with
    // more than 200 of data the line is at least 227 long and breaks into four or more pieces at
    // width 75.
    QVERIFY(photo.size() > 200);

    vCard card;
    card.addProperty(vCardProperty::createName(QStringLiteral("J\u00fcrgen"),
        QStringLiteral("\u0160koda-M\u00fcller"), QStringLiteral("\u00c9mile"), "Dr.", ""));
    card.addProperty(
        vCardProperty("FN", QStringLiteral("Dr. J\u00fcrgen \u0160koda-M\u00fcller \u7530\u4e2d")));
    card.addProperty(vCardProperty::createAddress(
        "Main St. 1", "Town", "Region", "12345", "Land", "", "", { vCardParam("home", vCardParam::Type) }));
    card.addProperty(vCardProperty::createOrganization("Tarnvel", { "Imaging" }));
    card.addProperty(vCardProperty::createGeographicPosition(48.8584, -2.2945));
    card.addProperty(vCardProperty::createBirthday(QDate(1980, 5, 17)));
    card.addProperty(vCardProperty::createBirthday(QDateTime(QDate(1980, 5, 17), QTime(14, 3))));
    // The parameters are listed in the order in which version 3.0 writes them, types first and
    // then the undefined one. Otherwise they would come back in another order and the comparison
    // by position would fail.
    card.addProperty(vCardProperty("TEL", "+1 555 0100",
        { vCardParam("work", vCardParam::Type), vCardParam("voice", vCardParam::Type),
            vCardParam("x-custom", vCardParam::Undefined) }));
    card.addProperty(
        vCardProperty("EMAIL", "someone@example.com", { vCardParam("internet", vCardParam::Type) }));
    card.addProperty(vCardProperty(
        "NOTE", QStringLiteral("caf\u00e9 \u20ac 5"), { vCardParam("utf-8", vCardParam::Charset) }));
    card.addProperty(vCardProperty(
        "PHOTO", photo, { vCardParam("png", vCardParam::Type), vCardParam("b", vCardParam::Encoding) }));
    card.addProperty(vCardProperty("URL", "https://example.com/a"));

    // Version 3.0 is needed here, because only its "TYPE=" key lets the reader put types back into
    // their group.
    const QByteArray text = card.toByteArray(Version30);
    // Fold the photo the way address books fold long lines.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        // Only the photo is folded, since the reader does not join folded lines of other
        // properties.
        if (line.startsWith("PHOTO"))
            line = fold(line, 75);
    }
    const QByteArray folded = lines.join('\n');
    // At least three added line feeds prove that the photo really was folded. Without this check
    // the folded input could equal the plain one unnoticed.
    QVERIFY(folded.count('\n') > text.count('\n') + 2);

    for (const QByteArray& input : { text, folded, withCrLf(folded) }) {
        const QList<vCard> read = vCard::fromByteArray(input);
        QCOMPARE(read.size(), 1);
        const QList<vCardProperty> original = card.properties();
        const QList<vCardProperty> back = read.first().properties();
        QCOMPARE(back.size(), original.size());
        for (int i = 0; i < original.size(); ++i) {
            const vCardProperty& p = original.at(i);
            QCOMPARE(back.at(i).name(), p.name());
            QCOMPARE(back.at(i).values(), p.values());
            // The writer changes parameter values to capitals and the reader keeps what it finds,
            // so "home" comes back as "HOME". Groups, names and values must return unchanged.
            Params upper;
            for (const vCardParam& param : p.params())
                upper << vCardParam(param.value().toUpper(), param.group());
            QCOMPARE(describe(back.at(i).params()), describe(upper));
        }
        // Decoding the picture shows that unfolding lost no character and added none. PNG is
        // lossless, so the colour must match exactly.
        const QImage image
            = QImage::fromData(QByteArray::fromBase64(read.first().property("PHOTO").value().toLatin1()));
        QCOMPARE(image.size(), QSize(24, 16));
        QCOMPARE(image.pixelColor(5, 5), QColor(200, 40, 30));
    }
}

void TestVCardReader::roundTripVersion21LosesTypeGroup()
{
    vCard card;
    card.addProperty(vCardProperty("TEL", "1",
        { vCardParam("home", vCardParam::Type), vCardParam("quoted-printable", vCardParam::Encoding) }));
    const QList<vCard> read = vCard::fromByteArray(card.toByteArray(Version21));
    QCOMPARE(read.size(), 1);
    // The type is written as a bare "HOME" and returns as Undefined, whereas "ENCODING=" names its
    // group in both versions. Code that looks for a Type parameter will not find it after saving
    // as 2.1.
    QCOMPARE(describe(read.first().properties()), QStringList { "TEL[U:HOME|E:QUOTED-PRINTABLE]=1" });
    // The writer generated a VERSION line, and the reader must not hand it back as a property.
    // Otherwise saving the card again would write it twice.
    QVERIFY(!read.first().contains("VERSION"));
}

void TestVCardReader::fromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The text has a line before the first card, CRLF line ends, a folded photo and no line end
    // after the last END, so the file path meets all of these at once.
    const QByteArray text
        = "junk\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nPHOTO:\r\n AB\r\n CD\r\nEND:VCARD\r\n"
          "BEGIN:VCARD\r\nFN:B\r\nEND:VCARD";
    const QString path = dir.filePath("cards.vcf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing writes out what QFile still buffers. The reader opens the path on its own and would
    // otherwise see an incomplete file.
    file.close();
    const QList<QStringList> expected { { "FN[]=A", "PHOTO[]=ABCD" }, { "FN[]=B" } };
    QCOMPARE(describe(vCard::fromFile(path)), expected);
    QCOMPARE(describe(vCard::fromByteArray(text)), expected);

    QVERIFY(vCard::fromFile(dir.filePath("missing.vcf")).isEmpty());
    // Opening a FIFO for reading would wait for a writer that never comes.
    const QString fifo = dir.filePath("pipe.vcf");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(vCard::fromFile(fifo).isEmpty());
    // Refused by its size before a byte is read (sparse: it takes no room).
    QFile large(dir.filePath("large.vcf"));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // The file starts with a complete card, so an empty result can only come from refusing the
    // file and not from finding nothing in it.
    QVERIFY(large.write("BEGIN:VCARD\nFN:A\nEND:VCARD\n") > 0);
    // One byte above the limit is the smallest size that must be refused.
    QVERIFY(large.resize(vCardReader::maximumFileBytes + 1));
    large.close();
    QVERIFY(vCard::fromFile(large.fileName()).isEmpty());
    QVERIFY(vCard::fromFile(dir.path()).isEmpty());
    QVERIFY(vCard::fromFile(QString()).isEmpty());

    // What the writer saved comes back.
    const vCard card({ vCardProperty("FN", QStringLiteral("\u00c5sa")), vCardProperty("TEL", "1") });
    QVERIFY(card.saveToFile(dir.filePath("saved.vcf")));
    // The saved file is version 2.1 text. Neither property has parameters, so nothing is lost on
    // the way back.
    QCOMPARE(describe(vCard::fromFile(dir.filePath("saved.vcf"))),
        (QList<QStringList> { { QStringLiteral("FN[]=\u00c5sa"), "TEL[]=1" } }));
}

void TestVCardReader::truncatedInputGivesCompletedCards()
{
    QByteArray text;
    for (int i = 0; i < 4; ++i) {
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(i) + "\r\n";
        text += "item1.TEL;TYPE=CELL:+1 555 " + QByteArray::number(i) + "\r\n";
        // The folded photo and the characters of two and three bytes put vulnerable places into
        // the text, where a cut may split a block, a CRLF pair or a UTF-8 sequence.
        text += "PHOTO;ENCODING=b:AAAA\r\n BBBB\r\n CC\xc3\xa9\r\n";
        text += "NOTE:\xe2\x82\xac " + QByteArray::number(i) + "\r\nEND:VCARD\r\n";
    }
    const QList<vCard> whole = vCard::fromByteArray(text);
    QCOMPARE(whole.size(), 4);
    // Each possible cut is tried, including 0 and the full length. What comes out must be the
    // first cards of the whole text, unchanged: a card may be missing but never partly filled.
    for (int cut = 0; cut <= text.size(); ++cut) {
        const QList<vCard> part = vCard::fromByteArray(text.left(cut));
        QVERIFY2(part.size() <= whole.size(), qPrintable(QString::number(cut)));
        for (int i = 0; i < part.size(); ++i)
            QVERIFY2(part.at(i).toByteArray(Version30) == whole.at(i).toByteArray(Version30),
                qPrintable(QStringLiteral("cut at %1, card %2").arg(cut).arg(i)));
    }
    // Cut before the last END: three cards.
    QCOMPARE(vCard::fromByteArray(text.left(text.size() - 5)).size(), 3);
}

void TestVCardReader::largeFileReadInPieces()
{
    // Lines cross the boundaries of the pieces the file is read in; a photo
    // line of several megabytes is held whole.
    QByteArray text;
    // The odd 17 bytes keep the photo from ending on a round boundary.
    const QByteArray bigPhoto(3 * 1024 * 1024 + 17, 'Q');
    for (int i = 0; i < 3000; ++i) {
        text += "BEGIN:VCARD\nVERSION:3.0\nFN:Person " + QByteArray::number(i) + "\n";
        // Note lengths run from 0 to 699 and start again, so line ends fall at ever different
        // offsets of the file.
        text += "NOTE:" + QByteArray(i % 700, 'n') + "\n";
        if (i == 1500)
            text += "PHOTO:" + bigPhoto + "\n";
        text += "END:VCARD\n";
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("big.vcf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    const QList<vCard> fromFile = vCard::fromFile(file.fileName());
    // The byte array holds the same text in one piece and serves as the reference for reading from
    // the file.
    const QList<vCard> fromBytes = vCard::fromByteArray(text);
    QCOMPARE(fromFile.size(), 3000);
    QCOMPARE(fromBytes.size(), 3000);
    for (int i = 0; i < fromFile.size(); i += 1) {
        // A difference is reported by card number, since both texts of card 1500 are over three
        // megabytes long.
        if (fromFile.at(i).toByteArray(Version30) != fromBytes.at(i).toByteArray(Version30))
            QFAIL(qPrintable(QStringLiteral("card %1 differs").arg(i)));
    }
    QCOMPARE(fromFile.at(1500).property("PHOTO").value().size(), bigPhoto.size());
}

void TestVCardReader::overLongLinesAreSkipped()
{
    // With a limit of 1000 the NOTE line is too long by itself. The photo is different: each of
    // its 43 physical lines has at most 76 characters, and only the joined value exceeds the
    // limit.
    QByteArray text = "BEGIN:VCARD\nFN:A\nNOTE:" + QByteArray(5000, 'x')
        + "\nTEL:1\n"
          "PHOTO:"
        + fold(QByteArray(3000, 'p'), 70)
        + "\nEMAIL:a@example.com\nEND:VCARD\n"
          "BEGIN:VCARD\nFN:B\nEND:VCARD";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("long.vcf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Both long properties are missing, but the lines after them are read as usual and neither
    // card is lost.
    const QList<QStringList> expected { { "FN[]=A", "TEL[]=1", "EMAIL[]=a@example.com" }, { "FN[]=B" } };
    QCOMPARE(describe(vCardReader::readFile(file.fileName(), 1000)), expected);

    // Feeding the lines by hand must give the same result as readFile, so the limit holds in both
    // ways of using the reader.
    vCardReader reader(1000);
    for (const QByteArray& line : text.split('\n'))
        reader.addLine(line);
    QCOMPARE(describe(reader.finish()), expected);

    // With the default limit the same file keeps all five properties of the first card, so the
    // lines were dropped above for their length alone.
    QCOMPARE(vCard::fromFile(file.fileName()).first().count(), 5);
}

void TestVCardReader::propertiesPastTheCapAreDropped()
{
    // The test follows the constant, so changing the cap needs no change here.
    const int cap = vCardReader::maximumPropertiesPerCard;
    vCardReader reader;
    reader.addLine("BEGIN:VCARD");
    for (int i = 0; i < cap + 5; ++i)
        reader.addLine("NOTE:" + QByteArray::number(i));
    reader.addLine("END:VCARD");
    // The cap is per card: the next one starts afresh.
    reader.addLine("BEGIN:VCARD");
    reader.addLine("FN:Next");
    reader.addLine("END:VCARD");
    const QList<vCard> cards = reader.finish();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.first().count(), cap);
    // The first properties are kept and the later ones dropped: counting from 0, the last one held
    // is number cap - 1, and the five after it are gone.
    QCOMPARE(cards.first().properties().last().values(), QStringList { QString::number(cap - 1) });
    QCOMPARE(describe(cards.mid(1)), QList<QStringList> { { "FN[]=Next" } });
}

void TestVCardReader::cardsPastTheMemoryBudgetGiveNothing_data()
{
    QTest::addColumn<qint64>("spare");
    QTest::addColumn<int>("cards");
    QTest::newRow("just within") << qint64(0) << 3;
    // A single byte too many gives no cards at all, not the two that would still fit. Callers
    // therefore never take a shortened list for the whole file.
    QTest::newRow("one byte over") << qint64(-1) << 0;
}

// However many cards a file holds, what they hold is bounded: short cards
// are the costliest per byte of the file.
void TestVCardReader::cardsPastTheMemoryBudgetGiveNothing()
{
    QFETCH(qint64, spare);
    QFETCH(int, cards);
    const QByteArray card = "BEGIN:VCARD\nFN:A\nTEL;TYPE=HOME:1;2\nEND:VCARD\n";
    // Adds up what one card costs by the reader's own measure: a fixed share plus each property.
    // The two properties must equal those parsed from the text, since the rows rely on the sum
    // being exact to the byte.
    const qint64 one = vCardReader::cardHeldBytes + vCardReader::heldBytes(vCardProperty("FN", "A"))
        + vCardReader::heldBytes(vCardProperty("TEL", "1;2", "TYPE=HOME"));
    // The card takes 45 bytes as text but at least 400 when held, so a limit on the file size
    // alone would not bound the memory.
    QVERIFY(one >= 400);
    // Room for exactly three cards, shifted by the row's spare bytes.
    const qint64 budget = 3 * one + spare;

    vCardReader reader(vCardReader::defaultMaxLineLength, budget);
    // Splitting leaves one empty line at the end, outside any card, which the reader ignores.
    for (const QByteArray& line : card.repeated(3).split('\n'))
        reader.addLine(line);
    QCOMPARE(reader.finish().size(), cards);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("many.vcf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(card.repeated(3));
    file.close();
    // The same budget must hold when the cards come from a file, with the same all-or-nothing
    // outcome.
    QCOMPARE(vCardReader::readFile(file.fileName(), vCardReader::defaultMaxLineLength, budget).size(), cards);
}

GW_TEST_MAIN_NOAPP(TestVCardReader)
#include "tst_vcardreader.moc"
