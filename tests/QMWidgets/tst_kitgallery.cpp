// needs: xvfb
// Every widget of the kit's controls, settings and window areas on a real X
// server, as a user of the kit puts them on screen. Each must show something
// (no blank grabs); with GW_GALLERY_DIR set, the pictures are saved there to
// look at.
#include "TestSupport.h"

#include "controls/AniSwitch.h"
#include "controls/CheckButton.h"
#include "controls/ComboBoxFilter.h"
#include "controls/ComboProgress.h"
#include "controls/CommunityButton.h"
#include "controls/DateWidget.h"
#include "controls/DirView.h"
#include "controls/EmailEdit.h"
#include "controls/MenuButton.h"
#include "controls/MobileSimulator.h"
#include "controls/RadioBox.h"
#include "controls/RoundProgress.h"
#include "controls/SearchFilter.h"
#include "controls/SimpleProgress.h"
#include "controls/UltraRadioBox.h"
#include "controls/UpdateIndicationDialog.h"
#include "controls/WaitLabel.h"
#include "dialogs/LinkDialog.h"
#include "frame/App.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsWidget.h"
#include "window/TitleLabel.h"
#include "window/TopWidget.h"
#include "window/WindowTitle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace QMWidgets;

namespace {

// A minimal settings page that gives the settings dialog something to show. Only the name travels
// through load and save; the check box is there for the picture.
class NamePage : public SettingsWidget {
public:
    NamePage()
    {
        auto* form = new QFormLayout(this);
        m_edit = new QLineEdit("Ann");
        form->addRow("Name:", m_edit);
        form->addRow("Start with the last flow", new QCheckBox);
    }
    // A missing attribute reads as an empty string, so loading an element without "name" clears
    // the field instead of keeping "Ann".
    void load(const QDomNode& element) override { m_edit->setText(element.toElement().attribute("name")); }
    QDomElement save(QDomDocument& document) override
    {
        // The page name doubles as the tag name, so it has to be a valid XML name, without spaces.
        // createElement does not insert the element into the document; that is left to the caller.
        QDomElement e = document.createElement(pageName());
        e.setAttribute("name", m_edit->text());
        return e;
    }
    QString pageName() const override { return "Name"; }

private:
    QLineEdit* m_edit;
};

QPixmap swatch(const QColor& colour, const QString& text)
{
    QPixmap pixmap(48, 36);
    // A new pixmap holds undefined pixels until it is filled, so this comes before the text is
    // painted.
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

QPushButton* choice(const QColor& colour, const QString& text)
{
    auto* button = new QPushButton;
    button->setIcon(swatch(colour, text));
    // An icon is shrunk to fit with its proportions kept: the 48 by 36 swatch is limited by the
    // height of 28 and ends up about 37 wide. The button is returned without a parent.
    button->setIconSize(QSize(40, 28));
    button->setFixedSize(48, 36);
    return button;
}

} // namespace

// Qt Test runs initTestCase first, which settles where pictures go, and then the other private
// slots. Those build their widgets and pass each window to look(), which waits, grabs through
// grabOnScreen, checks the picture and saves it on request. The helpers are not slots, so Qt Test
// does not run them as tests.
class TestKitGallery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void controls();
    void indicators();
    void windows();
    void settingsDialog();

private:
    // A failed check in here returns from look() alone. The test is marked as failed, but the
    // calling slot carries on with its next line.
    void look(QWidget* widget, const QString& name);
    static QImage grabOnScreen(QWidget* widget);
    // Empty means that pictures are checked but not saved.
    QString m_dir;
};

void TestKitGallery::initTestCase()
{
    // An unset variable gives an empty string, which turns saving off. mkpath also creates missing
    // parent folders and accepts a folder that already exists.
    m_dir = qEnvironmentVariable("GW_GALLERY_DIR");
    if (!m_dir.isEmpty())
        QDir().mkpath(m_dir);
}

QImage TestKitGallery::grabOnScreen(QWidget* widget)
{
    // A grab of the screen shows what the window manager shows, overlays and
    // all; a widget grab renders only the widget.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry is in screen coordinates only for a top-level window, so pass
        // windows, menus or pop-ups here, not child widgets. Window id 0 stands for the whole
        // screen, from which this rectangle is cut.
        const QRect r = widget->frameGeometry();
        const QImage shot = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
        if (!shot.isNull())
            return shot;
    }
    // Reached without a primary screen or when the screen grab is null. This picture lacks the
    // window frame.
    return widget->grab().toImage();
}

void TestKitGallery::look(QWidget* widget, const QString& name)
{
    widget->show();
    // The screen grab would also catch another window lying on top, so the widget is brought to
    // the front first.
    widget->raise();
    QVERIFY(QTest::qWaitForWindowExposed(widget, 60000));
    QTest::qWait(200); // let animations settle for the picture
    // Something is drawn: not every pixel of one colour, once the X server
    // shows it, which on a busy machine may take a while.
    QImage image;
    // Each poll replaces the captured image, so after the wait it holds the last grab, the one
    // that is checked and saved below. A null grab counts as not drawn yet and is tried again.
    const auto drawn = [&] {
        image = grabOnScreen(widget);
        if (image.isNull())
            return false;
        const QRgb first = image.pixel(0, 0);
        // Compares every second pixel of every second row with the top left corner and stops at
        // the first difference. A 4 by 4 image needs at most four reads; a mark lying wholly on
        // odd rows or columns goes unnoticed.
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    };
    // Polls with events still being processed, so pending paints get through, and gives up after a
    // minute.
    const bool varied = QTest::qWaitFor(drawn, 60000);
    // Checked before the blank test so that a grab that never worked is not reported as a blank
    // widget.
    QVERIFY2(!image.isNull(), qPrintable(name));
    QVERIFY2(varied, qPrintable(name + " is blank"));
    // Comes after the checks, so a blank picture is not written. The suffix selects the PNG
    // format.
    if (!m_dir.isEmpty())
        image.save(m_dir + "/" + name + ".png");
}

void TestKitGallery::controls()
{
    QWidget window;
    window.setWindowTitle("Controls");
    window.move(20, 20);
    // Widgets added to the form become children of the window on the stack and are deleted with it
    // when the slot ends.
    auto* form = new QFormLayout(&window);

    auto* radio = new RadioBox(QBoxLayout::LeftToRight);
    for (const char* text : { "Small", "Medium", "Large" })
        radio->addButton(new QPushButton(text));
    form->addRow("RadioBox", radio);

    auto* ultra = new UltraRadioBox;
    QPushButton* red = choice(QColor(200, 40, 40), "R");
    QPushButton* green = choice(QColor(40, 160, 40), "G");
    QPushButton* blue = choice(QColor(40, 40, 200), "B");
    ultra->addButton(red, "Red");
    ultra->addButton(green, "Green");
    ultra->addButton(blue, "Blue");
    ultra->selectButton(green);
    form->addRow("UltraRadioBox", ultra);

    auto* date = new DateWidget(0);
    date->setDay(17);
    date->setMonth(12);
    date->setYear(1990);
    form->addRow("DateWidget", date);

    auto* community = new CommunityButton;
    community->setText("Community");
    form->addRow("CommunityButton", community);

    auto* menuButton = new MenuButton("");
    menuButton->setFixedSize(80, 40);
    menuButton->setStyleSheet("QPushButton { background: #3a6ea5; border: none; }");
    form->addRow("MenuButton", menuButton);

    // Shown in two states, idle with a label and running at 45, so that both looks appear in one
    // picture.
    auto* idle = new ComboProgress;
    idle->label()->setText("Ready");
    form->addRow("ComboProgress idle", idle);
    auto* running = new ComboProgress;
    running->slotSetProgress(45);
    form->addRow("ComboProgress 45", running);

    auto* check = new CheckButton;
    check->setText("CheckButton");
    check->setChecked(true);
    form->addRow("CheckButton", check);

    auto* sw = new AniSwitch;
    sw->setFixedSize(120, 28);
    // The selectors go by object name, so they apply only as long as the switch's parts carry
    // exactly these names.
    sw->setStyleSheet("#AniSwitchOnArea { background: #2e8b57; } #AniSwitchOffArea { background: #8b2e2e; }"
                      "#AniSwitchHandler { background: #dddddd; border: 1px solid #555; }");
    form->addRow("AniSwitch", sw);

    auto* search = new SearchFilter;
    search->setStyleSheet("QLineEdit { background: #444; color: white; }");
    form->addRow("SearchFilter", search);
    auto* searchTyped = new SearchFilter;
    searchTyped->setText("sunset");
    form->addRow("SearchFilter typed", searchTyped);

    auto* email = new EmailEdit;
    email->setText("ann@example.com");
    form->addRow("EmailEdit", email);

    auto* combo = new QComboBox;
    combo->addItems({ "JPEG", "PNG", "TIFF" });
    combo->setFixedSize(120, 30);
    // installEventFilter does not take ownership of the filter, which is handed the combo box in
    // its constructor.
    combo->installEventFilter(new ComboBoxFilter(combo));
    form->addRow("ComboBoxFilter", combo);

    auto* sim = new MobileSimulator;
    sim->setFrameShape(QFrame::Box);
    sim->setWidget(new QLabel("MobileSimulator content"));
    form->addRow("MobileSimulator", sim);

    auto* dirs = new DirView;
    dirs->setFixedSize(260, 120);
    form->addRow("DirView", dirs);

    // Shown and awaited here although look() does the same, because the switch is initialised
    // between the two.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    // Runs once the window is exposed and the layout has placed the switch at its fixed 120 by 28,
    // and before the picture is taken.
    sw->init(true, true);
    look(&window, "controls");

    // The ultra radio box's pop-up under the box.
    QTest::mouseClick(ultra, Qt::LeftButton);
    // Checked without waiting, so the click has to open the pop-up directly.
    QVERIFY(ultra->popup()->isVisible());
    look(ultra->popup(), "ultraradiobox-popup");
    // Closed before the menu opens, so that it cannot get into the next screen grab.
    ultra->hidePopup();
    // Maps the button's bottom left corner to the screen, so the menu opens right below it.
    // popup() returns at once, where exec() would block and look() could not run.
    community->menu()->popup(community->mapToGlobal(QPoint(0, community->height())));
    look(community->menu(), "communitybutton-menu");
    community->menu()->hide();
}

void TestKitGallery::indicators()
{
    QWidget window;
    window.setWindowTitle("Indicators");
    window.move(20, 20);
    auto* layout = new QVBoxLayout(&window);
    auto* round = new RoundProgress;
    round->setFixedSize(140, 140);
    round->setValue(65);
    layout->addWidget(round);
    // The same control in a wide 240 by 80 box, next to the square one above, shows how it deals
    // with uneven sides.
    auto* wide = new RoundProgress;
    wide->setFixedSize(240, 80);
    wide->setValue(25);
    layout->addWidget(wide);
    // This bar is given a text but no value, in contrast to the one below, which is set to 60.
    auto* stripes = new SimpleProgress;
    stripes->setFixedWidth(300);
    stripes->setText("Looking for photos...");
    layout->addWidget(stripes);
    auto* bar = new SimpleProgress;
    bar->setFixedWidth(300);
    bar->setValue(60);
    bar->setText("Exporting IMG_2041.jpg 60%");
    layout->addWidget(bar);
    look(&window, "indicators");

    WaitLabel wait("Please wait...");
    // The first window stays on screen at (20, 20) until the slot ends, so the later ones are
    // moved away from it.
    wait.move(400, 40);
    look(&wait, "waitlabel");

    UpdateIndicationDialog update;
    update.setText("Checking for updates...");
    update.move(400, 400);
    look(&update, "updateindication");
}

void TestKitGallery::windows()
{
    TopWidget top(true);
    top.setTitle("Frameless window");
    QPixmap icon(32, 32);
    icon.fill(QColor(230, 160, 30));
    top.setIcon(icon);
    top.contentLayout()->addWidget(new QLabel("The body of a window built on TopWidget"));
    top.setStyleSheet(
        "#TopWidgetTitle { background: #2b2b2b; color: white; } #TopOverWidget { background: #eeeeee; }");
    top.resize(360, 140);
    top.move(30, 30);
    QPixmap badge(40, 20);
    badge.fill(QColor(30, 150, 220));
    top.setOverlayPixmap(badge, QPoint(20, 20));
    top.show();
    top.raise();
    // update() only queues a repaint, which is carried out when look() lets events run.
    top.titleLabel()->update();
    look(&top, "topwidget");
    // Has to be checked while the window is still up, after look() has shown it and let it paint.
    QVERIFY(top.titleLabel()->overlay()->isVisible());

    // The counterpart to the window above: built with false and given no icon, overlay or style
    // sheet.
    TopWidget plain(false);
    plain.setTitle("Without a style sheet");
    plain.contentLayout()->addWidget(new QLabel("Body"));
    plain.resize(300, 80);
    plain.move(420, 30);
    look(&plain, "topwidget-plain");

    // The title bar is pictured on its own, inside a plain widget that serves as its window.
    QWidget holder;
    holder.move(30, 300);
    auto* layout = new QVBoxLayout(&holder);
    auto* title = new WindowTitle;
    title->setStyleSheet(
        "#WindowTitleBar { background: #333; } QPushButton { background: #666; min-width: 24px; "
        "min-height: 24px; border: 1px solid #999; } #CloseButton { background: #c0392b; }"
        "#AlwaysOptimizeButton:checked { background: #2e8b57; }");
    // The layout has no parent widget yet, so the label gets its parent once the layout is placed
    // inside the title bar. Its text is white to stand out from the dark bar.
    auto* tools = new QHBoxLayout;
    auto* name = new QLabel("IMG_2041.jpg");
    name->setStyleSheet("color: white;");
    tools->addWidget(name);
    title->setToolsLayout(tools);
    layout->addWidget(title);
    holder.resize(480, 60);
    look(&holder, "windowtitle");

    LinkDialog link;
    link.move(500, 30);
    look(&link, "linkdialog");
}

void TestKitGallery::settingsDialog()
{
    SettingsDialog dialog;
    auto* page = new NamePage;
    // A static call that names no dialog, made after the dialog was constructed; the tab count
    // below expects the page to turn up in that existing dialog.
    SettingsDialog::registerPage("General", page);
    dialog.resize(420, 260);
    dialog.move(40, 40);
    look(&dialog, "settingsdialog");
    // Counted after look(), when the dialog has been shown: one registered page has to give
    // exactly one tab.
    QCOMPARE(dialog.tabWidget()->count(), 1);
}

// Unlike the plain GW_TEST_MAIN, this form also names the application class, so the kit's widgets
// run under QMWidgets::App.
GW_TEST_MAIN_APP(TestKitGallery, QMWidgets::App)
#include "tst_kitgallery.moc"
