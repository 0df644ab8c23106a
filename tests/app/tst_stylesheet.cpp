#include "ImageCompare.h"
#include "TestSupport.h"
#include "flow/FlowPanel.h"
#include "flow/NodesTabBar.h"
#include "nodes/BaseNode.h"
#include "nodes/MRRNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/RTTNode.h"
#include "promotion/PromoMenuBar.h"
#include "widgets/DropWidget.h"
#include "widgets/ImageViewer.h"
#include "window/AppStyleSheet.h"
#include "window/MainPage.h"
#include "window/ProductMainPage.h"
#include "window/Startup.h"

#include <QDirIterator>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QListView>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QtMath>
#include <QtWidgets>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Warnings of the style-sheet parser seen while a test step runs.
QMutex parserWarningsMutex;
QStringList parserWarnings;
QtMessageHandler forwardTo = nullptr;

void recordParserWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("Could not parse"))) {
        QMutexLocker lock(&parserWarningsMutex);
        parserWarnings << message;
    }
    if (forwardTo)
        forwardTo(type, context, message);
}

QStringList takeParserWarnings()
{
    QMutexLocker lock(&parserWarningsMutex);
    const QStringList taken = parserWarnings;
    parserWarnings.clear();
    return taken;
}

// The repository, found from this file's own path (CMake compiles sources by
// absolute path), so the test can read the program's sources.
QDir repositoryRoot()
{
    QDir dir = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
    dir.cd(QStringLiteral("../.."));
    return dir;
}

QStringList sheetPictures(const QString& sheet)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    QStringList pictures;
    QRegularExpressionMatchIterator it = url.globalMatch(sheet);
    while (it.hasNext()) {
        const QString path = it.next().captured(1);
        if (!pictures.contains(path))
            pictures << path;
    }
    return pictures;
}

// Every "Class#Name" selector of the sheet, without pseudo-states.
QList<QPair<QString, QString>> sheetSelectors(const QString& sheet)
{
    static const QRegularExpression selector(QStringLiteral("\\b(Q[A-Za-z]+)#([A-Za-z0-9_]+)"));
    QList<QPair<QString, QString>> found;
    QRegularExpressionMatchIterator it = selector.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QPair<QString, QString> pair(m.captured(1), m.captured(2));
        if (!found.contains(pair))
            found << pair;
    }
    return found;
}

QWidget* widgetOfClass(const QString& className, QWidget* parent)
{
    if (className == QLatin1String("QPushButton"))
        return new QPushButton(QStringLiteral("Text"), parent);
    if (className == QLatin1String("QLabel"))
        return new QLabel(QStringLiteral("Text"), parent);
    if (className == QLatin1String("QFrame"))
        return new QFrame(parent);
    if (className == QLatin1String("QListView"))
        return new QListView(parent);
    if (className == QLatin1String("QSlider"))
        return new QSlider(Qt::Horizontal, parent);
    return new QWidget(parent);
}

// Resource paths the program names in string literals, outside ":/pix/"
// (library pictures that this program's bundles leave out on purpose).
QStringList resourceLiteralsInSources()
{
    static const QRegularExpression literal(
        QStringLiteral("\":/([A-Za-z0-9_./-]+\\.(?:png|gif|jpe?g|flow|qss))\\\\?\""));
    QStringList paths;
    const QDir root = repositoryRoot();
    for (const QString& folder : { QStringLiteral("app"), QStringLiteral("libs") }) {
        QDirIterator it(root.filePath(folder), { QStringLiteral("*.cpp"), QStringLiteral("*.h") },
            QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            QRegularExpressionMatchIterator m = literal.globalMatch(text);
            while (m.hasNext()) {
                const QString path = QStringLiteral(":/") + m.next().captured(1);
                if (!path.startsWith(QLatin1String(":/pix/")) && !paths.contains(path))
                    paths << path;
            }
        }
    }
    return paths;
}

QImage grabbed(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(QRgb a, QRgb b, int delta)
{
    return qAbs(qRed(a) - qRed(b)) <= delta && qAbs(qGreen(a) - qGreen(b)) <= delta
        && qAbs(qBlue(a) - qBlue(b)) <= delta;
}

// The glyph of a node page's button as the page shows it, white on black:
// the light strokes of its picture without the plate and its grey rim.
QImage glyphInk(QPushButton* button)
{
    button->ensurePolished();
    button->resize(button->minimumSize());
    const QImage shown = grabbed(button);
    QImage ink(shown.size(), QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(ink.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            out[x] = qGray(in[x]) > 180 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return ink;
}

// The ink with every area it encloses filled in, so that a shape drawn in
// outline and the same shape filled have one silhouette.
QImage silhouette(const QImage& ink)
{
    const int w = ink.width();
    const int h = ink.height();
    std::vector<char> outside(size_t(w) * size_t(h), 0);
    std::vector<QPoint> open;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        const size_t at = size_t(y) * size_t(w) + size_t(x);
        if (outside[at] || qRed(reinterpret_cast<const QRgb*>(ink.constScanLine(y))[x]) != 0)
            return;
        outside[at] = 1;
        open.push_back(QPoint(x, y));
    };
    for (int x = 0; x < w; ++x) {
        reach(x, 0);
        reach(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!open.empty()) {
        const QPoint p = open.back();
        open.pop_back();
        reach(p.x() + 1, p.y());
        reach(p.x() - 1, p.y());
        reach(p.x(), p.y() + 1);
        reach(p.x(), p.y() - 1);
    }
    QImage shape(ink.size(), QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[x] = outside[size_t(y) * size_t(w) + size_t(x)] ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return shape;
}

// The share of the white pixels of either picture that the other lacks
// within a pixel around: a stroke drawn half a pixel off, or an outline's
// pen against a filled shape's edge, is no difference in what is shown.
double mismatch(const QImage& a, const QImage& b)
{
    const auto white = [](const QImage& image, int x, int y) {
        return qRed(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]) != 0;
    };
    const auto whiteNear = [&](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < image.width() && y + dy < image.height()
                    && white(image, x + dx, y + dy))
                    return true;
        return false;
    };
    int shown = 0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = white(a, x, y);
            const bool inB = white(b, x, y);
            shown += inA || inB;
            differing += (inA && !whiteNear(b, x, y)) || (inB && !whiteNear(a, x, y));
        }
    return shown ? double(differing) / shown : 1.0;
}

// A black picture with one red mark; a turn or a flip moves the mark.
QImage markedPhoto(int width, int height, const QRect& mark)
{
    QImage photo(width, height, QImage::Format_ARGB32);
    photo.fill(Qt::black);
    QPainter painter(&photo);
    painter.fillRect(mark, Qt::red);
    return photo;
}

// Where the red mark of a picture is, from its middle.
QPointF markFromMiddle(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(row[x]) > 128) {
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
    }
    if (count == 0)
        return QPointF();
    return sum / count - QPointF(image.width() / 2.0, image.height() / 2.0);
}

// Which way a round arrow turns, read as a person reads it: the arc leaves
// a gap, and the end that carries the head is the one the arc runs to. The
// ink is counted in sectors of 10 degrees around the picture's middle, in
// the order a clock's hand passes them (screen y runs down); the head is the
// heavier of the sectors on either side of the gap. Returns +1 for
// clockwise, -1 for counter-clockwise, 0 when no gap or no head shows.
int arrowTurn(const QImage& ink)
{
    const int sectors = 36;
    std::vector<int> counts(sectors, 0);
    const QPointF middle(ink.width() / 2.0, ink.height() / 2.0);
    for (int y = 0; y < ink.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        for (int x = 0; x < ink.width(); ++x) {
            if (qRed(row[x]) == 0)
                continue;
            const qreal degrees = qRadiansToDegrees(qAtan2(y + 0.5 - middle.y(), x + 0.5 - middle.x()));
            counts[size_t(int(std::floor((degrees + 180.0) / 10.0)) % sectors)] += 1;
        }
    }
    // The longest run of empty sectors, going round.
    int gapStart = -1;
    int gapLength = 0;
    for (int start = 0; start < sectors; ++start) {
        if (counts[size_t(start)] != 0 || counts[size_t((start + sectors - 1) % sectors)] == 0)
            continue;
        int length = 0;
        while (length < sectors && counts[size_t((start + length) % sectors)] == 0)
            ++length;
        if (length > gapLength) {
            gapStart = start;
            gapLength = length;
        }
    }
    if (gapLength < 2 || gapLength == sectors)
        return 0;
    int before = 0;
    int after = 0;
    for (int i = 1; i <= 3; ++i) {
        before += counts[size_t((gapStart - i + sectors) % sectors)];
        after += counts[size_t((gapStart + gapLength - 1 + i) % sectors)];
    }
    if (before == after)
        return 0;
    return before > after ? 1 : -1;
}

} // namespace

class TestStyleSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void startUpAppliesTheSheet();
    void sheetParsesForEverySelector();
    void sheetParsesOverTheProgramsWindows();
    void sheetPicturesResolve();
    void codePicturesResolve_data();
    void codePicturesResolve();
    void helpSlidesBesideTheProgram_data();
    void helpSlidesBesideTheProgram();
    void sizesFromTheSheet();
    void imageButtonsShowTheirPicture_data();
    void imageButtonsShowTheirPicture();
    void viewerZoomButtonsPictureWhatTheyDo();
    void mirrorButtonsPictureWhatTheyDo_data();
    void mirrorButtonsPictureWhatTheyDo();
    void rotateButtonsPictureWhatTheyDo_data();
    void rotateButtonsPictureWhatTheyDo();
    void labelsWithoutRuleGetTheClassLook();
    void completerPopupIsReadable();
    void disabledSliderLooksDisabled();
    void progressBarIsDarkWithLightText();

private:
    std::unique_ptr<Startup> program;
    int argc = 1;
    char programName[16] = "tst_stylesheet";
    char* argv[2] = { programName, nullptr };
};

void TestStyleSheet::initTestCase()
{
    forwardTo = qInstallMessageHandler(recordParserWarnings);
    program = std::make_unique<Startup>(argc, argv);
}

void TestStyleSheet::cleanupTestCase()
{
    program.reset();
    qInstallMessageHandler(forwardTo);
}

void TestStyleSheet::startUpAppliesTheSheet()
{
    const QString sheet = applicationStyleSheet();
    QVERIFY2(sheet.size() > 10000, "the sheet comes from the resource bundle");
    QCOMPARE(qApp->styleSheet(), sheet);
}

void TestStyleSheet::sheetParsesForEverySelector()
{
    takeParserWarnings();
    qApp->setStyleSheet(applicationStyleSheet());
    const QList<QPair<QString, QString>> selectors = sheetSelectors(applicationStyleSheet());
    QVERIFY(selectors.size() > 60);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (const auto& [className, objectName] : selectors) {
        QWidget* widget = widgetOfClass(className, &window);
        widget->setObjectName(objectName);
        layout->addWidget(widget);
    }
    // Class rules and sub-controls: a tab bar with scroll buttons, a combo box,
    // a menu, a group box, a list, check box and line edit.
    auto* tabs = new QTabBar(&window);
    for (int i = 0; i < 12; ++i)
        tabs->addTab(QString::number(i));
    tabs->setUsesScrollButtons(true);
    layout->addWidget(tabs);
    auto* combo = new QComboBox(&window);
    combo->addItems({ QStringLiteral("JPEG"), QStringLiteral("PNG") });
    layout->addWidget(combo);
    auto* group = new QGroupBox(QStringLiteral("Group"), &window);
    group->setCheckable(true);
    layout->addWidget(group);
    layout->addWidget(new QCheckBox(QStringLiteral("Check"), &window));
    layout->addWidget(new QLineEdit(&window));
    layout->addWidget(new QListWidget(&window));
    layout->addWidget(new QSpinBox(&window));
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Entry"))->setCheckable(true);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Off"))->setEnabled(false);
    auto* menuButton = new QPushButton(QStringLiteral("Menu"), &window);
    menuButton->setMenu(&menu);
    layout->addWidget(menuButton);

    window.show();
    menu.ensurePolished();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QCOMPARE(takeParserWarnings(), QStringList());
}

void TestStyleSheet::sheetParsesOverTheProgramsWindows()
{
    takeParserWarnings();
    MainPage* page = program->mainPage();
    FlowPanel* flow = page->flowEditor();
    // A node of every kind, so every options page is built.
    for (const NodeKind& kind : NodeRegistry::kinds())
        QVERIFY2(flow->addNode(kind.name), qPrintable(kind.name));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    const QList<QWidget*> widgets
        = page->findChildren<QWidget*>() + program->dropArea()->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->ensurePolished();
    QCoreApplication::processEvents();
    QCOMPARE(takeParserWarnings(), QStringList());
    page->hide();
}

void TestStyleSheet::sheetPicturesResolve()
{
    const QStringList pictures = sheetPictures(applicationStyleSheet());
    QVERIFY(pictures.size() > 80);
    QStringList missing;
    for (const QString& path : pictures) {
        QVERIFY2(path.startsWith(QLatin1String(":/")), qPrintable(path));
        if (QImage(path).isNull())
            missing << path;
    }
    QCOMPARE(missing, QStringList());
}

void TestStyleSheet::codePicturesResolve_data()
{
    QTest::addColumn<QString>("path");
    const QStringList scanned = resourceLiteralsInSources();
    QVERIFY2(scanned.size() > 15, "the program's sources were found and read");
    for (const QString& path : scanned)
        QTest::newRow(qPrintable(QStringLiteral("source ") + path)) << path;

    // Paths the code builds from parts, and pictures of the library that the
    // bundle carries.
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        const QString path = nodeIconPath(kind.name);
        if (path != QLatin1String(":/"))
            QTest::newRow(qPrintable(QStringLiteral("icon of ") + kind.name)) << path;
    }
    const char* const fixed[] = { ":/pix/tarnvellogo.png", ":/new.png", ":/save.png", ":/delete.png",
        ":/GotoIcon.png", ":/Pen_cur.png", ":/Eraser_cur.png", ":/Highlighter_cur.png", ":/Rect_cur.png",
        ":/FilledRect_cur.png", ":/Blur_cur.png", ":/Oval_cur.png", ":/Line_cur.png", ":/Arrow_cur.png",
        ":/Text_cur.png", ":/1px.png", ":/2px.png", ":/3px.png", ":/4px.png", ":/5px.png", ":/10px.png",
        ":/15px.png", ":/dash.png", ":/steklo.png", ":/app.png", ":/sample.flow" };
    for (const char* path : fixed)
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestStyleSheet::codePicturesResolve()
{
    QFETCH(QString, path);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    if (!path.endsWith(QLatin1String(".flow")) && !path.endsWith(QLatin1String(".qss")))
        QVERIFY2(QImageReader(path).canRead(), qPrintable(path));
}

void TestStyleSheet::helpSlidesBesideTheProgram_data()
{
    QTest::addColumn<QString>("file");
    for (const char* language : { "en", "de", "ru" })
        for (int n = 1; n <= 11; ++n) {
            const QString file = QStringLiteral("GW%1_%2.jpeg").arg(n).arg(QLatin1String(language));
            QTest::newRow(qPrintable(file)) << file;
        }
}

void TestStyleSheet::helpSlidesBesideTheProgram()
{
    QFETCH(QString, file);
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/") + file;
    QImageReader reader(path);
    QVERIFY2(reader.canRead(), qPrintable(path));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(800, 500));
    QVERIFY(QFileInfo(path).size() < 100 * 1024);
}

void TestStyleSheet::sizesFromTheSheet()
{
    MainPage* page = program->mainPage();
    auto* runBatch = page->findChild<QPushButton*>(QStringLiteral("RunBatchButton"));
    QVERIFY(runBatch);
    runBatch->ensurePolished();
    QCOMPARE(runBatch->minimumHeight(), 35);
    QCOMPARE(runBatch->maximumHeight(), 35);
    QFrame* bar = page->menuBar();
    bar->ensurePolished();
    QCOMPARE(bar->minimumHeight(), 45);
    QCOMPARE(bar->maximumHeight(), 45);
    NodesTabBar* tabs = page->flowEditor()->nodesTabBar();
    if (tabs->count() == 0)
        QVERIFY(page->flowEditor()->addNode(QStringLiteral("Watermark")));
    tabs->ensurePolished();
    QCOMPARE(tabs->tabRect(0).size(), QSize(93, 70));

    // Outer sizes, borders included.
    QPushButton remove;
    remove.setObjectName(QStringLiteral("DeleteButton"));
    remove.ensurePolished();
    QCOMPARE(remove.minimumHeight(), 28);
    QCOMPARE(remove.maximumHeight(), 28);
    QPushButton slideButton(QStringLiteral("1"));
    slideButton.setFixedSize(18, 18);
    slideButton.setObjectName(QStringLiteral("HelpSlideButton"));
    slideButton.ensurePolished();
    QCOMPARE(slideButton.minimumSize(), QSize(18, 18));
    QCOMPARE(slideButton.maximumSize(), QSize(18, 18));
}

void TestStyleSheet::imageButtonsShowTheirPicture_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("picture");
    QTest::newRow("settings") << "SettingsButton" << false << ":/settings.png";
    QTest::newRow("export settings") << "ExportSettingsButton" << false << ":/exportsettingsbutton.png";
    QTest::newRow("rotate left") << "RotateLeftButton" << false << ":/RotateLeft.png";
    QTest::newRow("mirror checked") << "MirrorVButton" << true << ":/MirrorV_prs.png";
    QTest::newRow("view switch checked") << "IconViewButton" << true << ":/IconViewButton_chk.png";
    QTest::newRow("fit checked") << "FitToScreenButton" << true << ":/FitToScreenButton_prs.png";
    QTest::newRow("zoom in") << "ZoomInButton" << false << ":/ZoomInButton.png";
    QTest::newRow("bold checked") << "BoldButton" << true << ":/BoldButton_chk.png";
    QTest::newRow("watermark file") << "WMRBrowseButton" << false << ":/BrowseButton.png";
    QTest::newRow("share on facebook") << "FaceBookShareButton" << false << ":/facebookshare.png";
    QTest::newRow("follow on youtube") << "YouTubeJoinButton" << false << ":/youtubejoin.png";
    QTest::newRow("menu bar intro") << "IntroButton" << false << ":/introbutton.png";
}

void TestStyleSheet::imageButtonsShowTheirPicture()
{
    QFETCH(QString, objectName);
    QFETCH(bool, checked);
    QFETCH(QString, picture);
    const QImage expected = QImage(picture).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());

    QPushButton button;
    button.setObjectName(objectName);
    button.setFlat(true);
    button.setCheckable(checked);
    button.setChecked(checked);
    button.ensurePolished();
    button.resize(expected.size());
    QCOMPARE(button.size(), expected.size());
    const QImage shown = grabbed(&button);

    // Where the picture is opaque the button shows exactly it.
    int opaque = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            if (qAlpha(want) < 255)
                continue;
            ++opaque;
            if (!near(shown.pixel(x, y), want, 3))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
        }
    QVERIFY(opaque > 20);
}

void TestStyleSheet::viewerZoomButtonsPictureWhatTheyDo()
{
    QMWidgets::ImageViewer viewer;
    viewer.resize(600, 500);
    auto* slider = viewer.findChild<QSlider*>();
    QVERIFY(slider);
    QPushButton* enlarging = nullptr;
    QPushButton* reducing = nullptr;
    for (const char* name : { "ZoomInButton", "ZoomOutButton" }) {
        auto* button = viewer.findChild<QPushButton*>(QLatin1String(name));
        QVERIFY(button);
        slider->setValue(50);
        button->click();
        QVERIFY(slider->value() != 50);
        (slider->value() > 50 ? enlarging : reducing) = button;
    }
    QVERIFY(enlarging && reducing);

    // Both show the same magnifier with a bar across its lens; the one that
    // enlarges crosses the bar with an upright stroke into a "+", so it
    // has more ink than the "-" of the one that reduces. Each is drawn on
    // black, as the viewer shows it.
    const auto ink = [](QPushButton* button) {
        QImage shown(button->size(), QImage::Format_ARGB32);
        shown.fill(Qt::black);
        button->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        int count = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                count += qGray(shown.pixel(x, y)) > 96;
        return count;
    };
    const int plus = ink(enlarging);
    const int minus = ink(reducing);
    QVERIFY2(plus > minus, qPrintable(QStringLiteral("enlarging %1, reducing %2").arg(plus).arg(minus)));
}

void TestStyleSheet::mirrorButtonsPictureWhatTheyDo_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("key Horizontal") << "MirrorVButton";
    QTest::newRow("key Vertical") << "MirrorHButton";
}

// Each mirror button pictures a shape and its mirror image about an axis:
// the flip that the button gives the photo must carry the picture's
// silhouette onto itself, and the other flip must not.
void TestStyleSheet::mirrorButtonsPictureWhatTheyDo()
{
    QFETCH(QString, objectName);
    MRRNode node;
    auto* button = node.findChild<QPushButton*>(objectName);
    QVERIFY(button);
    for (QPushButton* each : node.findChildren<QPushButton*>())
        if (each->isChecked())
            each->click();
    const QImage shape = silhouette(glyphInk(button));

    // What a click does to a photo with a mark in its top left corner.
    const QImage photo = markedPhoto(40, 30, QRect(2, 3, 6, 5));
    QCOMPARE(MRRNode::processXml(photo, node.toXmlString()).convertToFormat(QImage::Format_ARGB32), photo);
    button->click();
    const QImage flipped
        = MRRNode::processXml(photo, node.toXmlString()).convertToFormat(QImage::Format_ARGB32);
    const bool leftToRight = flipped == photo.mirrored(true, false);
    QVERIFY2(leftToRight || flipped == photo.mirrored(false, true), "a click flips the photo");

    const double same = mismatch(
        shape, MRRNode::processXml(shape, node.toXmlString()).convertToFormat(QImage::Format_ARGB32));
    const double other = mismatch(shape, shape.mirrored(!leftToRight, leftToRight));
    const QString figures
        = QStringLiteral("%1 flips %2; the picture's silhouette differs by %3 under that flip, by "
                         "%4 under the other")
              .arg(objectName, leftToRight ? "left to right" : "top to bottom")
              .arg(same)
              .arg(other);
    QVERIFY2(same < 0.1 && other > 0.25, qPrintable(figures));
}

void TestStyleSheet::rotateButtonsPictureWhatTheyDo_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("rotate left") << "RotateLeftButton";
    QTest::newRow("rotate right") << "RotateRightButton";
}

void TestStyleSheet::rotateButtonsPictureWhatTheyDo()
{
    QFETCH(QString, objectName);
    RTTNode node;
    auto* button = node.findChild<QPushButton*>(objectName);
    QVERIFY(button);
    const int arrow = arrowTurn(glyphInk(button));
    QVERIFY2(arrow != 0, "the picture shows a round arrow with a head");

    // A square photo marked at the top middle: the mark moves a quarter
    // round, clockwise when the cross product (y down) of where it was and
    // where it is comes out positive.
    const QImage photo = markedPhoto(31, 31, QRect(13, 1, 5, 5));
    const QPointF before = markFromMiddle(RTTNode::processXml(photo, node.toXmlString()));
    button->click();
    const QPointF after = markFromMiddle(RTTNode::processXml(photo, node.toXmlString()));
    const qreal cross = before.x() * after.y() - before.y() * after.x();
    QVERIFY2(qAbs(cross) > 50, "a click turns the photo a quarter");
    const int turn = cross > 0 ? 1 : -1;

    QVERIFY2(arrow == turn,
        qPrintable(QStringLiteral("%1 turns the photo %2, its arrow %3")
                       .arg(objectName, turn > 0 ? "clockwise" : "counter-clockwise",
                           arrow > 0 ? "clockwise" : "counter-clockwise")));
}

void TestStyleSheet::labelsWithoutRuleGetTheClassLook()
{
    // Every label without a rule of its own gets the grey radial gradient;
    // "DropArea" (the drop area and both photo views) gets the diagonal one,
    // dark at the top left and light at the bottom right.
    QLabel plain;
    plain.resize(100, 100);
    QLabel dropArea;
    dropArea.setObjectName(QStringLiteral("DropArea"));
    dropArea.resize(100, 100);
    const QImage plainShown = grabbed(&plain);
    const QImage dropShown = grabbed(&dropArea);
    QVERIFY2(near(plainShown.pixel(50, 50), qRgb(80, 80, 80), 6), "radial gradient of every QLabel");
    QVERIFY2(near(dropShown.pixel(1, 1), qRgb(81, 81, 81), 6), "drop area, top left");
    QVERIFY2(near(dropShown.pixel(98, 98), qRgb(199, 199, 199), 6), "drop area, bottom right");

    QCOMPARE(program->dropArea()->objectName(), QStringLiteral("DropArea"));
}

namespace {

// Pixels of the picture within `distance` of the colour in every channel.
int pixelsNear(const QImage& picture, const QColor& colour, int distance)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(row[x]) - colour.red()) <= distance
                && std::abs(qGreen(row[x]) - colour.green()) <= distance
                && std::abs(qBlue(row[x]) - colour.blue()) <= distance)
                ++count;
    }
    return count;
}

} // namespace

// The name completer of the file dialog paints its entries from the
// palette, not from the item rules: the list's colours must reach it.
void TestStyleSheet::completerPopupIsReadable()
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* completer = new QCompleter(QStringList { "photo1.jpg", "photo2.jpg", "photo3.jpg" }, edit);
    edit->setCompleter(completer);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    completer->setCompletionPrefix(QStringLiteral("pho"));
    completer->complete();
    QAbstractItemView* popup = completer->popup();
    QTRY_VERIFY(popup->isVisible());

    const QPalette palette = popup->palette();
    QVERIFY2(GwTest::contrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base)) >= 4.5,
        qPrintable(palette.color(QPalette::Text).name() + " on " + palette.color(QPalette::Base).name()));
    QVERIFY(
        GwTest::contrastRatio(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight))
        >= 4.5);

    // As painted: an entry that is not the current one shows light text.
    const QImage shown = popup->viewport()->grab().toImage();
    const QRect entry = popup->visualRect(popup->model()->index(1, 0));
    QVERIFY(!entry.isEmpty());
    QVERIFY2(pixelsNear(shown.copy(entry), Qt::white, 40) > 10, "the entry's text is not light");
    popup->hide();
}

// A disabled slider keeps neither the accent-blue knob nor the blue track,
// so it does not look usable.
void TestStyleSheet::disabledSliderLooksDisabled()
{
    const QColor accent(0, 160, 224);
    QWidget window;
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setRange(0, 100);
    slider->setValue(60);
    slider->setFixedWidth(200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(pixelsNear(slider->grab().toImage(), accent, 30) > 50, "the enabled slider shows the accent");
    slider->setEnabled(false);
    QCOMPARE(pixelsNear(slider->grab().toImage(), accent, 30), 0);
}

// The export's progress bar belongs to the dark theme: a dark trough, not a
// white field, with light text readable over the done and the open part.
void TestStyleSheet::progressBarIsDarkWithLightText()
{
    QWidget window;
    auto* bar = new QProgressBar(&window);
    bar->setRange(0, 100);
    bar->setValue(30);
    bar->setFixedSize(300, 24);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shown = bar->grab().toImage();
    const int area = shown.width() * shown.height();
    QVERIFY2(pixelsNear(shown, Qt::white, 40) < area / 20, "the bar is a light field");
    QVERIFY(GwTest::relativeLuminance(bar->palette().color(QPalette::Text)) > 0.8);
}

GW_TEST_MAIN_NOAPP(TestStyleSheet)
#include "tst_stylesheet.moc"
