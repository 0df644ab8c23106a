/*
 * Pins how vCard parameters, properties and whole cards are built, compared, looked up, written as
 * text and saved. Versions are passed as numbers, 0 for vCard 2.1 and 1 for 3.0, and other numbers
 * must produce nothing. The tests climb from a single parameter through a parameter list and a
 * content line to a card and its file, and each level's text contains that of the level below.
 * Parameter parsing is covered here too, while reading whole cards is not.
 */
#include "TestSupport.h"
#include "vcard/vCard.h"

#include <QSaveFile>
#include <QTemporaryDir>

namespace {

using Params = QList<vCardParam>;

// "T:work|E:b|C:utf-8|U:x" — group letter and value of each parameter.
QString describe(const Params& params)
{
    // Indexed by the group number, so the letters must stay in the order of the values of Type,
    // Encoding, Charset and Undefined, 0 to 3.
    static const char letters[] = "TECU";
    QStringList parts;
    for (const vCardParam& p : params) {
        // A parameter accepts a group outside the four, such as the 9 in validity_data, so the
        // range is checked before the array is indexed.
        const QChar letter
            = p.group() >= 0 && p.group() < 4 ? QLatin1Char(letters[p.group()]) : QLatin1Char('?');
        parts << QString(letter) + QLatin1Char(':') + p.value();
    }
    return parts.join(QLatin1Char('|'));
}

// This and the next three helpers only fix the group. The value keeps its case, which matters
// because parameters compare case-sensitively and change to capitals only when written.
vCardParam type(const QString& v)
{
    return vCardParam(v, vCardParam::Type);
}
vCardParam encoding(const QString& v)
{
    return vCardParam(v, vCardParam::Encoding);
}
vCardParam charset(const QString& v)
{
    return vCardParam(v, vCardParam::Charset);
}
vCardParam undefined(const QString& v)
{
    return vCardParam(v, vCardParam::Undefined);
}

} // namespace

// QTest carries column values in QVariant, so the types used as columns must be declared as
// metatypes. The macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Params)
Q_DECLARE_METATYPE(vCardParam)
Q_DECLARE_METATYPE(vCardProperty)

class TestVCard : public QObject {
    Q_OBJECT
private slots:
    void paramText_data();
    void paramText();
    void paramListText_data();
    void paramListText();
    void paramReader_data();
    void paramReader();
    void contentLine_data();
    void contentLine();
    void cardText();
    void invalidVersionsWriteNothing();
    void factories_data();
    void factories();
    void birthdayOfDateTimeKeepsLocalTime();
    void constructorsSplitValuesAndReadParams();
    void validity_data();
    void validity();
    void propertyLookup();
    void saveToFileWritesVersion21();
    void saveToFileRefusesUnwritablePlaces();
    void saveToFileReplacesOnlyRegularFiles();
};

void TestVCard::paramText_data()
{
    QTest::addColumn<vCardParam>("param");
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("expected");
    // Version 2.1 writes a type without its key, and 3.0 writes "TYPE=" before it. Encoding and
    // charset carry their key in both versions.
    QTest::newRow("2.1 type stands alone") << type("home") << 0 << QByteArray("HOME");
    QTest::newRow("3.0 type keyed") << type("home") << 1 << QByteArray("TYPE=HOME");
    QTest::newRow("2.1 encoding") << encoding("base64") << 0 << QByteArray("ENCODING=BASE64");
    QTest::newRow("3.0 encoding") << encoding("b") << 1 << QByteArray("ENCODING=B");
    QTest::newRow("charset") << charset("utf-8") << 0 << QByteArray("CHARSET=UTF-8");
    QTest::newRow("3.0 undefined alone") << undefined("x-a") << 1 << QByteArray("X-A");
    // An empty parameter gives an empty but non-null array, while an invalid version gives a null
    // one. The test tells the two apart.
    QTest::newRow("empty undefined") << undefined("") << 0 << QByteArray("");
    QTest::newRow("invalid version") << type("home") << 2 << QByteArray();
    QTest::newRow("negative version") << encoding("b") << -1 << QByteArray();
    // Only ASCII letters change case: the UTF-8 bytes of other characters
    // stay as they are instead of being broken byte by byte.
    QTest::newRow("euro sign survives")
        << type(QStringLiteral("x\u20ac")) << 1 << QStringLiteral("TYPE=X\u20ac").toUtf8();
    QTest::newRow("accented letter kept")
        << undefined(QStringLiteral("caf\u00e9")) << 0 << QStringLiteral("CAF\u00e9").toUtf8();
    QTest::newRow("CJK kept") << type(QStringLiteral("\u81ea\u5b85")) << 0
                              << QStringLiteral("\u81ea\u5b85").toUtf8();
}

void TestVCard::paramText()
{
    QFETCH(vCardParam, param);
    QFETCH(int, version);
    QFETCH(QByteArray, expected);
    const QByteArray text = param.toByteArray(version);
    QCOMPARE(text, expected);
    // QCOMPARE treats null and empty arrays as equal, so the difference between "nothing to write"
    // and "invalid version" needs a check of its own.
    QCOMPARE(text.isNull(), expected.isNull());
}

void TestVCard::paramListText_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("expected");
    // The groups are interleaved on purpose: two types with an encoding between them, then an
    // undefined value and a charset. Only sorting by group can give the 3.0 text below.
    const Params mixed { type("home"), encoding("b"), type("pref"), undefined("x-a"), charset("utf-8") };
    // Version 3.0 gathers the two types into one comma-separated item at the front, although they
    // stand first and third in the list. The encoding, second in the list, moves to the end.
    QTest::newRow("3.0 orders types, others, charsets, encodings")
        << mixed << 1 << QByteArray("TYPE=HOME,PREF;X-A;CHARSET=UTF-8;ENCODING=B");
    QTest::newRow("2.1 keeps list order")
        << mixed << 0 << QByteArray("HOME;ENCODING=B;PREF;X-A;CHARSET=UTF-8");
    QTest::newRow("2.1 example") << Params { type("home"), type("voice"), encoding("quoted-printable") } << 0
                                 << QByteArray("HOME;VOICE;ENCODING=QUOTED-PRINTABLE");
    QTest::newRow("3.0 two types") << Params { type("work"), type("voice") } << 1
                                   << QByteArray("TYPE=WORK,VOICE");
    QTest::newRow("2.1 two types") << Params { type("work"), type("voice") } << 0 << QByteArray("WORK;VOICE");
    QTest::newRow("3.0 empty type still keyed") << Params { type("") } << 1 << QByteArray("TYPE=");
    // Sorting is stable within a group: B still comes before Q after the charset has moved ahead
    // of both.
    QTest::newRow("3.0 encodings keep their order") << Params { encoding("b"), charset("x"), encoding("q") }
                                                    << 1 << QByteArray("CHARSET=X;ENCODING=B;ENCODING=Q");
    QTest::newRow("no parameters") << Params() << 1 << QByteArray("");
    // Two empty texts are still joined by a separator, so the list gives ";" and not an empty
    // text. That is why contentLine_data expects two semicolons for such a property.
    QTest::newRow("two empty parameters") << Params { undefined(""), undefined("") } << 0 << QByteArray(";");
    QTest::newRow("invalid version") << mixed << 3 << QByteArray();
}

void TestVCard::paramListText()
{
    QFETCH(Params, params);
    QFETCH(int, version);
    QFETCH(QByteArray, expected);
    QCOMPARE(vCardParam::toByteArray(params, version), expected);
}

void TestVCard::paramReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("3.0 types") << QByteArray("TYPE=work,voice") << "T:work|T:voice";
    QTest::newRow("key in any case, value case kept")
        << QByteArray("type=Work;Encoding=b;charset=Utf-8") << "T:Work|E:b|C:Utf-8";
    // A bare word carries no sign of its group, so it is read as Undefined. Types written in
    // version 2.1 therefore do not come back as types.
    QTest::newRow("2.1 bare values") << QByteArray("WORK;VOICE") << "U:WORK|U:VOICE";
    QTest::newRow("empty items skipped") << QByteArray(";;HOME;;") << "U:HOME";
    QTest::newRow("TYPE= gives an empty type") << QByteArray("TYPE=") << "T:";
    QTest::newRow("empty type parts kept") << QByteArray("TYPE=a,,b") << "T:a|T:|T:b";
    // Once a key matches, the next character is dropped without a look at what it is. A colon
    // serves as well as an equals sign.
    QTest::newRow("character after key dropped whatever it is") << QByteArray("TYPE:x") << "T:x";
    // With nothing after the key there is no value to cut out, so the whole item becomes the
    // value. The group is still the one the key names.
    QTest::newRow("bare TYPE keeps the item") << QByteArray("TYPE") << "T:TYPE";
    QTest::newRow("bare ENCODING keeps the item") << QByteArray("ENCODING") << "E:ENCODING";
    QTest::newRow("bare CHARSET keeps the item") << QByteArray("charset") << "C:charset";
    // The key is matched as a prefix: "TYPE" matches, "W" is dropped as the separator, and "RITER"
    // remains.
    QTest::newRow("longer word beginning with a key") << QByteArray("TYPEWRITER") << "T:RITER";
    // Whitespace is collapsed over the whole text before it is split, giving "TYPE=a b ; X". The
    // items are not trimmed afterwards, so the first value keeps a blank at its end and the second
    // one at its start.
    QTest::newRow("whitespace collapsed, blanks beside ; kept")
        << QByteArray("  TYPE=a \t b ;\r\n X ") << "T:a b |U: X";
    // The length 10 is given because the array would otherwise end at the zero byte, and the text
    // behind it would never reach the reader.
    QTest::newRow("stops at a zero byte") << QByteArray("HOME\0;WORK", 10) << "U:HOME";
    QTest::newRow("null") << QByteArray() << "";
    QTest::newRow("UTF-8 value") << QStringLiteral("TYPE=\u20ac").toUtf8() << QStringLiteral("T:\u20ac");
}

void TestVCard::paramReader()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    QCOMPARE(describe(vCardParam::fromByteArray(text)), expected);
}

void TestVCard::contentLine_data()
{
    QTest::addColumn<vCardProperty>("property");
    QTest::addColumn<QByteArray>("version21");
    QTest::addColumn<QByteArray>("version30");
    QTest::newRow("no parameters, no ';'")
        << vCardProperty("NOTE", "hello") << QByteArray("NOTE:hello") << QByteArray("NOTE:hello");
    // The separator depends on the text of the list, not on the number of parameters. One empty
    // parameter gives empty text and so no semicolon.
    QTest::newRow("one empty parameter gives no ';'") << vCardProperty("NOTE", "v", Params { undefined("") })
                                                      << QByteArray("NOTE:v") << QByteArray("NOTE:v");
    // The list text is ";" and one more semicolon joins it to the name, hence two before the
    // colon.
    QTest::newRow("two empty parameters")
        << vCardProperty("NAME", "value", Params { undefined(""), undefined("") })
        << QByteArray("NAME;;:value") << QByteArray("NAME;;:value");
    QTest::newRow("name upper-cased, value case kept")
        << vCardProperty("tel", "Call Me", Params { type("work"), type("voice") })
        << QByteArray("TEL;WORK;VOICE:Call Me") << QByteArray("TEL;TYPE=WORK,VOICE:Call Me");
    // Values are joined with semicolons and written as they are, so a semicolon inside a value
    // looks just like the border between two. The third, empty value shows only as the semicolon
    // at the end.
    QTest::newRow("values joined, nothing escaped")
        << vCardProperty("X-A", QStringList { "a:b", "c,d\\e", "" }) << QByteArray("X-A:a:b;c,d\\e;")
        << QByteArray("X-A:a:b;c,d\\e;");
    QTest::newRow("non-ASCII value and name")
        << vCardProperty(QStringLiteral("x-n\u00e4me"), QStringLiteral("J\u00fcrgen \u7530\u4e2d"))
        << QStringLiteral("X-N\u00e4ME:J\u00fcrgen \u7530\u4e2d").toUtf8()
        << QStringLiteral("X-N\u00e4ME:J\u00fcrgen \u7530\u4e2d").toUtf8();
    // The parameter is a label only. Whoever adds it must pass a value that is already encoded,
    // because the writer does not change it.
    QTest::newRow("encoding announced but not applied")
        << vCardProperty("NOTE", QStringLiteral("=C3=A9"), Params { encoding("quoted-printable") })
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:=C3=A9")
        << QByteArray("NOTE;ENCODING=QUOTED-PRINTABLE:=C3=A9");
}

void TestVCard::contentLine()
{
    QFETCH(vCardProperty, property);
    QFETCH(QByteArray, version21);
    QFETCH(QByteArray, version30);
    QCOMPARE(property.toByteArray(0), version21);
    QCOMPARE(property.toByteArray(1), version30);
}

void TestVCard::cardText()
{
    vCard empty;
    QVERIFY(!empty.isValid());
    // The frame is written even when the card holds nothing and isValid is false. Lines are parted
    // by a bare line feed, and none follows the END line.
    QCOMPARE(empty.toByteArray(0), QByteArray("BEGIN:VCARD\nVERSION:2.1\nEND:VCARD"));
    QCOMPARE(empty.toByteArray(1), QByteArray("BEGIN:VCARD\nVERSION:3.0\nEND:VCARD"));

    vCard card;
    // The three empty parts are kept as semicolons, so each part of the name stays at its place.
    card.addProperty(vCardProperty::createName("Given", "Family", "", "", ""));
    card.addProperty(vCardProperty("TEL", "+1 555", Params { type("cell") }));
    QCOMPARE(card.toByteArray(0),
        QByteArray("BEGIN:VCARD\nVERSION:2.1\nN:Family;Given;;;\nTEL;CELL:+1 555\nEND:VCARD"));
    QCOMPARE(card.toByteArray(1),
        QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Family;Given;;;\nTEL;TYPE=CELL:+1 555\nEND:VCARD"));

    // A VERSION held in the card is an ordinary line after the generated one,
    // and a zero character cuts its line there.
    vCard odd;
    odd.addProperties({ vCardProperty("VERSION", "4.0"),
        vCardProperty("NOTE", QString("ab") + QChar(0) + "cd"), vCardProperty("FN", "X") });
    QCOMPARE(
        odd.toByteArray(0), QByteArray("BEGIN:VCARD\nVERSION:2.1\nVERSION:4.0\nNOTE:ab\nFN:X\nEND:VCARD"));
    // The generated BEGIN, VERSION and END lines are not properties and do not count, while the
    // VERSION added by hand does.
    QCOMPARE(odd.count(), 3);
}

void TestVCard::invalidVersionsWriteNothing()
{
    vCard card({ vCardProperty("FN", "Someone") });
    // -1 and 2 lie directly beside the valid range of 0 and 1. The card and a single property must
    // both refuse them.
    for (int version : { -1, 2, 100 }) {
        QVERIFY(card.toByteArray(version).isEmpty());
        QVERIFY(card.properties().first().toByteArray(version).isEmpty());
    }
}

void TestVCard::factories_data()
{
    QTest::addColumn<vCardProperty>("property");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    // The arguments start with the given name, but the stored order starts with the family name,
    // as the N property lays down. Swapping the two would go unnoticed by the compiler since all
    // are strings.
    QTest::newRow("name: family first") << vCardProperty::createName("Given", "Family", "Middle", "Dr.",
        "Jr.") << "N" << QStringList { "Family", "Given", "Middle", "Dr.", "Jr." };
    // Post office box and extended address are the last arguments but the first two values. In 2.1
    // and 3.0 text an ADR line has them at the front.
    QTest::newRow("address: box and extended first")
        << vCardProperty::createAddress("Main St. 1", "Town", "Region", "12345", "Land", "PO 7", "Floor 2")
        << "ADR" << QStringList { "PO 7", "Floor 2", "Main St. 1", "Town", "Region", "12345", "Land" };
    QTest::newRow("organisation and units") << vCardProperty::createOrganization("Tarnvel",
        { "Imaging", "Tools" }) << "ORG" << QStringList { "Tarnvel", "Imaging", "Tools" };
    QTest::newRow("organisation alone")
        << vCardProperty::createOrganization("Tarnvel", {}) << "ORG" << QStringList { "Tarnvel" };
    QTest::newRow("position") << vCardProperty::createGeographicPosition(48.8584, 2.2945) << "GEO"
                              << QStringList { "48.8584", "2.2945" };
    // Numbers keep six significant digits, not six decimals: -122.4194155 becomes -122.419. Very
    // small ones are written with an exponent.
    QTest::newRow("position: six digits, exponent form") << vCardProperty::createGeographicPosition(
        1e-7, -122.4194155) << "GEO" << QStringList { "1e-07", "-122.419" };
    QTest::newRow("birthday from a date")
        << vCardProperty::createBirthday(QDate(1980, 5, 7)) << "BDAY" << QStringList { "1980-05-07" };
    // The "Z" is appended to the time as given, and nothing is converted to UTC.
    QTest::newRow("birthday from a date-time")
        << vCardProperty::createBirthday(QDateTime(QDate(1980, 5, 17), QTime(14, 3, 0))) << "BDAY"
        << QStringList { "1980-05-17T14:03:00Z" };
    // An invalid date leaves one empty value, not an empty list. That is the shape the first row
    // of validity_data accepts as valid.
    QTest::newRow("birthday from an invalid date-time")
        << vCardProperty::createBirthday(QDateTime()) << "BDAY" << QStringList { "" };
    QTest::newRow("birthday from an invalid date")
        << vCardProperty::createBirthday(QDate()) << "BDAY" << QStringList { "" };
}

void TestVCard::factories()
{
    QFETCH(vCardProperty, property);
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    QCOMPARE(property.name(), name);
    QCOMPARE(property.values(), values);
    QVERIFY(property.params().isEmpty());
}

void TestVCard::birthdayOfDateTimeKeepsLocalTime()
{
    // The offset is one hour ahead of UTC, so a conversion would give 22:30:05. Expecting 23:30:05
    // shows that the clock time is copied.
    const QDateTime local(QDate(2001, 12, 31), QTime(23, 30, 5), Qt::OffsetFromUTC, 3600);
    const vCardProperty birthday = vCardProperty::createBirthday(local, { type("x") });
    QCOMPARE(birthday.value(), QStringLiteral("2001-12-31T23:30:05Z"));
    QCOMPARE(describe(birthday.params()), QStringLiteral("T:x"));
}

void TestVCard::constructorsSplitValuesAndReadParams()
{
    // A single string is split at each semicolon, empty parts included, which gives seven values
    // with the street at index 2. value() joins them again into the same text.
    const vCardProperty split("ADR", ";;Main St. 1;Town;;12345;Land");
    QCOMPARE(split.values().size(), 7);
    QCOMPARE(split.values().at(2), QStringLiteral("Main St. 1"));
    QCOMPARE(split.value(), QStringLiteral(";;Main St. 1;Town;;12345;Land"));

    // Splitting an empty string yields one empty value, so this property has a value and differs
    // from one built with an empty list.
    const vCardProperty emptyValue("NOTE", QString(""));
    QCOMPARE(emptyValue.values(), QStringList { "" });

    // A string as third argument is parsed by the rules of paramReader: the key in any case, a
    // comma-separated type list, and the bare word as Undefined.
    const vCardProperty fromText("TEL", "+1 555", QStringLiteral("type=work,voice;X-Pref"));
    QCOMPARE(describe(fromText.params()), QStringLiteral("T:work|T:voice|U:X-Pref"));
    QCOMPARE(fromText.values(), QStringList { "+1 555" });

    // Values given as a list are taken as they are, so "a;b" remains one value. Written out and
    // read again it would come back as two.
    const vCardProperty listFromText("N", QStringList { "a;b", "c" }, QStringLiteral("CHARSET=utf-8"));
    QCOMPARE(listFromText.values(), (QStringList { "a;b", "c" }));
    QCOMPARE(describe(listFromText.params()), QStringLiteral("C:utf-8"));

    // Equality looks at name and values only, both case-sensitive, and leaves the parameters out.
    // Code that must tell a home number from a work number has to compare params() as well.
    QVERIFY(vCardProperty("FN", "A", Params { type("x") }) == vCardProperty("FN", "A", Params { type("y") }));
    QVERIFY(vCardProperty("FN", "A") != vCardProperty("FN", "a"));
    QVERIFY(vCardProperty("FN", "A") != vCardProperty("fn", "A"));
    QVERIFY(vCardProperty("X", "a;b") == vCardProperty("X", QStringList { "a", "b" }));
    // Parameters, unlike properties, compare in full: the group and the exact case of the value
    // both count.
    QVERIFY(type("a") != undefined("a"));
    QVERIFY(type("a") != type("A"));
}

void TestVCard::validity_data()
{
    QTest::addColumn<vCardProperty>("property");
    QTest::addColumn<bool>("valid");
    QTest::newRow("name and one empty value") << vCardProperty("NOTE", QString("")) << true;
    QTest::newRow("no values") << vCardProperty("NOTE", QStringList()) << false;
    QTest::newRow("no name") << vCardProperty("", "x") << false;
    // One empty parameter is enough to make the property invalid, even beside a good one.
    QTest::newRow("empty parameter") << vCardProperty("TEL", "1", Params { type("home"), undefined("") })
                                     << false;
    // Only the parameter's value is checked. The group 9 matches none of the named groups and
    // passes all the same.
    QTest::newRow("parameter group not checked")
        << vCardProperty("TEL", "1", Params { vCardParam("a", 9) }) << true;
    QTest::newRow("default property") << vCardProperty() << false;
}

void TestVCard::validity()
{
    QFETCH(vCardProperty, property);
    QFETCH(bool, valid);
    QCOMPARE(property.isValid(), valid);
    // A card is valid when it has a property and each one it has is valid. The next line puts the
    // tested property behind a good one, so a check of the first alone would fail.
    QCOMPARE(vCard({ property }).isValid(), valid);
    QCOMPARE(vCard({ vCardProperty("FN", "x"), property }).isValid(), valid);
}

void TestVCard::propertyLookup()
{
    vCard card;
    card.addProperty(vCardProperty("TEL", "1", Params { type("home"), type("voice") }));
    card.addProperty(vCardProperty("TEL", "2", Params { type("home") }));
    card.addProperty(vCardProperty("TEL", "3", Params { type("work") }));
    card.addProperty(vCardProperty("EMAIL", "a@example.com"));

    // In strict mode the parameter lists must be equal. The first TEL also has "voice" and is
    // passed over, so the second is found.
    QCOMPARE(card.property("TEL", { type("home") }, true).value(), QStringLiteral("2"));
    // Strict comparison includes the order: the same two parameters reversed match nothing, and
    // the value is empty.
    QCOMPARE(card.property("TEL", { type("voice"), type("home") }, true).value(), QString());
    // Without strict mode the property may have more parameters than asked for, and the first
    // match in card order wins.
    QCOMPARE(card.property("TEL", { type("home") }, false).value(), QStringLiteral("1"));
    QCOMPARE(card.property("TEL", { type("work") }).value(), QStringLiteral("3"));
    // No parameters asked means any will do, even though this TEL has two. In strict mode, as in
    // the next line, an empty list matches only a property without parameters.
    QCOMPARE(card.property("TEL").value(), QStringLiteral("1"));
    QCOMPARE(card.property("EMAIL", {}, true).value(), QStringLiteral("a@example.com"));

    // Names are compared with their case, so "tel" finds nothing. The result is then a default
    // property, which the caller recognises by isValid() being false.
    const vCardProperty missing = card.property("tel");
    QVERIFY(!missing.isValid());
    QVERIFY(missing.name().isEmpty());
    QVERIFY(!card.contains("TEL", { type("fax") }));
    QVERIFY(card.contains("TEL", { type("home") }, true));
    QVERIFY(!card.contains("TEL", { type("voice") }, true));

    // This overload goes by property equality, so the third TEL is found although its parameter is
    // "work" and not "other".
    QVERIFY(card.contains(vCardProperty("TEL", "3", Params { type("other") })));
    QVERIFY(!card.contains(vCardProperty("TEL", "4")));
}

void TestVCard::saveToFileWritesVersion21()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("card.vcf");
    {
        // The old file is longer than the new card, so bytes left over from it would show in the
        // comparison. The block closes it before the card is saved to the same path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
    }
    vCard card({ vCardProperty("FN", QStringLiteral("J\u00fcrgen")),
        vCardProperty("TEL", "1", Params { type("home") }) });
    QVERIFY(card.saveToFile(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // saveToFile takes no version and writes 2.1, recognisable by the bare "HOME". The text goes
    // out as UTF-8.
    QCOMPARE(file.readAll(),
        QStringLiteral("BEGIN:VCARD\nVERSION:2.1\nFN:J\u00fcrgen\nTEL;HOME:1\nEND:VCARD").toUtf8());
}

void TestVCard::saveToFileRefusesUnwritablePlaces()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const vCard card({ vCardProperty("FN", "X") });
    // Saving does not create the folder that is missing from the path, which the next line
    // confirms.
    QVERIFY(!card.saveToFile(dir.filePath("missing/card.vcf")));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    QVERIFY(!card.saveToFile(dir.path()));
    QVERIFY(QFileInfo(dir.path()).isDir());
    QVERIFY(!card.saveToFile(QString()));
}

void TestVCard::saveToFileReplacesOnlyRegularFiles()
{
    const vCard card({ vCardProperty("FN", "X") });
    // The lambda adapts saveToFile to a function taking just a path and reporting success. It
    // holds the card by reference, so the card must outlive its use.
    GwTest::verifyWriterKeepsSpecialFiles([&card](const QString& path) { return card.saveToFile(path); });
}

GW_TEST_MAIN_NOAPP(TestVCard)
#include "tst_vcard.moc"
