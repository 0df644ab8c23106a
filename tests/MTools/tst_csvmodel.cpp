/*
 * Drives CsvModel, a table model loaded from and saved to CSV files, through the Qt item model
 * interface. The first line of a file supplies the column titles, and each later line is one row.
 * A typical test writes a fixture, loads it, edits or queries the model, then checks cells,
 * signals or the exact bytes of a saved file. Model row numbers leave the header out, whereas the
 * plain lists used for comparison keep it at index 0, so model row r is list entry r + 1.
 */
#include "CsvModel.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>
#include <memory>
#include <sys/stat.h>

using MTools::CsvModel;

namespace {

// Gives an empty array for an unreadable file as well as for an empty one, so callers verify
// save() first.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts as success only when every byte was accepted.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Takes a snapshot with the header as the first entry. Each row is read up to columnCount(), so
// short rows come out padded with empty strings, and fields beyond the header are left out.
QList<QStringList> cells(const CsvModel& model)
{
    QList<QStringList> rows;
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    rows << header;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << model.data(model.index(r, c)).toString();
        rows << row;
    }
    return rows;
}

} // namespace

class TestCsvModel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void splitLine_data();
    void splitLine();
    void twoLineFile();
    void saveThenLoadGivesTheSameRows();
    void fileFormatQuotesEveryField();
    void embeddedSeparatorsSurviveLineBreaksDoNot();
    void shortRowsAndEmptyLines();
    void setDataEmitsAndPads();
    void toolTipEscapesMarkup();
    void insertRows_data();
    void insertRows();
    void removeRows_data();
    void removeRows();
    void editsMatchAListOfRows();
    void emptyModel();
    void unreadableAndUnwritableFiles();
    void specialFilesAreNeitherReadNorReplaced();
    void verticalHeaderOfTheLastSection();
    void passesTheModelTester();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString writeFixture(const QByteArray& bytes);
    // Replaced before each test, so files saved by one test are not there for the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Counts on across the tests, so each fixture has its own name and a second one in the same
    // test does not overwrite the first.
    int m_fixtures = 0;
};

void TestCsvModel::init()
{
    // Assigning the new directory destroys the previous one, which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Returns an empty path when the fixture cannot be written.
QString TestCsvModel::writeFixture(const QByteArray& bytes)
{
    const QString file = path(QStringLiteral("fixture%1.csv").arg(++m_fixtures));
    if (!writeAll(file, bytes))
        return QString();
    return file;
}

void TestCsvModel::splitLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    // The rows pin one rule: a quote opens a field, the next quote closes it, and text outside
    // quotes is ignored. Commas therefore do not separate anything by themselves.
    QTest::newRow("two quoted fields") << R"("a","b")" << QStringList { "a", "b" };
    // The 1 and the y stand outside quotes and vanish; only x and z were enclosed.
    QTest::newRow("text outside quotes is dropped") << R"(1,"x"y,"z")" << QStringList { "x", "z" };
    QTest::newRow("separator inside quotes") << R"("a,b","c")" << QStringList { "a,b", "c" };
    QTest::newRow("blanks kept inside quotes") << R"(  " a b " , "")" << QStringList { " a b ", "" };
    // A doubled quote is not an escaped quote: the second one closes "ab" and the third opens
    // "cd".
    QTest::newRow("adjacent quotes end the field") << R"("ab""cd")" << QStringList { "ab", "cd" };
    QTest::newRow("unterminated last field is dropped") << R"("a","b)" << QStringList { "a" };
    QTest::newRow("empty line") << "" << QStringList {};
    QTest::newRow("no quotes at all") << "a,b,c" << QStringList {};
    QTest::newRow("two quotes only") << R"("")" << QStringList { "" };
}

void TestCsvModel::splitLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(MTools::splitCsvLine(line), fields);
}

void TestCsvModel::twoLineFile()
{
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\",\"b\"\n\"1\",\"2\"\n")));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("a"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("b"));
    // Row numbers shown to the user start at 1.
    QCOMPARE(model.headerData(0, Qt::Vertical), QVariant(1));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("2"));
    QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toString(), QStringLiteral("1"));
    // The tool tip of any cell lists its whole row, each field after its column title.
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(),
        QStringLiteral("<table><tr><td><b>a</b>: 1</td></tr><tr><td><b>b</b>: 2</td></tr></table>"));
    QCOMPARE(model.data(model.index(0, 0), Qt::SizeHintRole).toSize(), QSize(30, 12));
    QVERIFY(!model.data(model.index(0, 0), Qt::DecorationRole).isValid());
    QCOMPARE(model.flags(model.index(0, 0)),
        Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsEditable);
    QVERIFY(model.hasChildren());
    // The table is flat: only the invisible root has children, and a cell reports no rows of its
    // own.
    QVERIFY(!model.hasChildren(model.index(0, 0)));
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
}

void TestCsvModel::saveThenLoadGivesTheSameRows()
{
    CsvModel model;
    // The empty note field in the first row checks that an empty value keeps its place on the way
    // out and back.
    QVERIFY(model.load(
        writeFixture("\"name\",\"city\",\"note\"\n\"Ann\",\"Oslo\",\"\"\n\"Bob\",\"Rome\",\"x y\"\n")));
    const QList<QStringList> before = cells(model);
    const QString saved = path("saved.csv");
    QVERIFY(model.save(saved));
    CsvModel again;
    QVERIFY(again.load(saved));
    QCOMPARE(cells(again), before);
}

void TestCsvModel::fileFormatQuotesEveryField()
{
    CsvModel model;
    // The unquoted a in the header is dropped, so there are two columns. The blank second line is
    // kept as a row without fields.
    QVERIFY(model.load(writeFixture("a,\"h1\" ,\"h2\"\n\n\"v\"\n")));
    const QString saved = path("saved.csv");
    QVERIFY(model.save(saved));
    // An empty row is written as two quotes and reads back as one empty field.
    QCOMPARE(readAll(saved), QByteArray("\"h1\",\"h2\"\n\"\"\n\"v\"\n"));
    CsvModel again;
    QVERIFY(again.load(saved));
    // The blank row comes back as a row with one empty field, so the number of rows is the same
    // after a round trip.
    QCOMPARE(again.rowCount(), 2);
    QCOMPARE(again.data(again.index(0, 0)).toString(), QString());
    QCOMPARE(again.data(again.index(1, 0)).toString(), QStringLiteral("v"));
}

void TestCsvModel::embeddedSeparatorsSurviveLineBreaksDoNot()
{
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\",\"b\"\n\"x\",\"y\"\n")));
    // Commas inside a field need no special care when saved, because each field is written within
    // quotes.
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("1, 2; 3")));
    const QString saved = path("separators.csv");
    QVERIFY(model.save(saved));
    CsvModel again;
    QVERIFY(again.load(saved));
    QCOMPARE(again.data(again.index(0, 0)).toString(), QStringLiteral("1, 2; 3"));

    // Lines are read one by one, so a field with a line break splits its row: the
    // first part is an unterminated field (dropped), the rest starts outside quotes.
    QVERIFY(model.setData(model.index(0, 0), QStringLiteral("first\nsecond")));
    QVERIFY(model.save(saved));
    QVERIFY(again.load(saved));
    // Saving writes "first and second","y" on two lines. The first line has no closing quote and
    // yields an empty row. On the second line the quote after second opens a field that ends at
    // the next quote, so only the comma between them is kept; y falls outside, and the last quote
    // opens a field that never closes.
    QCOMPARE(again.rowCount(), 2);
    QCOMPARE(again.data(again.index(0, 0)).toString(), QString());
    QCOMPARE(again.data(again.index(1, 0)).toString(), QStringLiteral(","));
}

void TestCsvModel::shortRowsAndEmptyLines()
{
    CsvModel model;
    // Gives one row of 1 field, one of none and one of 4 under a header of 3 titles.
    QVERIFY(model.load(writeFixture("\"a\",\"b\",\"c\"\n\"1\"\n\n\"1\",\"2\",\"3\",\"4\"\n")));
    QCOMPARE(model.rowCount(), 3);
    // The width comes from the header, not from the longest row.
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    // A missing field reads as an empty string in a valid QVariant, so views need not tell it from
    // a stored empty one.
    QCOMPARE(model.data(model.index(0, 2)), QVariant(QString()));
    QCOMPARE(model.data(model.index(1, 1)), QVariant(QString()));
    // A field beyond the header's last title gets the base class's title, its number.
    QCOMPARE(model.data(model.index(2, 0), Qt::ToolTipRole).toString(),
        QStringLiteral("<table><tr><td><b>a</b>: 1</td></tr><tr><td><b>b</b>: 2</td></tr>"
                       "<tr><td><b>c</b>: 3</td></tr><tr><td><b>4</b>: 4</td></tr></table>"));
    QCOMPARE(model.headerData(7, Qt::Horizontal), QVariant(8));
    // The tool tip is built from the fields a row really has, so a row without fields gives an
    // empty table.
    QCOMPARE(model.data(model.index(1, 0), Qt::ToolTipRole).toString(), QStringLiteral("<table></table>"));
}

void TestCsvModel::setDataEmitsAndPads()
{
    CsvModel model;
    // The blank line after the header becomes a row with no fields, so the first edit has to
    // create them.
    QVERIFY(model.load(writeFixture("\"a\",\"b\",\"c\"\n\n")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex cell = model.index(0, 2);
    // Writing column 2 of a row without fields first adds empty fields for columns 0 and 1; the
    // saved line at the end shows them.
    QVERIFY(model.setData(cell, QStringLiteral("z")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), cell);
    QCOMPARE(changed.at(0).at(1).toModelIndex(), cell);
    // An empty role list in dataChanged tells views that any role may have changed.
    QVERIFY(changed.at(0).at(2).value<QVector<int>>().isEmpty());
    QCOMPARE(model.data(cell).toString(), QStringLiteral("z"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString());
    // DisplayRole is accepted for writing like EditRole, and the number is stored as text.
    QVERIFY(model.setData(model.index(0, 0), 42, Qt::DisplayRole));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("42"));
    QVERIFY(!model.setData(cell, QStringLiteral("no"), Qt::ToolTipRole));
    QVERIFY(!model.setData(QModelIndex(), QStringLiteral("no")));
    // Two edits were accepted and two refused; a refused one must not emit a signal.
    QCOMPARE(changed.count(), 2);
    const QString saved = path("padded.csv");
    QVERIFY(model.save(saved));
    QCOMPARE(readAll(saved), QByteArray("\"a\",\"b\",\"c\"\n\"42\",\"\",\"z\"\n"));
}

void TestCsvModel::toolTipEscapesMarkup()
{
    CsvModel model;
    // Tool tips are rich text, so titles and values have to be escaped there, while the plain cell
    // text stays as stored.
    QVERIFY(model.load(writeFixture("\"<i>\"\n\"a & b <b>\"\n")));
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(),
        QStringLiteral("<table><tr><td><b>&lt;i&gt;</b>: a &amp; b &lt;b&gt;</td></tr></table>"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("a & b <b>"));
}

void TestCsvModel::insertRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::newRow("two at the start") << 0 << 2 << true << QStringList { "", "", "1", "3" };
    QTest::newRow("one between") << 1 << 1 << true << QStringList { "1", "", "3" };
    // A position equal to the number of rows is valid and appends.
    QTest::newRow("one at the end") << 2 << 1 << true << QStringList { "1", "3", "" };
    // Row -1 would land ahead of the header entry, so it must be refused.
    QTest::newRow("before the header") << -1 << 1 << false << QStringList { "1", "3" };
    QTest::newRow("past the end") << 3 << 1 << false << QStringList { "1", "3" };
    QTest::newRow("count 0") << 0 << 0 << false << QStringList { "1", "3" };
    QTest::newRow("negative count") << 0 << -2 << false << QStringList { "1", "3" };
}

void TestCsvModel::insertRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(QStringList, firstColumn);
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\",\"b\"\n\"1\",\"2\"\n\"3\",\"4\"\n")));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QCOMPARE(model.insertRows(row, count), accepted);
    QCOMPARE(inserted.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(inserted.at(0).at(1).toInt(), row);
        // rowsInserted reports the last new row inclusively: 2 rows at 0 give first 0 and last 1.
        QCOMPARE(inserted.at(0).at(2).toInt(), row + count - 1);
    }
    QStringList column;
    for (int r = 0; r < model.rowCount(); ++r)
        column << model.data(model.index(r, 0)).toString();
    QCOMPARE(column, firstColumn);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("a"));
    QCOMPARE(model.columnCount(), 2);
    // New rows hold as many empty fields as the header has titles.
    const QString saved = path("inserted.csv");
    QVERIFY(model.save(saved));
    // Only "two at the start" meets this condition, so the expected bytes can be written out in
    // full.
    if (accepted && count == 2)
        QCOMPARE(readAll(saved), QByteArray("\"a\",\"b\"\n\"\",\"\"\n\"\",\"\"\n\"1\",\"2\"\n\"3\",\"4\"\n"));
}

void TestCsvModel::removeRows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("rowsLeft");
    const QByteArray oneRow = "\"a\"\n\"1\"\n";
    const QByteArray threeRows = "\"a\"\n\"1\"\n\"2\"\n\"3\"\n";
    QTest::newRow("the only row") << oneRow << 0 << 1 << true << 0;
    // A range that runs past the end is refused as a whole; the row that does exist stays.
    QTest::newRow("two rows of one") << oneRow << 0 << 2 << false << 1;
    QTest::newRow("middle row") << threeRows << 1 << 1 << true << 2;
    QTest::newRow("last two") << threeRows << 1 << 2 << true << 1;
    QTest::newRow("all three") << threeRows << 0 << 3 << true << 0;
    // With the header stored ahead of the rows, -1 would mean the titles.
    QTest::newRow("negative row would hit the header") << threeRows << -1 << 1 << false << 3;
    QTest::newRow("count 0") << threeRows << 0 << 0 << false << 3;
    QTest::newRow("negative count") << threeRows << 1 << -1 << false << 3;
    QTest::newRow("past the end") << threeRows << 3 << 1 << false << 3;
}

void TestCsvModel::removeRows()
{
    QFETCH(QByteArray, file);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, accepted);
    QFETCH(int, rowsLeft);
    CsvModel model;
    QVERIFY(model.load(writeFixture(file)));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QCOMPARE(model.removeRows(row, count), accepted);
    QCOMPARE(removed.count(), accepted ? 1 : 0);
    QCOMPARE(model.rowCount(), rowsLeft);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("a"));
    // Holds only for "middle row", where the rows with 1 and 3 must close up around the gap.
    if (accepted && row == 1 && count == 1) {
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("3"));
    }
}

// The table is held as one text with field and row offsets: a run of mixed
// edits must leave what a plain list of rows would hold.
void TestCsvModel::editsMatchAListOfRows()
{
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\",\"b\",\"c\"\n\"1\"\n\n\"x\",\"yy\",\"zzz\",\"w\"\n\"\",\"q\"\n")));
    // Must equal what load() makes of the fixture above: the blank line is an empty list, and the
    // fourth field of the long row is kept.
    QList<QStringList> rows { { "a", "b", "c" }, { "1" }, {}, { "x", "yy", "zzz", "w" }, { "", "q" } };
    // A fixed seed repeats the same 400 steps in each run.
    QRandomGenerator random(48);
    for (int step = 0; step < 400; ++step) {
        const int kind = random.bounded(4);
        // The list also holds the header, which the model does not count as a row.
        const int rowCount = rows.size() - 1;
        if (kind == 0 && rowCount > 0) {
            const int row = random.bounded(rowCount);
            // Limited by the rows left after row, so the range is valid and the call has to
            // succeed.
            const int count = 1 + random.bounded(qMin(3, rowCount - row));
            QVERIFY(model.removeRows(row, count));
            // The extra 1 skips the header entry in the list.
            rows.erase(rows.begin() + row + 1, rows.begin() + row + 1 + count);
        } else if (kind == 1) {
            // The upper bound is one higher than for removal, since inserting after the last row
            // is allowed.
            const int row = random.bounded(rowCount + 1);
            const int count = 1 + random.bounded(3);
            QVERIFY(model.insertRows(row, count));
            for (int i = 0; i < count; ++i)
                rows.insert(row + 1, QVector<QString>(rows.first().size()).toList());
        } else if (rowCount > 0) {
            const int row = random.bounded(rowCount);
            const int column = random.bounded(3);
            // The length is 0 to 4, so fields also shrink and become empty, and the text behind
            // them has to move both ways.
            const QString text = QString(random.bounded(5), QChar(u'a' + random.bounded(26)));
            QVERIFY(model.setData(model.index(row, column), text));
            QStringList& fields = rows[row + 1];
            // Pads a short row in the way setData is expected to.
            while (fields.size() <= column)
                fields.append(QString());
            fields[column] = text;
        }
    }
    QByteArray expected;
    for (const QStringList& row : qAsConst(rows))
        expected += '"' + row.join("\",\"").toUtf8() + "\"\n";
    const QString saved = path("edited.csv");
    QVERIFY(model.save(saved));
    QCOMPARE(readAll(saved), expected);
    QCOMPARE(model.rowCount(), rows.size() - 1);
}

void TestCsvModel::emptyModel()
{
    CsvModel model;
    // The root claims children even when there are no rows.
    QVERIFY(model.hasChildren());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // Without a header there are no columns, and a new row is refused.
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));
    QCOMPARE(model.rowCount(), 0);
    const QString saved = path("empty.csv");
    QVERIFY(model.save(saved));
    // save() succeeds and writes no bytes, not even a line break for the absent header.
    QCOMPARE(readAll(saved), QByteArray());
}

void TestCsvModel::unreadableAndUnwritableFiles()
{
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\"\n\"1\"\n")));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QVERIFY(!model.load(path("missing.csv")));
    // A failed load must leave the old rows in place and must not announce a reset, or views would
    // drop their state for nothing.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.save(path("no/such/folder/out.csv")));
}

void TestCsvModel::specialFilesAreNeitherReadNorReplaced()
{
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\"\n\"1\"\n")));
    // Opening a FIFO for reading would wait for a writer that never comes.
    const QString fifo = path("pipe.csv");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!model.load(fifo));
    // The refused load leaves the model as it was.
    QCOMPARE(model.rowCount(), 1);
    // The check receives save() as a function that takes a target path and returns whether writing
    // succeeded.
    GwTest::verifyWriterKeepsSpecialFiles([&model](const QString& target) { return model.save(target); });
}

// The label is section + 1. For section 2147483647 that is 2147483648, one more than an int holds,
// so the sum has to be made in a wider type and the comparison uses 64 bits.
void TestCsvModel::verticalHeaderOfTheLastSection()
{
    CsvModel model;
    QVERIFY(model.load(writeFixture("\"a\"\n\"1\"\n")));
    QCOMPARE(model.headerData(std::numeric_limits<int>::max() - 1, Qt::Vertical).toLongLong(),
        qlonglong(std::numeric_limits<int>::max()));
    QCOMPARE(model.headerData(std::numeric_limits<int>::max(), Qt::Vertical).toLongLong(),
        qlonglong(std::numeric_limits<int>::max()) + 1);
}

void TestCsvModel::passesTheModelTester()
{
    CsvModel model;
    // Attached before the first load, so it follows the model from its empty state on and reports
    // inconsistent signals or answers as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The row count goes from 4 to 6 with the insertion, to 3 with the removal and to 4 with the
    // appended row; the second load then resets the filled model to 1.
    QVERIFY(model.load(writeFixture("\"a\",\"b\",\"c\"\n\"1\"\n\n\"1\",\"2\",\"3\",\"4\"\n\"x\",\"y\"\n")));
    QVERIFY(model.insertRows(1, 2));
    QVERIFY(model.setData(model.index(1, 2), QStringLiteral("edited")));
    QVERIFY(model.removeRows(0, 3));
    QVERIFY(model.insertRows(model.rowCount(), 1));
    QVERIFY(model.load(writeFixture("\"only\"\n\"row\"\n")));
    QCOMPARE(model.rowCount(), 1);
}

// The moc output follows the class because TestCsvModel, with its Q_OBJECT, is defined in a source
// file.
GW_TEST_MAIN_NOAPP(TestCsvModel)
#include "tst_csvmodel.moc"
