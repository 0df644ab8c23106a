/*
 * Takes flow documents through their whole life: a FlowPanel's operations are written as XML, read
 * back into nodes, and saved, listed, loaded and deleted as favourites through the panel's menu
 * and dialogs. The flows folder lies in a sandboxed home and is emptied before each test, and the
 * checks compare files, the flow itself and the signals it sends. Loading and saving from the menu
 * work in the background, so these tests wait for isBusy() to fall before they look at the
 * outcome. A modal dialog blocks the code that opens it, so the ModalResponder that answers it has
 * to exist before the action is triggered.
 */
#include "FixtureNodes.h"
#include "ModalResponder.h"
#include "TestSupport.h"

#include "dialogs/InputDialog.h"
#include "flow/FavoritesDeleteDlg.h"
#include "flow/FlowDocument.h"
#include "flow/FlowPanel.h"
#include "frame/Os.h"
#include "nodes/NodeRegistry.h"
#include "window/NodesOptionsPanel.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <sys/stat.h>

using Fixture::FixtureNode;
using GwTest::ModalResponder;

// The macro specialises a template of Qt's, so it has to stand outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(BaseNode*)

namespace {

// A flow panel and the options panel that follows it, put together in one window that owns them
// both. The raw pointers are valid for as long as the window is.
struct Panels {
    Panels()
        : window(std::make_unique<QWidget>())
    {
        options = new NodesOptionsPanel;
        flow = new FlowPanel(options);
        auto* layout = new QVBoxLayout(window.get());
        // Adding a panel to the window's layout makes the window its parent, so it is deleted
        // along with the window.
        layout->addWidget(options);
        layout->addWidget(flow);
        // The options panel learns of the flow's nodes through these connections;
        // roundTripKeepsEveryNode() depends on them when it compares the nodes both panels hold.
        QObject::connect(flow, &FlowPanel::flowChanged, options, &NodesOptionsPanel::slotFlowChanged);
        QObject::connect(flow, &FlowPanel::nodeRemoved, options, &NodesOptionsPanel::slotNodeRemoved);
    }

    std::unique_ptr<QWidget> window;
    NodesOptionsPanel* options;
    FlowPanel* flow;
};

// A flow whose one Fixture operation sits `depth` elements deep in all:
// the operation's own four levels under extra wrapping elements.
QString nestedFlow(int depth)
{
    QString text = QStringLiteral("<OperationsFlow>");
    // Depth 4 adds no wrapper, since OperationsFlow, Operation, Parameters and Amount already make
    // four levels; depth 6 adds two. Anything below 4 still gives the four.
    for (int level = 4; level < depth; ++level)
        text += QStringLiteral("<Wrap>");
    text += QStringLiteral("<Operation name=\"Fixture\" index=\"0\"><Parameters><Amount>5</Amount>"
                           "</Parameters></Operation>");
    for (int level = 4; level < depth; ++level)
        text += QStringLiteral("</Wrap>");
    return text + QStringLiteral("</OperationsFlow>");
}

// A flow that declares `declaration` in its DTD and names `reference` in a
// parameter value.
QString flowWithDtd(const QString& declaration, const QString& reference)
{
    // Passing both texts to one arg() call fills the two places in a single pass, so a percent
    // sign followed by a digit in the declaration is not taken for a place to fill.
    return QStringLiteral("<!DOCTYPE OperationsFlow [%1]><OperationsFlow><Operation name=\"Fixture\" "
                          "index=\"0\"><Parameters><Amount>5</Amount><Note>%2</Note></Parameters>"
                          "</Operation></OperationsFlow>")
        .arg(declaration, reference);
}

// A "Parameters" element holding the given keys in order.
QDomElement parameters(QDomDocument& document, const QList<QPair<QString, QString>>& keys)
{
    QDomElement element = document.createElement(QStringLiteral("Parameters"));
    for (const auto& key : keys)
        Parameters::append(element, document, key.first, key.second);
    return element;
}

// Adds a node at its defaults, or with the given keys loaded on top of them. A null from the panel
// is passed on to the caller without being touched.
BaseNode* addNode(FlowPanel* flow, const QString& name, const QList<QPair<QString, QString>>& keys = {})
{
    BaseNode* node = flow->addNode(name);
    if (node && !keys.isEmpty()) {
        QDomDocument document { QString() };
        node->loadFromDom(parameters(document, keys));
    }
    return node;
}

// Spelled out here and not taken from flowsLocation(), so that the test of that function does not
// compare it with itself. It ends in a slash, and a file name can be appended directly.
QString flowsFolder()
{
    return GwTest::sandboxHome() + QStringLiteral("/Glintwave/Flows/");
}

void clearFlowsFolder()
{
    QDir(flowsLocation()).removeRecursively();
    // The removal takes the folder itself along with its contents, so it has to be made anew.
    QDir().mkpath(flowsLocation());
}

// A file that can not be opened gives a text of its own, because an empty result would look the
// same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are on hand for the next
    // reader once the helper returns.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList favouriteEntries(QMenu* menu)
{
    // The four fixed entries and the separator come first.
    QStringList names;
    const QList<QAction*> actions = menu->actions();
    for (int i = 5; i < actions.size(); ++i)
        names << actions.at(i)->text();
    return names;
}

// The text must match in full, suffix included. Null means the menu has no such entry, which the
// callers that go on to use the entry mostly check first.
QAction* favouriteAction(QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions())
        if (action->text() == name)
            return action;
    return nullptr;
}

QStringList deleteListRows(FavoritesDeleteDlg* dialog)
{
    QStringList rows;
    for (int row = 0; row < dialog->flows()->count(); ++row)
        rows << dialog->flows()->item(row)->text();
    return rows;
}

// The cast is unchecked, so the flow may hold Fixture nodes and no others. The map is walked in
// key order, which makes the result the order of the flow.
QList<int> fixtureAmounts(const FlowPanel* flow)
{
    QList<int> amounts;
    for (BaseNode* node : flow->flowMap())
        amounts << static_cast<FixtureNode*>(node)->values().amount;
    return amounts;
}

// The index is text and not a number, so that rows can also give broken ones such as "", "1.5" or
// "x".
QString fixtureOperation(const QString& index, int amount)
{
    return QStringLiteral("<Operation name=\"Fixture\" index=\"%1\"><Parameters><Amount>%2</Amount>"
                          "</Parameters></Operation>")
        .arg(index)
        .arg(amount);
}

// Answers "Save Flow" with the name (or cancels it) and then, when a message
// box follows, answers that with `boxAction`; returns the box's text. A name
// asked for again after the box is cancelled, and the text the dialog then
// held is put into `askedAgainWith`.
QString saveThroughMenu(FlowPanel* flow, const QString& name, bool cancel, ModalResponder::Action boxAction,
    QString* askedAgainWith = nullptr)
{
    // The dialogs follow one another, and each responder is made in the answer to the dialog
    // before it: the name dialog's makes box, and box's makes again. They are declared out here
    // because they must outlive the callbacks that create them.
    std::unique_ptr<ModalResponder> box;
    std::unique_ptr<ModalResponder> again;
    ModalResponder input([&](QWidget* dialog) {
        auto* inputDialog = qobject_cast<QMWidgets::InputDialog*>(dialog);
        // Some other dialog came up. Closing it lets the blocked trigger() return and the test go
        // on to fail with a message.
        if (!inputDialog) {
            dialog->close();
            return;
        }
        inputDialog->lineEdit()->setText(name);
        // An empty action means that the caller expects no message box. None is then prepared, and
        // the result is an empty string.
        if (boxAction)
            box = std::make_unique<ModalResponder>([&](QWidget* shown) {
                // Has to be ready before boxAction closes the message box, as the name dialog can
                // come back straight after it.
                again = std::make_unique<ModalResponder>(
                    [&](QWidget* reopened) {
                        auto* asked = qobject_cast<QMWidgets::InputDialog*>(reopened);
                        if (askedAgainWith)
                            *askedAgainWith = asked->lineEdit()->text();
                        QMetaObject::invokeMethod(asked, "reject");
                    },
                    3000);
                // Without the filter this responder could take a second message box, such as the
                // failure message in failedSaveSaysSo(), which has a responder of its own.
                again->setFilter(ModalResponder::ofType<QMWidgets::InputDialog>());
                boxAction(shown);
            });
        // Ends the dialog, after which the program goes on with the name. The text and the next
        // responder must therefore be in place before this call.
        QMetaObject::invokeMethod(inputDialog, cancel ? "reject" : "accept");
    });
    flow->saveFlowAction()->trigger();
    // The file is written on a worker; what the end says comes after.
    if (!QTest::qWaitFor([flow] { return !flow->isBusy(); }, 60000))
        return QStringLiteral("<save never ended>");
    // The bracketed results name the step that did not take place, so that it can be read in the
    // caller's failure message.
    if (!input.answered())
        return QStringLiteral("<no name asked>");
    if (!box)
        return QString();
    return box->answered() ? box->seenText() : QStringLiteral("<no box>");
}

} // namespace

class TestFlowDocuments : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void flowsFolderIsInTheWorkFolder();
    void savedDocumentLayout();
    void emptyFlowDocument();
    void roundTripKeepsEveryNode();
    void readerTolerates_data();
    void readerTolerates();
    void unreadableDocumentKeepsFlow_data();
    void unreadableDocumentKeepsFlow();
    void unreadableFavouriteKeepsFlow();
    void favouriteBeyondAnyFlowKeepsFlow_data();
    void favouriteBeyondAnyFlowKeepsFlow();
    void menuListsTheFolderAsItIsWhenOpened();
    void documentGuard_data();
    void documentGuard();
    void allowedFlowNames_data();
    void allowedFlowNames();
    void saveNames_data();
    void saveNames();
    void existingNameAsksToOverwrite_data();
    void existingNameAsksToOverwrite();
    void failedSaveSaysSo_data();
    void failedSaveSaysSo();
    void loadAndSaveLeaveTheWindowFree_data();
    void loadAndSaveLeaveTheWindowFree();
    void saveKeepsSpecialFiles();
    void favouritesMenuAndDeleteList();
    void deleteFavourite_data();
    void deleteFavourite();
    void sampleFlowMatchesItsTable();
    void fileTextDecoding_data();
    void fileTextDecoding();
    void goToFlowsLocationShowsTheFolder();
};

void TestFlowDocuments::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Glintwave"));
    // QSignalSpy keeps the arguments of a signal as variants, which needs their types to be
    // registered.
    qRegisterMetaType<BaseNode*>();
    qRegisterMetaType<FlowMap>();
    // From here on the two fixture kinds can be named in a flow like any built-in operation. They
    // are registered once for the whole program, not per test.
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<FixtureNode>()));
    QVERIFY(NodeRegistry::add(NodeRegistry::kindOf<Fixture::PlainNode>()));
}

// Qt Test calls this before each row of a data-driven test as well, so no row sees files left by
// the one before. saveNames() relies on it when it compares the whole listing of the folder.
void TestFlowDocuments::init()
{
    clearFlowsFolder();
}

void TestFlowDocuments::flowsFolderIsInTheWorkFolder()
{
    QCOMPARE(flowsLocation(), flowsFolder());
    // Takes away the parent folder too. The next call of flowsLocation() has to make the whole
    // path again for the isDir() check to hold.
    QDir(GwTest::sandboxHome() + QStringLiteral("/Glintwave")).removeRecursively();
    QCOMPARE(flowsLocation(), flowsFolder());
    QVERIFY(QFileInfo(flowsFolder()).isDir());
}

void TestFlowDocuments::savedDocumentLayout()
{
    Panels panels;
    addNode(panels.flow, QStringLiteral("Fixture"),
        { { QStringLiteral("Amount"), QStringLiteral("7") },
            { QStringLiteral("Label"), QStringLiteral("a<b&c") } });
    addNode(panels.flow, QStringLiteral("Plain"), { { QStringLiteral("Active"), QStringLiteral("no") } });

    QVERIFY(panels.flow->saveFlow(QStringLiteral("A.flow")));
    // Compared byte by byte, so the one-space indentation, the escapes for < and &, the order of
    // the parameters and the final newline are all fixed. Flag and Tint were not given above and
    // appear all the same, with their defaults.
    const QByteArray expected = "<OperationsFlow>\n"
                                " <Operation name=\"Fixture\" index=\"0\">\n"
                                "  <Parameters>\n"
                                "   <Active>yes</Active>\n"
                                "   <Amount>7</Amount>\n"
                                "   <Flag>yes</Flag>\n"
                                "   <Tint>#00ff00</Tint>\n"
                                "   <Label>a&lt;b&amp;c</Label>\n"
                                "  </Parameters>\n"
                                " </Operation>\n"
                                " <Operation name=\"Plain\" index=\"1\">\n"
                                "  <Parameters>\n"
                                "   <Active>no</Active>\n"
                                "  </Parameters>\n"
                                " </Operation>\n"
                                "</OperationsFlow>\n";
    QCOMPARE(fileBytes(flowsFolder() + QStringLiteral("A.flow")), expected);

    // An empty value keeps its element open and closed on one line.
    addNode(panels.flow, QStringLiteral("Fixture"), { { QStringLiteral("Label"), QString() } });
    QVERIFY(flowDocumentText(panels.flow->flowMap()).contains(QStringLiteral("\n   <Label></Label>\n")));
}

// An empty flow is still a document that can be read: the "no operations" row of
// readerTolerates_data() loads the same element.
void TestFlowDocuments::emptyFlowDocument()
{
    QCOMPARE(flowDocumentText(FlowMap()), QStringLiteral("<OperationsFlow/>\n"));
}

void TestFlowDocuments::roundTripKeepsEveryNode()
{
    Panels panels;
    addNode(panels.flow, QStringLiteral("Resize"),
        { { QStringLiteral("Mode"), QStringLiteral("2") }, { QStringLiteral("Width"), QStringLiteral("800") },
            { QStringLiteral("Height"), QStringLiteral("600") } });
    addNode(panels.flow, QStringLiteral("Grayscale"), { { QStringLiteral("Active"), QStringLiteral("no") } });
    // The text holds an ampersand and quotation marks, which have to be escaped in the file and
    // come back as they were.
    addNode(panels.flow, QStringLiteral("Watermark"),
        { { QStringLiteral("Text"), QStringLiteral("Trip & \"more\"") },
            { QStringLiteral("Position"), QStringLiteral("TopLeft") },
            { QStringLiteral("PercentMode"), QStringLiteral("1") },
            { QStringLiteral("Size"), QStringLiteral("20") },
            { QStringLiteral("Transparency"), QStringLiteral("0") },
            { QStringLiteral("Background"), QStringLiteral("#0000ff") } });
    addNode(panels.flow, QStringLiteral("Crop"),
        { { QStringLiteral("PercentageMode"), QStringLiteral("no") },
            { QStringLiteral("Left"), QStringLiteral("12") } });
    addNode(
        panels.flow, QStringLiteral("Vignetting"), { { QStringLiteral("Radius"), QStringLiteral("40") } });
    addNode(panels.flow, QStringLiteral("Frame"), { { QStringLiteral("Active"), QStringLiteral("no") } });
    addNode(panels.flow, QStringLiteral("Fixture"), { { QStringLiteral("Amount"), QStringLiteral("-3") } });
    QVERIFY(panels.flow->saveFlow(QStringLiteral("e2e.flow")));

    // The written structure: one Operation per position, name then index,
    // the parameters with Active first.
    const QString text = QString::fromUtf8(fileBytes(flowsFolder() + QStringLiteral("e2e.flow")));
    QDomDocument document;
    QVERIFY(document.setContent(text));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("OperationsFlow"));
    const QDomNodeList operations = document.documentElement().childNodes();
    // Counting all child nodes works because QDom drops text made of white space alone, so the
    // line breaks and indentation between the operations do not count.
    QCOMPARE(operations.count(), panels.flow->flowMap().size());
    for (int i = 0; i < operations.count(); ++i) {
        const QDomElement operation = operations.at(i).toElement();
        QCOMPARE(operation.tagName(), QStringLiteral("Operation"));
        QCOMPARE(operation.attribute(QStringLiteral("index")), QString::number(i));
        QCOMPARE(operation.attribute(QStringLiteral("name")), panels.flow->nodeNames().at(i));
        QCOMPARE(operation.firstChildElement().tagName(), QStringLiteral("Parameters"));
        QCOMPARE(operation.firstChildElement().firstChildElement().tagName(), QStringLiteral("Active"));
        // The DOM does not promise the order of attributes, so that name comes before index can be
        // seen in the raw text alone.
        QVERIFY(text.contains(QStringLiteral("<Operation name=\"%1\" index=\"%2\">")
                                  .arg(panels.flow->nodeNames().at(i))
                                  .arg(i)));
    }

    Panels reloaded;
    // Counts one change for the whole load and not one per node, so listeners are told when the
    // new flow is complete.
    QSignalSpy changed(reloaded.flow, &FlowPanel::flowChanged);
    QVERIFY(reloaded.flow->loadFlow(text));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(reloaded.flow->nodeNames(), panels.flow->nodeNames());
    for (int i = 0; i < panels.flow->flowMap().size(); ++i)
        QCOMPARE(
            reloaded.flow->flowMap().value(i)->toXmlString(), panels.flow->flowMap().value(i)->toXmlString());
    // The maps hold node pointers, so this asks for the very same nodes in both panels, not for
    // equal ones.
    QCOMPARE(reloaded.options->nodes(), reloaded.flow->flowMap());
}

void TestFlowDocuments::readerTolerates_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QList<int>>("amounts");

    auto flow = [](const QString& body) {
        return QStringLiteral("<OperationsFlow>") + body + QStringLiteral("</OperationsFlow>");
    };
    // The amounts repeat the indices, so the expected list can be read as the order of places:
    // index 1 comes first although it is written last.
    QTest::newRow("indices out of order")
        << flow(fixtureOperation("3", 3) + fixtureOperation("1", 1)) << QList<int> { 1, 3 };
    // Indices 0, 2 and 5 end up at places 0, 1 and 2; readerTolerates() checks the last key for
    // this.
    QTest::newRow("gaps close up") << flow(fixtureOperation("5", 5) + fixtureOperation("0", 0)
        + fixtureOperation("2", 2)) << QList<int> { 0, 2, 5 };
    QTest::newRow("duplicate index keeps the later")
        << flow(fixtureOperation("0", 1) + fixtureOperation("0", 2)) << QList<int> { 2 };
    // 99 is the highest index taken, and 100 in the next row is dropped. Alone in its flow, the
    // operation at 99 moves up to place 0.
    QTest::newRow("index 99 is the last place") << flow(fixtureOperation("99", 99)) << QList<int> { 99 };
    QTest::newRow("index 100 alone loads nothing") << flow(fixtureOperation("100", 100)) << QList<int>();
    QTest::newRow("negative index dropped")
        << flow(fixtureOperation("-1", 1) + fixtureOperation("0", 0)) << QList<int> { 0 };
    // None of the four broken or absent indices may be read as 0, or an operation would stand
    // before the one at 7.
    QTest::newRow("index not a whole number") << flow(fixtureOperation("", 1) + fixtureOperation("1.5", 2)
        + fixtureOperation("x", 3)
        + QStringLiteral(
            "<Operation name=\"Fixture\"><Parameters><Amount>4</Amount></Parameters></Operation>")
        + fixtureOperation("7", 7)) << QList<int> { 7 };
    // The first name is not known, the second operation has none, and "fixture" differs from the
    // registered "Fixture" in its first letter: names are case-sensitive.
    QTest::newRow("unknown names skipped, the rest load") << flow(
        QStringLiteral("<Operation name=\"Sharpen\" index=\"0\"><Parameters/></Operation>")
        + QStringLiteral("<Operation index=\"1\"><Parameters/></Operation>")
        + QStringLiteral("<Operation name=\"fixture\" index=\"2\"><Parameters/></Operation>")
        + fixtureOperation("3", 3)) << QList<int> { 3 };
    // The root may have a name of its own and hold text and comments, but an element has to be
    // called "Operation" with a capital to count. The last operation loads with the 4 it holds,
    // although its child is called Params and not Parameters.
    QTest::newRow("foreign elements, text and comments ignored")
        << QStringLiteral("<Anything>text<Note index=\"0\"/><!-- c -->")
            + QStringLiteral("<operation name=\"Fixture\" "
                             "index=\"0\"><Parameters><Amount>9</Amount></Parameters></operation>")
            + fixtureOperation("1", 1)
            + QStringLiteral("<Operation name=\"Fixture\" "
                             "index=\"2\"><Params><Amount>4</Amount><Size>3</Size></Params></Operation>")
            + QStringLiteral("</Anything>")
        << QList<int> { 1, 4 };
    QTest::newRow("no operations") << QStringLiteral("<OperationsFlow/>") << QList<int>();
}

void TestFlowDocuments::readerTolerates()
{
    QFETCH(QString, document);
    QFETCH(QList<int>, amounts);

    Panels panels;
    // The flow starts with two nodes so that loading has something to replace. Both must be
    // reported as removed in each row, even where the document brings no operation.
    addNode(panels.flow, QStringLiteral("Plain"));
    addNode(panels.flow, QStringLiteral("Plain"));
    QSignalSpy changed(panels.flow, &FlowPanel::flowChanged);
    QSignalSpy removed(panels.flow, &FlowPanel::nodeRemoved);

    QVERIFY(panels.flow->loadFlow(document));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(fixtureAmounts(panels.flow), amounts);
    QCOMPARE(panels.flow->flowMap().keys().size(), amounts.size());
    // For three nodes the last key must be 2, which shows that gaps in the file's indices were
    // closed. An empty map has no last key to ask for.
    if (!amounts.isEmpty())
        QCOMPARE(panels.flow->flowMap().lastKey(), amounts.size() - 1);
}

void TestFlowDocuments::unreadableDocumentKeepsFlow_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("no xml") << QStringLiteral("Watermark, Resize");
    QTest::newRow("cut short") << QStringLiteral("<OperationsFlow><Operation name=\"Fixture\" index=\"0\">");
    QTest::newRow("empty text") << QString();
    // Refused before a DOM is built: the DOM parser recurses once per level
    // and would overflow the stack, and an entity referenced a few thousand
    // times expands to hundreds of megabytes.
    QTest::newRow("nested 30000 deep") << nestedFlow(30000);
    // A single reference to 1000 characters is little text. The document is refused for the
    // declaration itself, as the rows of documentGuard_data() show.
    QTest::newRow("entity declared") << flowWithDtd(
        QStringLiteral("<!ENTITY big \"%1\">").arg(QString(1000, QLatin1Char('x'))), QStringLiteral("&big;"));
}

void TestFlowDocuments::unreadableDocumentKeepsFlow()
{
    QFETCH(QString, document);

    Panels panels;
    addNode(panels.flow, QStringLiteral("Fixture"), { { QStringLiteral("Amount"), QStringLiteral("11") } });
    addNode(panels.flow, QStringLiteral("Grayscale"));
    const FlowMap before = panels.flow->flowMap();
    QSignalSpy changed(panels.flow, &FlowPanel::flowChanged);
    QSignalSpy removed(panels.flow, &FlowPanel::nodeRemoved);

    // Made before the load, which shows its warning in a modal box and does not come back until
    // that box is closed.
    ModalResponder box(ModalResponder::clickButton(QMessageBox::Ok));
    QVERIFY(!panels.flow->loadFlow(document));
    QVERIFY(box.answered());
    QCOMPARE(box.seenTitle(), QStringLiteral("Warning"));
    QVERIFY2(box.seenText().contains(QStringLiteral("Can not read the flow")), qPrintable(box.seenText()));
    // Compares node pointers: the flow must still hold the same nodes, not others rebuilt to look
    // alike.
    QCOMPARE(panels.flow->flowMap(), before);
    QCOMPARE(
        panels.flow->nodeNames(), (QStringList { QStringLiteral("Fixture"), QStringLiteral("Grayscale") }));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 0);
}

void TestFlowDocuments::unreadableFavouriteKeepsFlow()
{
    writeFile(flowsFolder() + QStringLiteral("broken.flow"), QByteArray("\x89PNG not a flow"));
    // The file has to be there while the panel is built, or the menu would have no entry for it.
    // Removing it afterwards leaves an entry without a file.
    writeFile(flowsFolder() + QStringLiteral("gone.flow"), QByteArray("<OperationsFlow/>"));
    Panels panels;
    addNode(panels.flow, QStringLiteral("Grayscale"));
    const FlowMap before = panels.flow->flowMap();
    QVERIFY(QFile::remove(flowsFolder() + QStringLiteral("gone.flow")));

    // Both a file that is no flow and a file that is gone must end in the same message and leave
    // the nodes alone.
    for (const QString& name : { QStringLiteral("broken.flow"), QStringLiteral("gone.flow") }) {
        QAction* entry = favouriteAction(panels.flow->flowsMenu(), name);
        QVERIFY(entry);
        ModalResponder box(ModalResponder::clickButton(QMessageBox::Ok));
        entry->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!panels.flow->isBusy(), 60000);
        QVERIFY2(box.answered(), qPrintable(name));
        QVERIFY(box.seenText().contains(QStringLiteral("Can not read the flow")));
        QCOMPARE(panels.flow->flowMap(), before);
    }
}

void TestFlowDocuments::favouriteBeyondAnyFlowKeepsFlow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("symlink to an endless device") << QStringLiteral("device");
    QTest::newRow("regular file larger than any flow") << QStringLiteral("large");
}

void TestFlowDocuments::favouriteBeyondAnyFlowKeepsFlow()
{
    QFETCH(QString, kind);

    const QString path = flowsFolder() + QStringLiteral("outside.flow");
    if (kind == QLatin1String("device")) {
        // The device gives bytes without end, so a read that goes on to the end of the file would
        // never come back.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        // Sparse: it takes no room on the disk, only its stated size.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that has to be refused.
        QVERIFY(file.resize(maximumFlowFileBytes + 1));
    }
    Panels panels;
    addNode(panels.flow, QStringLiteral("Grayscale"));
    const FlowMap before = panels.flow->flowMap();

    QAction* entry = favouriteAction(panels.flow->flowsMenu(), QStringLiteral("outside.flow"));
    QVERIFY(entry);
    ModalResponder box(ModalResponder::clickButton(QMessageBox::Ok));
    entry->trigger();
    // A load that tried to read everything would keep the panel busy and fail here.
    QTRY_VERIFY_WITH_TIMEOUT(!panels.flow->isBusy(), 60000);
    QVERIFY(box.answered());
    QVERIFY2(box.seenText().contains(QStringLiteral("Can not read the flow")), qPrintable(box.seenText()));
    QCOMPARE(panels.flow->flowMap(), before);
}

void TestFlowDocuments::menuListsTheFolderAsItIsWhenOpened()
{
    writeFile(flowsFolder() + QStringLiteral("old.flow"), QByteArray("<OperationsFlow/>"));
    Panels panels;
    QMenu* menu = panels.flow->flowsMenu();
    QCOMPARE(favouriteEntries(menu), QStringList { QStringLiteral("old.flow") });

    // Received from someone and put into the folder by hand while the
    // program runs; another one taken away.
    writeFile(flowsFolder() + QStringLiteral("received.flow"),
        (QStringLiteral("<OperationsFlow>") + fixtureOperation("0", 7) + QStringLiteral("</OperationsFlow>"))
            .toUtf8());
    QVERIFY(QFile::remove(flowsFolder() + QStringLiteral("old.flow")));
    // popup() returns at once, where exec() would block. Opening the menu is what has to bring its
    // entries up to date; until now it still showed the folder as it was when the panel was made.
    menu->popup(QPoint(0, 0));
    QCOMPARE(favouriteEntries(menu), QStringList { QStringLiteral("received.flow") });
    // The list in the delete dialog has to follow the same refresh, although that dialog was never
    // opened.
    QCOMPARE(
        deleteListRows(panels.flow->flowsDeleteDialog()), QStringList { QStringLiteral("received.flow") });
    // Looked up after the menu was opened, since the entry did not exist before that.
    QAction* entry = favouriteAction(menu, QStringLiteral("received.flow"));
    QVERIFY(entry);
    menu->hide();
    entry->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!panels.flow->isBusy(), 60000);
    QCOMPARE(fixtureAmounts(panels.flow), QList<int> { 7 });
}

void TestFlowDocuments::documentGuard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    const int limit = maximumFlowDocumentDepth;
    QTest::newRow("a flow") << nestedFlow(4) << true;
    // This row and the next pin the bound from both sides: the limit itself passes and one level
    // more does not.
    QTest::newRow("nested as deep as allowed") << nestedFlow(limit) << true;
    QTest::newRow("one level deeper") << nestedFlow(limit + 1) << false;
    QTest::newRow("nested 30000 deep") << nestedFlow(30000) << false;
    // 100000 opening tags and no end. The answer has to come without going down a level in the
    // stack for each of them.
    QTest::newRow("deep but never closed") << QStringLiteral("<a>").repeated(100000) << false;
    QTest::newRow("doctype without declarations") << flowWithDtd(QString(), QString()) << true;
    // The predefined &amp; and the character reference &#65; work without any declaration, so they
    // stay allowed in a document whose DTD has other declarations.
    QTest::newRow("element declaration only")
        << flowWithDtd(QStringLiteral("<!ELEMENT Note (#PCDATA)>"), QStringLiteral("&amp;&#65;")) << true;
    QTest::newRow("entity declared, never used")
        << flowWithDtd(QStringLiteral("<!ENTITY e \"x\">"), QString()) << false;
    // 3000 references to 100000 characters would expand to 300 million, out of a text of little
    // more than 100000.
    QTest::newRow("entity referenced thousands of times") << flowWithDtd(
        QStringLiteral("<!ENTITY e \"%1\">").arg(QString(100000, QLatin1Char('x'))),
        QStringLiteral("&e;").repeated(3000)) << false;
    QTest::newRow("parameter entity")
        << flowWithDtd(QStringLiteral("<!ENTITY % p \"x\">"), QString()) << false;
    QTest::newRow("external entity") << flowWithDtd(
        QStringLiteral("<!ENTITY e SYSTEM \"file:///etc/passwd\">"), QStringLiteral("&e;"))
                                     << false;
    // The DTD declares nothing, so the reference has no meaning and the text is not well-formed.
    QTest::newRow("undeclared entity") << flowWithDtd(QString(), QStringLiteral("&e;")) << false;
    // Here and in the next row the words of a declaration appear where they declare nothing, in a
    // comment and in an attribute's default. A plain search of the text for them would refuse both
    // documents.
    QTest::newRow("comment mentions an entity declaration")
        << flowWithDtd(QStringLiteral("<!-- written without <!ENTITY declarations -->"), QString()) << true;
    QTest::newRow("attribute default mentions an entity declaration")
        << flowWithDtd(QStringLiteral("<!ATTLIST Note kind CDATA \"&lt;!ENTITY\">"), QString()) << true;
    // Attributes the reader has no use for are accepted in small numbers; the next row shows that
    // their number is bounded.
    QTest::newRow("a handful of attributes") << QString(
        nestedFlow(4).replace(QStringLiteral("index=\"0\""), QStringLiteral("index=\"0\" by=\"a\" at=\"b\"")))
                                             << true;
    QTest::newRow("an operation of 200,000 attributes") << QString(nestedFlow(4).replace(
        QStringLiteral("index=\"0\""), QStringLiteral("index=\"0\"") + GwTest::xmlAttributes(200000)))
                                                        << false;
    QTest::newRow("no xml") << QStringLiteral("Watermark, Resize") << false;
}

void TestFlowDocuments::documentGuard()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    QDomDocument document;
    QCOMPARE(parseFlowDocument(text, document), accepted);
    // Each accepted row carries an Amount of 5 at some depth. Finding it shows that the call
    // filled in the document and did not merely approve the text.
    if (accepted) {
        QCOMPARE(document.documentElement().tagName(), QStringLiteral("OperationsFlow"));
        QCOMPARE(document.elementsByTagName(QStringLiteral("Amount")).at(0).toElement().text(),
            QStringLiteral("5"));
    }
}

void TestFlowDocuments::allowedFlowNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("plain") << "Trip" << true;
    // A dot is refused at the start of a name and nowhere else.
    QTest::newRow("inner dot") << "trip.2024" << true;
    QTest::newRow("empty") << "" << false;
    // Put together from pieces, because a QString made from a plain string literal ends at the
    // first NUL.
    QTest::newRow("NUL character") << QStringLiteral("a") + QChar(QChar::Null) + QStringLiteral("b") << false;
    QTest::newRow("NUL at the end") << QStringLiteral("trip") + QChar(QChar::Null) << false;
    QTest::newRow("just the suffix") << ".flow" << false;
    QTest::newRow("leading dot") << ".trip" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("slash") << "a/b" << false;
}

void TestFlowDocuments::allowedFlowNames()
{
    QFETCH(QString, name);
    QFETCH(bool, allowed);
    QCOMPARE(isAllowedFlowName(name), allowed);
}

void TestFlowDocuments::saveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("message");
    // An empty savedAs means that nothing may be written, and an empty message that no message box
    // is expected.
    QTest::addColumn<QString>("savedAs");

    const QString noName = QStringLiteral("Can not create the flow without name");
    // Says why, and asks again with the name as typed.
    const QString refused
        = QStringLiteral("A flow's name can not contain \"/\", \"\\\" or the NUL character, "
                         "nor start with \".\".");
    QTest::newRow("plain name") << "B" << false << QString() << "B.flow";
    QTest::newRow("suffix kept") << "C.flow" << false << QString() << "C.flow";
    // The suffix is recognised in lower case alone, so this name gets a second one.
    QTest::newRow("upper-case suffix is no suffix") << "X.FLOW" << false << QString() << "X.FLOW.flow";
    QTest::newRow("name with spaces") << "my trip" << false << QString() << "my trip.flow";
    QTest::newRow("cancelled") << "D" << true << QString() << QString();
    QTest::newRow("empty") << "" << false << noName << QString();
    QTest::newRow("slash") << "a/b" << false << refused << QString();
    QTest::newRow("backslash") << "a\\b" << false << refused << QString();
    QTest::newRow("parent folder") << "../evil" << false << refused << QString();
    QTest::newRow("absolute path") << "/tmp/evil" << false << refused << QString();
    QTest::newRow("dot") << "." << false << refused << QString();
    QTest::newRow("dot dot") << ".." << false << refused << QString();
    // A hidden file the flows menu would never list.
    QTest::newRow("just the suffix") << ".flow" << false << refused << QString();
    QTest::newRow("NUL character") << QStringLiteral("a") + QChar(QChar::Null) + QStringLiteral("b") << false
                                   << refused << QString();
}

void TestFlowDocuments::saveNames()
{
    QFETCH(QString, name);
    QFETCH(bool, cancel);
    QFETCH(QString, message);
    QFETCH(QString, savedAs);

    Panels panels;
    addNode(panels.flow, QStringLiteral("Fixture"));
    // An empty action tells saveThroughMenu() that no message box will need an answer.
    const ModalResponder::Action ok
        = message.isEmpty() ? ModalResponder::Action() : ModalResponder::clickButton(QMessageBox::Ok);
    QString askedAgainWith;
    const QString seen = saveThroughMenu(panels.flow, name, cancel, ok, &askedAgainWith);
    // An empty message is contained in any text, so the rows that expect none are judged by the
    // folder's contents below.
    QVERIFY2(seen.contains(message), qPrintable(seen));
    if (message.contains(QLatin1String("can not contain"))) {
        QVERIFY2(seen.contains(QStringLiteral("Can not create the flow with the name \"%1\"").arg(name)),
            qPrintable(seen));
        // The name dialog has come back holding what was typed, so the user can correct it without
        // starting over.
        QCOMPARE(askedAgainWith, name);
    } else {
        QCOMPARE(askedAgainWith, QString());
    }

    // Folders are listed as well as files, so a folder made for the first part of "a/b" would be
    // noticed too.
    const QStringList files = QDir(flowsFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(files, savedAs.isEmpty() ? QStringList() : QStringList { savedAs });
    // The rows "../evil" and "/tmp/evil" would have put their files in these two places if the
    // typed name had been used as a path.
    QVERIFY(!QFile::exists(GwTest::sandboxHome() + QStringLiteral("/Glintwave/evil.flow")));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.flow")));
    if (!savedAs.isEmpty()) {
        // The menu is not opened again here, so the save itself must have brought both the menu
        // and the delete list up to date.
        QVERIFY(favouriteEntries(panels.flow->flowsMenu()).contains(savedAs));
        QVERIFY(deleteListRows(panels.flow->flowsDeleteDialog()).contains(savedAs));
    }
}

void TestFlowDocuments::existingNameAsksToOverwrite_data()
{
    QTest::addColumn<int>("answer"); // 0: Escape
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes replaces") << int(QMessageBox::Yes) << true;
    QTest::newRow("no keeps the old file") << int(QMessageBox::No) << false;
    QTest::newRow("escape keeps the old file") << 0 << false;
}

void TestFlowDocuments::existingNameAsksToOverwrite()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    const QString path = flowsFolder() + QStringLiteral("A.flow");
    // The content need not be a flow; it just has to differ from what a save would write.
    writeFile(path, QByteArray("old"));
    Panels panels;
    addNode(panels.flow, QStringLiteral("Grayscale"));

    // 0 is free to stand for Escape because the values of Yes and No are not 0.
    const ModalResponder::Action action = answer
        ? ModalResponder::clickButton(QMessageBox::StandardButton(answer))
        : ModalResponder::pressEscape();
    const QString seen = saveThroughMenu(panels.flow, QStringLiteral("A"), false, action);
    // "A" was typed and the question names "A.flow", so the suffix is added before the program
    // looks for an existing file.
    QVERIFY2(seen.contains(QStringLiteral("The flow the with name \"A.flow\" already exists.\nOverwrite?")),
        qPrintable(seen));
    QCOMPARE(
        fileBytes(path), replaced ? flowDocumentText(panels.flow->flowMap()).toUtf8() : QByteArray("old"));
}

void TestFlowDocuments::failedSaveSaysSo_data()
{
    QTest::addColumn<QString>("inTheWay"); // "folder", "fifo" or "link to fifo"
    // The type is that of the path itself and the target type that of what it leads to. They
    // differ in the symlink row alone, where the path is a link and the target a FIFO.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("targetType");
    QTest::newRow("folder") << "folder" << int(S_IFDIR) << int(S_IFDIR);
    QTest::newRow("FIFO") << "fifo" << int(S_IFIFO) << int(S_IFIFO);
    QTest::newRow("symlink to a FIFO") << "link to fifo" << int(S_IFLNK) << int(S_IFIFO);
}

void TestFlowDocuments::loadAndSaveLeaveTheWindowFree_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("load a flow") << "load" << true;
    QTest::newRow("load a file that is no flow") << "load" << false;
    QTest::newRow("save") << "save" << true;
    QTest::newRow("save onto a folder") << "save" << false;
}

// A flow is read and written away from the window's thread: the panel shows
// it works and takes no change meanwhile, and the outcome comes after.
void TestFlowDocuments::loadAndSaveLeaveTheWindowFree()
{
    QFETCH(QString, action);
    QFETCH(bool, succeeds);
    writeFile(flowsFolder() + QStringLiteral("in.flow"),
        succeeds ? (QStringLiteral("<OperationsFlow>") + fixtureOperation("0", 9)
            + QStringLiteral("</OperationsFlow>"))
                       .toUtf8()
                 : QByteArray("\x89PNG not a flow"));
    // A folder under the target's name is what makes the save fail. In the failing load row it is
    // made too and plays no part.
    if (!succeeds)
        QVERIFY(QDir().mkpath(flowsFolder() + QStringLiteral("out.flow")));
    Panels panels;
    addNode(panels.flow, QStringLiteral("Fixture"), { { QStringLiteral("Amount"), QStringLiteral("3") } });

    std::unique_ptr<ModalResponder> box;
    // -1 means that the callback has not been called, which matches neither a success (1) nor a
    // failure (0) in the last comparison.
    int saved = -1;
    if (action == QLatin1String("load")) {
        // A load that fails tells the user in a message box, which needs an answer. The save below
        // reports through its callback.
        if (!succeeds)
            box = std::make_unique<ModalResponder>(ModalResponder::clickButton(QMessageBox::Ok));
        favouriteAction(panels.flow->flowsMenu(), QStringLiteral("in.flow"))->trigger();
    } else {
        panels.flow->saveFlowInBackground(QStringLiteral("out.flow"), [&saved](bool ok) { saved = ok; });
    }
    // The action has just returned and no events have been handled since, so the panel must have
    // become busy within the call itself.
    QVERIFY(panels.flow->isBusy());
    QVERIFY(!panels.flow->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The old flow stays whole while the file is being read; the amount changes from 3 to 9 once
    // the load has ended.
    QCOMPARE(fixtureAmounts(panels.flow), QList<int> { 3 });

    QTRY_VERIFY_WITH_TIMEOUT(!panels.flow->isBusy(), 60000);
    QVERIFY(panels.flow->isEnabled());
    // Override cursors form a stack, so none being left means that each one set has been taken
    // back.
    QVERIFY(!QApplication::overrideCursor());
    if (action == QLatin1String("load")) {
        QCOMPARE(fixtureAmounts(panels.flow), QList<int> { succeeds ? 9 : 3 });
        QCOMPARE(box != nullptr && box->answered(), !succeeds);
    } else {
        QCOMPARE(saved, int(succeeds));
        QCOMPARE(QFileInfo(flowsFolder() + QStringLiteral("out.flow")).isFile(), succeeds);
    }
}

void TestFlowDocuments::failedSaveSaysSo()
{
    QFETCH(QString, inTheWay);
    QFETCH(int, type);
    QFETCH(int, targetType);

    // Something other than a file in the way: it stays, and nothing is written.
    const QString path = flowsFolder() + QStringLiteral("X.flow");
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // In the symlink row the FIFO lies in the temporary folder and the link in the flows folder
    // points to it; in the FIFO row it stands in the way itself.
    const QString fifo
        = inTheWay == QLatin1String("fifo") ? path : elsewhere.filePath(QStringLiteral("fifo"));
    if (inTheWay == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (inTheWay == QLatin1String("link to fifo"))
        QVERIFY(QFile::link(fifo, path));
    Panels panels;
    addNode(panels.flow, QStringLiteral("Grayscale"));
    // Opening a FIFO for writing normally blocks until somebody reads from it, so the save has to
    // notice what is in the way and return false.
    QVERIFY(!panels.flow->saveFlow(QStringLiteral("X.flow")));

    std::unique_ptr<ModalResponder> failure;
    // Two boxes come one after the other: Yes to the overwrite question leads to the failure
    // message. The responder for the second is made before Yes is clicked, since the click may
    // bring that message up at once.
    const QString overwrite = saveThroughMenu(panels.flow, QStringLiteral("X"), false, [&](QWidget* box) {
        failure = std::make_unique<ModalResponder>(ModalResponder::clickButton(QMessageBox::Ok));
        ModalResponder::clickButton(QMessageBox::Yes)(box);
    });
    QVERIFY(overwrite.contains(QStringLiteral("Overwrite?")));
    QVERIFY(failure && failure->answered());
    QVERIFY2(failure->seenText().contains(QStringLiteral("Can not save the flow \"X.flow\"")),
        qPrintable(failure->seenText()));
    // Asked once about the path itself and once about what it leads to. In the symlink row the
    // link must still be a link and its target still a FIFO, with no regular file in place of
    // either.
    QCOMPARE(int(GwTest::fileType(path, false)), type);
    QCOMPARE(int(GwTest::fileType(path, true)), targetType);
}

void TestFlowDocuments::saveKeepsSpecialFiles()
{
    Panels panels;
    addNode(panels.flow, QStringLiteral("Grayscale"));
    // The writer takes a name in the flows folder; the shared cases live in
    // a folder of their own, reached from there.
    const QDir flows(flowsLocation());
    GwTest::verifyWriterKeepsSpecialFiles(
        [&](const QString& path) { return panels.flow->saveFlow(flows.relativeFilePath(path)); });
}

void TestFlowDocuments::favouritesMenuAndDeleteList()
{
    // "notes.txt" and "flow" lack the suffix, and "folder.flow" below has it but is a folder. None
    // of the three may appear in the menu or in the delete list.
    for (const char* name : { "b.flow", "A.flow", "c.flow", "notes.txt", "flow" })
        writeFile(flowsFolder() + QLatin1String(name), QByteArray("<OperationsFlow/>"));
    QVERIFY(QDir().mkpath(flowsFolder() + QStringLiteral("folder.flow")));

    Panels panels;
    QStringList fixed;
    // These are the five actions that favouriteEntries() skips. Other tests fetch an action by its
    // position, 2 for deleting and 3 for showing the folder, so the order checked here matters to
    // them.
    for (QAction* action : panels.flow->flowsMenu()->actions().mid(0, 5))
        fixed << (action->isSeparator() ? QStringLiteral("--") : action->text());
    QCOMPARE(fixed,
        (QStringList { QStringLiteral("&Clear"), QStringLiteral("&Save..."), QStringLiteral("&Delete..."),
            QStringLiteral("&Go To Flows Location"), QStringLiteral("--") }));
    QCOMPARE(favouriteEntries(panels.flow->flowsMenu()),
        (QStringList { QStringLiteral("A.flow"), QStringLiteral("b.flow"), QStringLiteral("c.flow") }));
    // The delete dialog lists the same files as the menu, in reverse order.
    QCOMPARE(deleteListRows(panels.flow->flowsDeleteDialog()),
        (QStringList { QStringLiteral("c.flow"), QStringLiteral("b.flow"), QStringLiteral("A.flow") }));

    // Loading a favourite takes the file named by its entry.
    writeFile(flowsFolder() + QStringLiteral("b.flow"),
        (QStringLiteral("<OperationsFlow>") + fixtureOperation("0", 42) + QStringLiteral("</OperationsFlow>"))
            .toUtf8());
    // The file was rewritten after the menu was built, so an amount of 42 shows that it is read
    // when the entry is triggered and not before.
    favouriteAction(panels.flow->flowsMenu(), QStringLiteral("b.flow"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!panels.flow->isBusy(), 60000);
    QCOMPARE(fixtureAmounts(panels.flow), QList<int> { 42 });
}

void TestFlowDocuments::deleteFavourite_data()
{
    QTest::addColumn<bool>("confirmDialog");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("delete, yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("delete, no") << true << int(QMessageBox::No) << false;
    // The answer is not used in this row, as the dialog is left before any question is asked.
    QTest::newRow("dialog cancelled") << false << 0 << false;
}

void TestFlowDocuments::deleteFavourite()
{
    QFETCH(bool, confirmDialog);
    QFETCH(int, answer);
    QFETCH(bool, removed);

    for (const char* name : { "a.flow", "b.flow" })
        writeFile(flowsFolder() + QLatin1String(name), QByteArray("<OperationsFlow/>"));
    Panels panels;

    std::unique_ptr<ModalResponder> question;
    // Runs while trigger() further down is blocked in the delete dialog, picks a row and either
    // leaves the dialog or sets the deletion going.
    ModalResponder picker([&](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("a.flow"), Qt::MatchExactly);
        // Chosen explicitly: the list runs backwards and starts on "b.flow", so accepting it
        // untouched would concern the other file.
        list->setCurrentItem(items.value(0));
        if (!confirmDialog) {
            ModalResponder::clickButtonWithText(QStringLiteral("&Cancel"))(dialog);
            return;
        }
        // The confirmation can open as soon as the button is clicked, so its responder has to be
        // made first.
        question = std::make_unique<ModalResponder>(
            ModalResponder::clickButton(QMessageBox::StandardButton(answer)), 3000);
        ModalResponder::clickObject(QStringLiteral("DeleteButton"))(dialog);
    });
    QAction* deleteEntry = panels.flow->flowsMenu()->actions().at(2);
    deleteEntry->trigger();

    QVERIFY(picker.answered());
    // The list starts on its first row, which is the last favourite.
    QCOMPARE(picker.seenTitle(), QStringLiteral("Delete the flow"));
    // A question must have been prepared exactly in the rows where the delete button was clicked.
    QCOMPARE(bool(question), confirmDialog);
    if (question)
        QVERIFY2(question->seenText().contains(QStringLiteral("Remove the flow:\n \"a.flow\"?")),
            qPrintable(question->seenText()));
    QCOMPARE(QFile::exists(flowsFolder() + QStringLiteral("a.flow")), !removed);
    QVERIFY(QFile::exists(flowsFolder() + QStringLiteral("b.flow")));
    // The menu is not opened again, so it must have dropped the entry when the file was deleted,
    // and kept it where the answer was No.
    QCOMPARE(favouriteEntries(panels.flow->flowsMenu()).contains(QStringLiteral("a.flow")), !removed);

    // With no favourites at all, accepting the dialog does nothing more.
    clearFlowsFolder();
    panels.flow->updateFavoritesMenu();
    // With an empty list there is no selection, which is reported as an empty name and is what the
    // dialog's accept has to cope with.
    QCOMPARE(panels.flow->flowsDeleteDialog()->selectedFlow(), QString());
    ModalResponder emptyPicker(ModalResponder::clickObject(QStringLiteral("DeleteButton")));
    // Fetched again after updateFavoritesMenu(), so the test does not depend on the menu keeping
    // its action objects.
    deleteEntry = panels.flow->flowsMenu()->actions().at(2);
    deleteEntry->trigger();
    QVERIFY(emptyPicker.answered());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFlowDocuments::sampleFlowMatchesItsTable()
{
    QFile resource(QStringLiteral(":/sample.flow"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(resource.readAll());
    QDomDocument document;
    QVERIFY(document.setContent(text));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("OperationsFlow"));

    // Place k in this list names the element whose value stands at place k of each list below, in
    // the order the file must have them. The lists need the same length, 18 entries, because they
    // are read with at().
    const QStringList keys { "Active", "Mode", "Size", "Text", "Position", "Expand", "Bold", "Italic",
        "Underlined", "XOffset", "YOffset", "Transparency", "Color", "Background", "BackgroundEnabled",
        "Font", "ImageData", "ImageName" };
    const QList<QStringList> columns {
        { "yes", "0", "39", "Watermark1", "BottomRight", "no", "no", "no", "no", "0", "0", "25", "#00ff00",
            "#c00000", "yes", ".Lucida Grande UI", "", "tarnvel.png" },
        { "yes", "0", "67", "Watermark2", "TopLeft", "no", "no", "yes", "no", "0", "0", "38", "#ff8000",
            "#0000c0", "yes", "Times New Roman", "", "tarnvel.png" },
        { "yes", "1", "60", "Watermark", "Middle", "no", "no", "no", "no", "0", "0", "25", "#ffffff",
            "#000000", "yes", ".Lucida Grande UI", "", "tarnvel.png" },
    };
    const QDomNodeList operations = document.documentElement().childNodes();
    QCOMPARE(operations.count(), 3);
    for (int i = 0; i < 3; ++i) {
        const QDomElement operation = operations.at(i).toElement();
        QVERIFY(text.contains(QStringLiteral("<Operation name=\"Watermark\" index=\"%1\">").arg(i)));
        const QDomNodeList values = operation.firstChildElement(QStringLiteral("Parameters")).childNodes();
        // The count is compared before the values, so an element too many or too few is reported
        // here and not as a wrong value further on.
        QCOMPARE(values.count(), keys.size());
        for (int k = 0; k < keys.size(); ++k) {
            QCOMPARE(values.at(k).toElement().tagName(), keys.at(k));
            QCOMPARE(values.at(k).toElement().text(), columns.at(i).at(k));
        }
    }

    Panels panels;
    // The checks so far looked at the XML alone; this one asks that the program's own reader
    // accepts all three operations as well.
    QVERIFY(panels.flow->loadFlow(text));
    QCOMPARE(panels.flow->nodeNames(),
        (QStringList {
            QStringLiteral("Watermark"), QStringLiteral("Watermark"), QStringLiteral("Watermark") }));
    // The second node holds the second text, so the order of the operations came through.
    QVERIFY(
        panels.flow->flowMap().value(1)->toXmlString().contains(QStringLiteral("<Text>Watermark2</Text>")));
}

void TestFlowDocuments::fileTextDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("<Text>Trip</Text>") << QStringLiteral("<Text>Trip</Text>");
    QTest::newRow("utf-8") << QByteArray("<Text>Caf\xc3\xa9</Text>")
                           << QStringLiteral("<Text>Caf\u00e9</Text>");
    // The byte e9 followed by "<" is not valid UTF-8, so the text has to be taken as 8-bit, where
    // e9 is the letter that the row above writes as the two bytes c3 a9.
    QTest::newRow("8-bit") << QByteArray("<Text>Caf\xe9</Text>") << QStringLiteral("<Text>Caf\u00e9</Text>");
    // The note holds one character from the 8-bit range, one beyond it and one that takes two
    // units in UTF-16, so a wrong width or byte order can not go unnoticed.
    const QString flow = nestedFlow(4).replace(
        QStringLiteral("<Amount>"), QStringLiteral("<Note>Caf\u00e9 \u65e5\U0001F600</Note><Amount>"));
    // The encoding named in the declaration describes the file's bytes. It stays in the decoded
    // text, where it no longer applies and must not upset the parser.
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n") + flow;
    const auto withMark = [](const char* codec, const QString& text) {
        const QString marked = QChar(0xfeff) + text;
        // The mark is already the first character of the text. This flag keeps the codec from
        // putting one of its own in front, which would leave a second mark in the result.
        QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
        return QTextCodec::codecForName(codec)->fromUnicode(marked.constData(), marked.size(), &state);
    };
    QTest::newRow("utf-8 with a byte-order mark") << withMark("UTF-8", flow) << flow;
    QTest::newRow("utf-16le with a byte-order mark") << withMark("UTF-16LE", flow) << flow;
    QTest::newRow("utf-16be with a byte-order mark") << withMark("UTF-16BE", flow) << flow;
    QTest::newRow("utf-16le declared, with a byte-order mark") << withMark("UTF-16LE", declared) << declared;
    QTest::newRow("utf-16be declared, with a byte-order mark") << withMark("UTF-16BE", declared) << declared;
}

void TestFlowDocuments::fileTextDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    // The expected text has no byte-order mark, so decoding has to use the mark up and not pass it
    // on.
    QCOMPARE(flowFileText(bytes), text);
    QDomDocument document;
    // Some rows have a root called "Text" and still parse: the guard asks for well-formed XML
    // within its limits, not for a particular root.
    QVERIFY(parseFlowDocument(flowFileText(bytes), document));
}

void TestFlowDocuments::goToFlowsLocationShowsTheFolder()
{
    QList<QUrl> shown;
    // Takes the place of the call that would open a file manager, and writes down what it was
    // asked to show. The function refers to the local list, so it may not stay installed beyond
    // this test.
    Os::setShowItemsCall([&](const QUrl& url) {
        shown << url;
        return true;
    });
    Panels panels;
    panels.flow->flowsMenu()->actions().at(3)->trigger();
    // Taken out before the checks, because a failing QCOMPARE returns from the test at once and
    // would leave a function behind that points to a list no longer there.
    Os::setShowItemsCall({});
    QCOMPARE(shown.size(), 1);
    // Both sides go through absolutePath(), since flowsFolder() ends in a slash and the shown
    // address need not.
    QCOMPARE(QDir(shown.first().toLocalFile()).absolutePath(), QDir(flowsFolder()).absolutePath());

    // Where neither the file manager nor a handler answers, the user is told
    // where the flows are.
    Os::setShowItemsCall([](const QUrl&) { return false; });
    // Both calls now report failure, so the message box is the one way left to tell the user; its
    // responder is made before the entry is triggered.
    Os::setOpenUrlCall([](const QUrl&) { return false; });
    GwTest::ModalResponder responder(GwTest::ModalResponder::pressEscape());
    panels.flow->flowsMenu()->actions().at(3)->trigger();
    // Both replacements are process-wide, so they are cleared before the checks here as well.
    Os::setShowItemsCall({});
    Os::setOpenUrlCall({});
    QVERIFY(responder.answered());
    QVERIFY2(
        responder.seenText().contains(QDir(flowsFolder()).absolutePath()), qPrintable(responder.seenText()));
}

GW_TEST_MAIN(TestFlowDocuments)
#include "tst_flowdocuments.moc"
