// The whole job as a user does it: the program started as main starts it,
// photos dropped on its first window, a flow loaded from a document and
// edited in the flow panel, saved and loaded again, then exported to PNG and
// to renamed JPEGs. The written files are checked against sizes and pixels
// worked out here from the flow, not from the program's own code.
#include "ModalResponder.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "batch/BatchDialog.h"
#include "dialogs/InputDialog.h"
#include "dialogs/MMessageBox.h"
#include "flow/FlowPanel.h"
#include "flow/NodesTabBar.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "frame/ProductApp.h"
#include "frame/ServiceConfig.h"
#include "nodes/BaseNode.h"
#include "widgets/ColorWidget.h"
#include "widgets/ComboSlider.h"
#include "widgets/DropWidget.h"
#include "window/AppSettingsDialog.h"
#include "window/CommonData.h"
#include "window/MainPage.h"
#include "window/NodesOptionsPanel.h"
#include "window/ProductMainPage.h"
#include "window/Representor.h"
#include "window/Startup.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

int fakeArgc = 1;
char programName[] = "Glintwave";
char* fakeArgv[] = { programName, nullptr };

// The flow of the document: fit into 120 × 120, a quarter turn clockwise,
// grey, a text watermark in the bottom-right corner, a red frame of 10 % of
// the width; an operation no kind carries and an inactive invert between.
const int fitSide = 120;
const int framePercent = 10;
const QColor frameColour(255, 0, 0);
const QColor boxColour(0, 0, 255);
const QColor textColour(255, 255, 0);
const QString watermarkFamily = QStringLiteral("DejaVu Sans");
const int watermarkPixels = 20;
// The text the document brings, and the one typed over it in the page.
const QString documentText = QStringLiteral("draft");
const QString typedText = QStringLiteral("WM");
const QColor jpegBackground(255, 0, 255);

const char flowDocument[] = R"(<OperationsFlow>
 <Operation name="Resize" index="0">
  <Parameters>
   <Active>yes</Active>
   <Mode>1</Mode>
   <Width>120</Width>
   <Height>120</Height>
   <KeepAspectRatio>yes</KeepAspectRatio>
  </Parameters>
 </Operation>
 <Operation name="Rotate" index="1">
  <Parameters>
   <Active>yes</Active>
   <Angle>90</Angle>
  </Parameters>
 </Operation>
 <Operation name="Sharpen" index="2">
  <Parameters>
   <Active>yes</Active>
   <Amount>80</Amount>
  </Parameters>
 </Operation>
 <Operation name="Grayscale" index="3">
  <Parameters>
   <Active>yes</Active>
  </Parameters>
 </Operation>
 <Operation name="Watermark" index="4">
  <Parameters>
   <Active>yes</Active>
   <Mode>0</Mode>
   <Size>20</Size>
   <Text>draft</Text>
   <Position>BottomRight</Position>
   <Expand>no</Expand>
   <Bold>no</Bold>
   <Italic>no</Italic>
   <Underlined>no</Underlined>
   <XOffset>0</XOffset>
   <YOffset>0</YOffset>
   <PercentMode>1</PercentMode>
   <Transparency>0</Transparency>
   <Color>#ffff00</Color>
   <Background>#0000ff</Background>
   <BackgroundEnabled>yes</BackgroundEnabled>
   <Font>DejaVu Sans</Font>
   <ImageData></ImageData>
   <ImageName>tarnvel.png</ImageName>
  </Parameters>
 </Operation>
 <Operation name="Frame" index="5">
  <Parameters>
   <Active>yes</Active>
   <Width>10</Width>
   <Color>#ff0000</Color>
  </Parameters>
 </Operation>
 <Operation name="Invert" index="6">
  <Parameters>
   <Active>no</Active>
  </Parameters>
 </Operation>
</OperationsFlow>
)";

// The document's nodes once loaded (the unknown one gives none), then the
// watermark added with "+" and switched off in its page.
const QStringList flowNames { QStringLiteral("Resize"), QStringLiteral("Rotate"), QStringLiteral("Grayscale"),
    QStringLiteral("Watermark"), QStringLiteral("Frame"), QStringLiteral("Invert"),
    QStringLiteral("Watermark") };
const QList<bool> flowActive { true, true, true, true, true, false, false };

// Where the flow puts things in an output whose photo stood upright at
// `upright`: the photo's rectangle inside the frame, and the watermark box.
struct Layout {
    QSize size;
    int border = 0;
    QRect interior;
    QRect box;
};

Layout layoutFor(const QSize& upright)
{
    Layout layout;
    const QSize turned = upright.scaled(fitSide, fitSide, Qt::KeepAspectRatio).transposed();
    layout.border = int(turned.width() * framePercent / 100.0);
    layout.size = turned + QSize(2 * layout.border, 2 * layout.border);
    layout.interior = QRect(QPoint(layout.border, layout.border), turned);

    QFont font(watermarkFamily);
    font.setWeight(QFont::Normal);
    font.setPixelSize(watermarkPixels);
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(typedText);
    const int h = metrics.height();
    // Anchored bottom right, grown by two pixels on every side, then
    // cut by the photo's edge before the frame goes round it.
    layout.box = QRect(turned.width() - w - 2, turned.height() - h - 2, w + 4, h + 4)
                     .intersected(QRect(QPoint(0, 0), turned))
                     .translated(layout.border, layout.border);
    return layout;
}

bool looksLike(QRgb pixel, const QColor& colour, int delta)
{
    return PhotoFixtures::sameColour(pixel, colour, delta);
}

QString describe(QRgb pixel)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(qRed(pixel))
        .arg(qGreen(pixel))
        .arg(qBlue(pixel))
        .arg(qAlpha(pixel));
}

// A photo of the inputs: where it lies, and what its output must show at
// a few points of the photo (interior coordinates): a grey level, or
// transparency (-1).
struct Photo {
    QString path;
    QSize upright;
    QVector<QPair<QPoint, int>> samples;
};

struct Written {
    QImage image; // as ARGB32
    QByteArray format;
    bool alpha = false; // as the file was read
};

Written readBack(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    Written written;
    written.format = reader.format();
    written.image = reader.read();
    written.alpha = written.image.hasAlphaChannel();
    if (!written.image.isNull())
        written.image = written.image.convertToFormat(QImage::Format_ARGB32);
    return written;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QAction* menuAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The group box titled with the node's name: its check mark is the active flag.
QGroupBox* activeBox(BaseNode* node)
{
    for (QGroupBox* box : node->findChildren<QGroupBox*>())
        if (box->isCheckable() && box->title() == node->name())
            return box;
    return nullptr;
}

QPoint checkMarkCentre(QGroupBox* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    return box->style()
        ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box)
        .center();
}

// Scrolls the tab bar with its arrow buttons, as a user would, until the
// tab can be clicked.
bool scrollTabIntoView(QTabBar* bar, int index)
{
    for (int step = 0; step < 20; ++step) {
        const QRect tab = bar->tabRect(index);
        if (bar->rect().contains(tab.center()))
            return true;
        const Qt::ArrowType towards = tab.center().x() < 0 ? Qt::LeftArrow : Qt::RightArrow;
        QToolButton* arrow = nullptr;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            if (button->arrowType() == towards)
                arrow = button;
        if (!arrow)
            return false;
        QTest::mouseClick(arrow, Qt::LeftButton);
    }
    return false;
}

void clickLater(QAbstractButton* button)
{
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> inputs;
    std::unique_ptr<Startup> program;
    QMap<QString, QByteArray> inputBytes;
    QStringList inputListing;
    QList<QUrl> shownFolders;
    QList<QUrl> dropped;

    Photo glass; // PNG, top half transparent
    Photo firstSame; // JPEG, light
    Photo portrait; // JPEG stored landscape with orientation 8
    QString broken; // garbage named .jpg
    Photo secondSame; // JPEG of the same name in another folder, dark

    QStringList previousRunFolders;

    // The user's steps, in the order the user takes them; each test function
    // is one and stands on the ones before it.
    using Step = void (TestEndToEnd::*)();
    static const QVector<QPair<QByteArray, Step>>& steps();
    // How many of them the running program has been taken through.
    int stepsTaken = 0;
    // A failed step leaves the program in no known state: any step after it
    // starts the program again.
    static constexpr int afterFailure = 1000;

    void startProgram();
    void restartProgram();

    MainPage* page() const { return program->mainPage(); }
    FlowPanel* flowPanel() const { return page()->flowEditor(); }
    BatchDialog* batchDialog() const { return page()->resultPanel()->exportDialog(); }

    QString writeInput(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = inputs->path() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!PhotoFixtures::writeFile(path, bytes))
            return QString();
        return path;
    }

    QStringList inputTree() const
    {
        QStringList listing;
        QDirIterator it(inputs->path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            listing << it.next();
        listing.sort();
        return listing;
    }

    QString picturesRoot() const
    {
        return GwTest::sandboxHome() + QStringLiteral("/Pictures/Tarnvel/Glintwave/");
    }

    // Runs an export with the Export Results button and answers what it
    // brings up; returns the run's folder.
    QString runExport(QString* report);

    void checkOutput(const QString& path, const Photo& photo, bool jpeg);

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dropPhotosOnTheFirstWindow();
    void buildFlowFromDocumentAndPanel();
    void saveAndReloadFlow();
    void exportToPng();
    void exportToRenamedJpegs();
    void inputsUntouched();
    void cleanupTestCase();
};

void TestEndToEnd::initTestCase()
{
    // Nothing may leave the machine, whatever the build was configured with.
    QMWidgets::ServiceConfig::setUpdateServiceAddress(QString());
    QMWidgets::ServiceConfig::setFallbackUpdateServiceAddress(QString());
    QMWidgets::ServiceConfig::setAppServiceAddress(QString());
    Os::setShowItemsCall([this](const QUrl& url) {
        shownFolders << url;
        return true;
    });

    inputs = std::make_unique<QTemporaryDir>(GwTest::sandboxHome() + QStringLiteral("/photos-XXXXXX"));
    QVERIFY(inputs->isValid());

    QImage transparentTop(200, 150, QImage::Format_ARGB32);
    transparentTop.fill(Qt::transparent);
    QPainter painter(&transparentTop);
    painter.fillRect(0, 75, 200, 75, QColor(200, 120, 40));
    painter.end();

    // Interior coordinates after fitting, turning (the photo's top goes to
    // the right) and framing; the watermark box sits bottom right, clear of
    // every sample (checked below).
    glass.path = writeInput(QStringLiteral("trip/glass.png"), PhotoFixtures::encoded(transparentTop, "PNG"));
    glass.upright = QSize(200, 150);
    glass.samples = { { QPoint(15, 20), 120 }, { QPoint(30, 60), 120 }, { QPoint(15, 105), 120 },
        { QPoint(70, 15), -1 }, { QPoint(60, 50), -1 } };

    QImage light(200, 150, QImage::Format_RGB32);
    light.fill(QColor(250, 250, 250));
    firstSame.path = writeInput(QStringLiteral("trip/same.jpg"), PhotoFixtures::encoded(light, "JPEG"));
    firstSame.upright = QSize(200, 150);
    firstSame.samples = { { QPoint(15, 15), 250 }, { QPoint(45, 60), 250 }, { QPoint(70, 15), 250 },
        { QPoint(15, 105), 250 } };

    // Stored 200 × 150, dark left half and light right half; orientation 8
    // turns it a quarter counter-clockwise to stand upright (150 × 200,
    // light above). The flow's quarter turn clockwise then puts the light
    // half on the right.
    const QImage stored = PhotoFixtures::twoColours(200, 150, QColor(40, 40, 40), QColor(220, 220, 220));
    portrait.path
        = writeInput(QStringLiteral("trip/portrait.jpg"), PhotoFixtures::jpegWithOrientation(stored, 8));
    portrait.upright = QSize(150, 200);
    portrait.samples = { { QPoint(15, 15), 40 }, { QPoint(30, 70), 40 }, { QPoint(100, 15), 220 },
        { QPoint(80, 40), 220 } };

    broken = writeInput(QStringLiteral("home/broken.jpg"), QByteArray("not a photo at all ").repeated(64));

    QImage dark(200, 150, QImage::Format_RGB32);
    dark.fill(QColor(30, 90, 30));
    secondSame.path = writeInput(QStringLiteral("home/same.jpg"), PhotoFixtures::encoded(dark, "JPEG"));
    secondSame.upright = QSize(200, 150);
    secondSame.samples
        = { { QPoint(15, 15), 50 }, { QPoint(45, 60), 50 }, { QPoint(70, 15), 50 }, { QPoint(15, 105), 50 } };

    QVERIFY(!broken.isEmpty());
    dropped = { QUrl::fromLocalFile(glass.path), QUrl::fromLocalFile(firstSame.path),
        QUrl::fromLocalFile(portrait.path), QUrl::fromLocalFile(broken),
        QUrl::fromLocalFile(secondSame.path) };
    for (const QUrl& url : dropped)
        inputBytes.insert(url.toLocalFile(), bytesOf(url.toLocalFile()));
    inputListing = inputTree();

    // A flow the user had saved before this start.
    const QString flows = GwTest::sandboxHome() + QStringLiteral("/Glintwave/Flows/");
    QVERIFY(QDir().mkpath(flows));
    QVERIFY(PhotoFixtures::writeFile(flows + QStringLiteral("holiday.flow"), QByteArray(flowDocument)));
    startProgram();

    // The samples must stay clear of the frame and the watermark box, or the
    // checks below would test the wrong thing.
    for (const Photo* photo : { &glass, &firstSame, &portrait, &secondSame }) {
        QVERIFY(!photo->path.isEmpty());
        const Layout layout = layoutFor(photo->upright);
        for (const auto& sample : photo->samples) {
            const QPoint at = sample.first + layout.interior.topLeft();
            QVERIFY2(layout.interior.adjusted(3, 3, -3, -3).contains(at), qPrintable(photo->path));
            QVERIFY2(!layout.box.adjusted(-4, -4, 4, 4).contains(at), qPrintable(photo->path));
        }
    }
}

const QVector<QPair<QByteArray, TestEndToEnd::Step>>& TestEndToEnd::steps()
{
    static const QVector<QPair<QByteArray, Step>> all {
        { "dropPhotosOnTheFirstWindow", &TestEndToEnd::dropPhotosOnTheFirstWindow },
        { "buildFlowFromDocumentAndPanel", &TestEndToEnd::buildFlowFromDocumentAndPanel },
        { "saveAndReloadFlow", &TestEndToEnd::saveAndReloadFlow },
        { "exportToPng", &TestEndToEnd::exportToPng },
        { "exportToRenamedJpegs", &TestEndToEnd::exportToRenamedJpegs },
        { "inputsUntouched", &TestEndToEnd::inputsUntouched },
    };
    return all;
}

void TestEndToEnd::startProgram()
{
    // As main starts the program, with the test's message handler put back
    // over the silent one the application installs.
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(testHandler);
    program = std::make_unique<Startup>(fakeArgc, fakeArgv);
    qInstallMessageHandler(testHandler);

    // No rating request after the exports.
    program->application()->setSetting(QStringLiteral("AutoReminder"), false);
    program->application()->setSetting(QStringLiteral("KeyOpenLocation"), true);
    stepsTaken = 0;
}

// The user's first start again, without what the steps taken so far wrote.
void TestEndToEnd::restartProgram()
{
    program.reset();
    QFile::remove(GwTest::sandboxHome() + QStringLiteral("/Glintwave/Flows/My flow.flow"));
    QDir(picturesRoot()).removeRecursively();
    previousRunFolders.clear();
    startProgram();
}

void TestEndToEnd::init()
{
    // A step run alone, or after a later one or one that failed, takes the
    // steps before it first, on a program started afresh where needed.
    const QByteArray function = QTest::currentTestFunction();
    int index = 0;
    while (index < steps().size() && steps().at(index).first != function)
        ++index;
    if (index == steps().size())
        return;
    if (stepsTaken > index)
        restartProgram();
    for (; stepsTaken < index; ++stepsTaken) {
        (this->*steps().at(stepsTaken).second)();
        if (QTest::currentTestFailed()) {
            // The function is not run, nor its cleanup.
            stepsTaken = afterFailure;
            return;
        }
    }
}

void TestEndToEnd::cleanup()
{
    stepsTaken = QTest::currentTestFailed() ? afterFailure : stepsTaken + 1;
}

void TestEndToEnd::dropPhotosOnTheFirstWindow()
{
    QMWidgets::DropWidget* dropArea = program->dropArea();
    QVERIFY(dropArea->isVisible());
    QVERIFY(!page()->isVisible());

    QMimeData mime;
    mime.setUrls(dropped);
    QVERIFY(mime.hasFormat(QStringLiteral("text/uri-list")));
    const QPoint centre = dropArea->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropArea, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropArea, &move);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dropArea, &drop);

    QTRY_VERIFY(page()->isVisible());
    QVERIFY(!dropArea->isVisible());
    QCOMPARE(page()->windowTitle(), QStringLiteral("Glintwave"));
    QCOMPARE(CommonData::instance()->urls(), dropped);
    QCOMPARE(CommonData::instance()->count(), dropped.size());
    QCOMPARE(CommonData::instance()->currentIndex(), 0);
}

void TestEndToEnd::buildFlowFromDocumentAndPanel()
{
    QMenu* menu = flowPanel()->flowsMenu();
    QAction* holiday = menuAction(menu, QStringLiteral("holiday.flow"));
    QVERIFY2(holiday, "the flows menu lists the documents of the flows folder");
    holiday->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!flowPanel()->isBusy(), 60000);

    // The unknown operation gives no node, and the positions close up.
    QCOMPARE(flowPanel()->nodeNames(), flowNames.mid(0, 6));
    QCOMPARE(flowPanel()->flowMap().keys(), (QList<int> { 0, 1, 2, 3, 4, 5 }));
    QVERIFY(!flowPanel()->flowMap().value(5)->isActive());

    // The user picks the watermark's tab and types over its text.
    QTabBar* tabs = flowPanel()->nodesTabBar();
    QVERIFY(scrollTabIntoView(tabs, 3));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(3).center());
    QCOMPARE(tabs->currentIndex(), 3);
    BaseNode* watermark = flowPanel()->flowMap().value(3);
    QCOMPARE(watermark->name(), QStringLiteral("Watermark"));
    QStackedWidget* pages = page()->nodesOptions()->findChild<QStackedWidget*>();
    QVERIFY(pages);
    QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(watermark));
    QLineEdit* textField = nullptr;
    for (QLineEdit* edit : watermark->findChildren<QLineEdit*>())
        if (edit->text() == documentText)
            textField = edit;
    QVERIFY2(textField, "the page shows the document's text");
    QTest::keyClick(textField, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(textField, typedText);
    QCOMPARE(textField->text(), typedText);
    QVERIFY(watermark->toXmlString().contains(QStringLiteral("<Text>WM</Text>")));

    // "+" adds a watermark at the end, which the user switches off.
    QPushButton* add = flowPanel()->findChild<QPushButton*>(QStringLiteral("PushButtonAdd"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(flowPanel()->nodeNames(), flowNames);
    BaseNode* added = flowPanel()->flowMap().value(6);
    QCOMPARE(pages->currentWidget(), static_cast<QWidget*>(added));
    QGroupBox* addedActive = activeBox(added);
    QVERIFY(addedActive);
    QVERIFY(added->isActive());
    QTest::mouseClick(addedActive, Qt::LeftButton, Qt::NoModifier, checkMarkCentre(addedActive));
    QVERIFY(!added->isActive());

    QList<bool> active;
    for (BaseNode* node : flowPanel()->flowMap())
        active << node->isActive();
    QCOMPARE(active, flowActive);
}

void TestEndToEnd::saveAndReloadFlow()
{
    QMenu* menu = flowPanel()->flowsMenu();
    QStringList before;
    for (BaseNode* node : flowPanel()->flowMap())
        before << node->toXmlString();

    QAction* save = menuAction(menu, QStringLiteral("&Save..."));
    QVERIFY(save && save->isEnabled());
    GwTest::ModalResponder naming([](QWidget* dialog) {
        auto* input = qobject_cast<QMWidgets::InputDialog*>(dialog);
        if (!input)
            return;
        QTest::keyClicks(input->lineEdit(), QStringLiteral("My flow"));
        GwTest::ModalResponder::clickButtonWithText(QStringLiteral("Ok"))(dialog);
    });
    naming.setFilter(GwTest::ModalResponder::ofType<QMWidgets::InputDialog>());
    QTimer::singleShot(0, save, &QAction::trigger);
    QTRY_VERIFY_WITH_TIMEOUT(naming.answered(), 60000);
    QCOMPARE(naming.seenTitle(), QStringLiteral("Save Flow"));

    const QString saved = GwTest::sandboxHome() + QStringLiteral("/Glintwave/Flows/My flow.flow");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saved), 60000);
    // Written on a worker; the menu lists it once the save has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!flowPanel()->isBusy(), 60000);
    QDomDocument document;
    QVERIFY(document.setContent(bytesOf(saved)));
    QCOMPARE(document.documentElement().tagName(), QStringLiteral("OperationsFlow"));
    QStringList names;
    QStringList indices;
    QStringList actives;
    for (QDomElement operation = document.documentElement().firstChildElement(QStringLiteral("Operation"));
         !operation.isNull(); operation = operation.nextSiblingElement(QStringLiteral("Operation"))) {
        names << operation.attribute(QStringLiteral("name"));
        indices << operation.attribute(QStringLiteral("index"));
        actives << operation.firstChildElement(QStringLiteral("Parameters"))
                       .firstChildElement(QStringLiteral("Active"))
                       .text();
    }
    QCOMPARE(names, flowNames);
    QCOMPARE(indices, (QStringList { "0", "1", "2", "3", "4", "5", "6" }));
    QCOMPARE(actives, (QStringList { "yes", "yes", "yes", "yes", "yes", "no", "no" }));
    QVERIFY(QString::fromUtf8(bytesOf(saved)).contains(QStringLiteral("<Text>WM</Text>")));

    // Cleared, then chosen again from the menu, which now lists it.
    QAction* clear = menuAction(menu, QStringLiteral("&Clear"));
    QVERIFY(clear);
    clear->trigger();
    QVERIFY(flowPanel()->nodeNames().isEmpty());
    QVERIFY(flowPanel()->flowMap().isEmpty());

    QAction* mine = menuAction(menu, QStringLiteral("My flow.flow"));
    QVERIFY2(mine, "the menu lists the saved flow");
    mine->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!flowPanel()->isBusy(), 60000);
    QCOMPARE(flowPanel()->nodeNames(), flowNames);
    QStringList after;
    for (BaseNode* node : flowPanel()->flowMap())
        after << node->toXmlString();
    QCOMPARE(after, before);
}

QString TestEndToEnd::runExport(QString* report)
{
    QString title;
    GwTest::ModalResponder progress([&title](QWidget* dialog) { title = dialog->windowTitle(); });
    progress.setFilter(GwTest::ModalResponder::ofType<BatchDialog>());
    GwTest::ModalResponder failures(GwTest::ModalResponder::clickButton(QMessageBox::Ok));
    failures.setFilter(GwTest::ModalResponder::ofType<QMWidgets::MMessageBox>());
    QSignalSpy finished(batchDialog(), &QDialog::finished);
    shownFolders.clear();

    auto* run = flowPanel()->findChild<QPushButton*>(QStringLiteral("RunBatchButton"));
    if (!run)
        return QString();
    clickLater(run);
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(failures.answered(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 60000);
    }();
    if (QTest::currentTestFailed())
        return QString();

    [&] {
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QVERIFY(progress.answered());
        QCOMPARE(title, QStringLiteral("Glintwave Batch Process"));
        // The progress line of the last photo: all of them done.
        QCOMPARE(batchDialog()->findChild<QProgressBar*>()->value(), 100);
        QStringList lines;
        for (QLabel* label : batchDialog()->findChildren<QLabel*>())
            lines << label->text();
        QVERIFY2(
            lines.contains(QStringLiteral("<CENTER><H2>5 of 5</H2></CENTER>")), qPrintable(lines.join('|')));
        QCOMPARE(failures.seenTitle(), QStringLiteral("Glintwave"));
    }();
    if (QTest::currentTestFailed())
        return QString();
    *report = failures.seenText();

    const QString folder = batchDialog()->outputFolderPath();
    [&] {
        // A new folder under the pictures folder, named after the start time,
        // shown in the file manager at the end.
        QVERIFY2(folder.startsWith(picturesRoot()), qPrintable(folder));
        QVERIFY(!previousRunFolders.contains(folder));
        const QString name = QDir(folder).dirName();
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d(-\\d+)?$"))
                     .match(name)
                     .hasMatch(),
            qPrintable(name));
        QCOMPARE(shownFolders.size(), 1);
        QCOMPARE(QDir::cleanPath(shownFolders.first().toLocalFile()), QDir::cleanPath(folder));
    }();
    if (QTest::currentTestFailed())
        return QString();
    previousRunFolders << folder;
    return folder;
}

void TestEndToEnd::checkOutput(const QString& path, const Photo& photo, bool jpeg)
{
    const Written written = readBack(path);
    QVERIFY2(!written.image.isNull(), qPrintable(path));
    QCOMPARE(written.format, jpeg ? QByteArray("jpeg") : QByteArray("png"));
    // JPEG output has no alpha; PNG output of a photo with transparency keeps it.
    if (jpeg || photo.path == glass.path)
        QCOMPARE(written.alpha, !jpeg);
    const Layout layout = layoutFor(photo.upright);
    const QImage& image = written.image;
    QCOMPARE(image.size(), layout.size);
    const QString name = QFileInfo(path).fileName();

    // The frame: exactly its width of red all round (JPEG: the middle of
    // the band, where the compression leaves the colour alone).
    if (!jpeg) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (layout.interior.contains(x, y))
                    continue;
                QVERIFY2(row[x] == qRgba(255, 0, 0, 255),
                    qPrintable(QStringLiteral("%1: frame at %2,%3 is %4")
                                   .arg(name)
                                   .arg(x)
                                   .arg(y)
                                   .arg(describe(row[x]))));
            }
        }
        const QRgb inner = image.pixel(layout.interior.topLeft());
        QVERIFY2(inner != qRgba(255, 0, 0, 255), qPrintable(name + ": the frame is too wide"));
    } else {
        const int middle = layout.border / 2;
        const QVector<QPoint> band { { middle, image.height() / 2 },
            { image.width() - 1 - middle, image.height() / 2 }, { image.width() / 2, middle },
            { image.width() / 2, image.height() - 1 - middle }, { middle, middle } };
        for (const QPoint& at : band)
            QVERIFY2(looksLike(image.pixel(at), frameColour, 40),
                qPrintable(QStringLiteral("%1: frame at %2,%3 is %4")
                               .arg(name)
                               .arg(at.x())
                               .arg(at.y())
                               .arg(describe(image.pixel(at)))));
    }

    // The photo inside: grey, at the level the input's colours give;
    // transparent parts kept in PNG and laid on the background in JPEG.
    const int tolerance = jpeg ? 14 : 4;
    for (const auto& sample : photo.samples) {
        const QPoint at = sample.first + layout.interior.topLeft();
        const QRgb pixel = image.pixel(at);
        const QString where
            = QStringLiteral("%1: %2,%3 is %4").arg(name).arg(at.x()).arg(at.y()).arg(describe(pixel));
        if (sample.second < 0) {
            if (jpeg)
                QVERIFY2(looksLike(pixel, jpegBackground, 30), qPrintable(where));
            else
                QVERIFY2(qAlpha(pixel) == 0, qPrintable(where));
            continue;
        }
        QVERIFY2(qAlpha(pixel) == 255, qPrintable(where));
        QVERIFY2(looksLike(pixel, QColor(sample.second, sample.second, sample.second), tolerance),
            qPrintable(where));
    }
    if (!jpeg) {
        const QRect spared = layout.box.adjusted(-2, -2, 2, 2);
        for (int y = layout.interior.top(); y <= layout.interior.bottom(); ++y) {
            for (int x = layout.interior.left(); x <= layout.interior.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (spared.contains(x, y) || qAlpha(pixel) == 0)
                    continue;
                QVERIFY2(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel),
                    qPrintable(
                        QStringLiteral("%1: %2,%3 is %4").arg(name).arg(x).arg(y).arg(describe(pixel))));
            }
        }
    }

    // The watermark: a blue box in the corner, whose top two rows and left
    // two columns are background only, with the yellow text inside.
    const QRect box = layout.box;
    if (!jpeg) {
        for (int x = box.left() + 3; x <= box.right() - 3; ++x) {
            for (int y : { box.top(), box.top() + 1 })
                QVERIFY2(image.pixel(x, y) == boxColour.rgba(),
                    qPrintable(QStringLiteral("%1: box at %2,%3 is %4")
                                   .arg(name)
                                   .arg(x)
                                   .arg(y)
                                   .arg(describe(image.pixel(x, y)))));
            QVERIFY2(image.pixel(x, box.top() - 1) != boxColour.rgba(),
                qPrintable(name + ": the box starts too high"));
        }
        for (int y = box.top() + 3; y <= box.bottom() - 3; ++y) {
            for (int x : { box.left(), box.left() + 1 })
                QVERIFY2(image.pixel(x, y) == boxColour.rgba(),
                    qPrintable(QStringLiteral("%1: box at %2,%3 is %4")
                                   .arg(name)
                                   .arg(x)
                                   .arg(y)
                                   .arg(describe(image.pixel(x, y)))));
            QVERIFY2(image.pixel(box.left() - 1, y) != boxColour.rgba(),
                qPrintable(name + ": the box starts too far left"));
        }
    } else {
        // The two columns of background left of the text; the compression
        // blends colours across pairs of pixels, so either may carry it.
        const QRgb left = image.pixel(box.left(), box.center().y());
        const QRgb right = image.pixel(box.left() + 1, box.center().y());
        QVERIFY2(looksLike(left, boxColour, 60) || looksLike(right, boxColour, 60),
            qPrintable(QStringLiteral("%1: box edge is %2 %3").arg(name, describe(left), describe(right))));
        const QPoint above(box.center().x(), box.top() - 4);
        const QRgb outside = image.pixel(above);
        QVERIFY2(qAbs(qRed(outside) - qBlue(outside)) <= 30 || looksLike(outside, jpegBackground, 40),
            qPrintable(QStringLiteral("%1: above the box %2").arg(name).arg(describe(outside))));
    }
    bool text = false;
    for (int y = box.top() + 2; y <= box.bottom() && !text; ++y)
        for (int x = box.left() + 2; x <= box.right() && !text; ++x) {
            const QRgb pixel = image.pixel(x, y);
            text = jpeg ? qGray(pixel) > 150 : looksLike(pixel, textColour, 40);
        }
    QVERIFY2(text, qPrintable(name + ": no text in the watermark box"));
}

void TestEndToEnd::exportToPng()
{
    QMWidgets::App* app = program->application();
    app->setSetting(QStringLiteral("KeyFormat"), QStringLiteral("PNG"));
    app->setSetting(QStringLiteral("KeyRename"), false);

    QString report;
    const QString folder = runExport(&report);
    QVERIFY(!folder.isEmpty());

    // The report names the one photo that could not be read.
    QVERIFY2(report.contains(QStringLiteral("1 of 5")), qPrintable(report));
    QVERIFY2(report.contains(QDir::toNativeSeparators(broken)), qPrintable(report));

    // Base names kept; the second "same" gets "_2" instead of replacing the
    // first; nothing is written for the unreadable file.
    QCOMPARE(filesIn(folder), (QStringList { "glass.png", "portrait.png", "same.png", "same_2.png" }));
    checkOutput(folder + QStringLiteral("glass.png"), glass, false);
    checkOutput(folder + QStringLiteral("same.png"), firstSame, false);
    checkOutput(folder + QStringLiteral("portrait.png"), portrait, false);
    checkOutput(folder + QStringLiteral("same_2.png"), secondSame, false);
}

void TestEndToEnd::exportToRenamedJpegs()
{
    // The user sets the export up in the export settings dialog.
    auto* settingsButton = flowPanel()->findChild<QPushButton*>(QStringLiteral("ExportSettingsButton"));
    QVERIFY(settingsButton);
    GwTest::ModalResponder settings([](QWidget* dialog) {
        for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
            if (combo->findText(QStringLiteral("JPEG")) >= 0)
                combo->setCurrentIndex(combo->findText(QStringLiteral("JPEG")));
        }
        if (auto* quality = dialog->findChild<QMWidgets::ComboSlider*>())
            quality->setValue(90);
        if (auto* swatch = dialog->findChild<QMWidgets::ColorWidget*>())
            swatch->setColor(jpegBackground);
        for (QGroupBox* group : dialog->findChildren<QGroupBox*>()) {
            if (group->title() != QLatin1String("Rename"))
                continue;
            group->setChecked(true);
            if (auto* name = group->findChild<QLineEdit*>()) {
                name->selectAll();
                QTest::keyClicks(name, QStringLiteral("Trip"));
            }
            if (auto* numbers = group->findChild<QComboBox*>())
                numbers->setCurrentIndex(numbers->findText(QStringLiteral("Odd")));
        }
        GwTest::ModalResponder::clickButtonWithText(QStringLiteral("Ok"))(dialog);
    });
    settings.setFilter(GwTest::ModalResponder::ofType<AppSettingsDialog>());
    clickLater(settingsButton);
    QTRY_VERIFY_WITH_TIMEOUT(settings.answered(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 60000);

    QCOMPARE(AppSettingsDialog::format(), QStringLiteral("JPEG"));
    QCOMPARE(AppSettingsDialog::quality(), 90);
    QCOMPARE(AppSettingsDialog::rename(), true);
    QCOMPARE(AppSettingsDialog::newName(), QStringLiteral("Trip"));
    QCOMPARE(AppSettingsDialog::numbers(), 1);
    QCOMPARE(AppSettingsDialog::background(), jpegBackground);

    QString report;
    const QString folder = runExport(&report);
    QVERIFY(!folder.isEmpty());
    QVERIFY2(report.contains(QDir::toNativeSeparators(broken)), qPrintable(report));

    // Odd numbers in list order; the unreadable fourth photo still takes
    // its number (7), so the last one is 9.
    QCOMPARE(filesIn(folder), (QStringList { "Trip1.jpg", "Trip3.jpg", "Trip5.jpg", "Trip9.jpg" }));
    checkOutput(folder + QStringLiteral("Trip1.jpg"), glass, true);
    checkOutput(folder + QStringLiteral("Trip3.jpg"), firstSame, true);
    checkOutput(folder + QStringLiteral("Trip5.jpg"), portrait, true);
    checkOutput(folder + QStringLiteral("Trip9.jpg"), secondSame, true);
}

void TestEndToEnd::inputsUntouched()
{
    QCOMPARE(inputTree(), inputListing);
    for (auto it = inputBytes.constBegin(); it != inputBytes.constEnd(); ++it)
        QVERIFY2(bytesOf(it.key()) == it.value(), qPrintable(it.key()));
    // Everything written went into the run folders.
    QStringList runs = QDir(picturesRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 2);
    QVERIFY(filesIn(picturesRoot()).isEmpty());
}

void TestEndToEnd::cleanupTestCase()
{
    program.reset();
    Os::setShowItemsCall(nullptr);
}

GW_TEST_MAIN_NOAPP(TestEndToEnd)
#include "tst_endtoend.moc"
