#include "window/MainPage.h"

#include "flow/FlowPanel.h"
#include "frame/App.h"
#include "frame/GuardedDialog.h"
#include "promotion/PromoAdsBar.h"
#include "promotion/PromoMenuBar.h"
#include "window/AppSettingsDialog.h"
#include "window/CommonData.h"
#include "window/Creator.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// File-open requests that arrive closer together than this are one batch
// of photos.
const int gatheringMs = 100;

} // namespace

MainPage::MainPage(QWidget* parent)
    : QMWidgets::PromoMainPage(parent, false)
{
    const QMWidgets::App* app = QMWidgets::App::instance();
    const bool promoted = pageHasPromotedApp();
    chosenSize = pageSize(workAreaSize(), promoted);
    setFixedSize(chosenSize);
    setObjectName(QStringLiteral("MainPage"));

    buildPanels();
    buildFileOpening(app);
    buildSettingsButton();
    layoutPage(promoted);
}

void MainPage::buildPanels()
{
    // The options panel first: the other panels are built around it.
    optionsPanel = new NodesOptionsPanel;
    creator = new Creator(optionsPanel);
    representor = new Representor(optionsPanel);
    flowPanel = new FlowPanel(optionsPanel);

    connect(representor, &Representor::next, creator, &Creator::slotNext);
    connect(representor, &Representor::previous, creator, &Creator::slotPrevious);
    connect(creator, &Creator::imageChanged, representor, &Representor::slotSetImage);
    connect(creator, &Creator::photoProblemChanged, representor, &Representor::slotSetPhotoProblem);
    connect(flowPanel, &FlowPanel::showOptions, optionsPanel, &NodesOptionsPanel::slotShowOptions);
    connect(flowPanel, &FlowPanel::flowChanged, optionsPanel, &NodesOptionsPanel::slotFlowChanged);
    connect(flowPanel, &FlowPanel::nodeRemoved, optionsPanel, &NodesOptionsPanel::slotNodeRemoved);
    connect(
        representor, &Representor::realSizeRequired, optionsPanel, &NodesOptionsPanel::slotParametersChanged);
    connect(flowPanel, &FlowPanel::runBatch, representor, &Representor::slotRunBatchClicked);
    connect(flowPanel, &FlowPanel::showSettings, this, &MainPage::slotShowSettings);
}

void MainPage::buildFileOpening(const QMWidgets::App* app)
{
    openTimer = new QTimer(this);
    openTimer->setInterval(gatheringMs);
    connect(openTimer, &QTimer::timeout, this, &MainPage::slotOpenFiles);

    if (app)
        connect(app, &QMWidgets::App::fileOpenRequest, this, &MainPage::slotFileOpenRequest);
}

void MainPage::buildSettingsButton()
{
    menuBar()->hideMoreAppsButton();

    // The way to the settings that users see is the flow panel's export
    // settings button; this one only keeps the menu bar's place for it.
    settingsButton = new QPushButton;
    settingsButton->setFlat(true);
    settingsButton->setObjectName(QStringLiteral("SettingsButton"));
    menuBar()->addButton(settingsButton);
    settingsButton->hide();
    connect(settingsButton, &QPushButton::clicked, this, &MainPage::slotShowSettings);
}

void MainPage::layoutPage(bool promoted)
{
    auto* middleRow = new QHBoxLayout;
    middleRow->addStretch(1);
    middleRow->addWidget(creator);
    middleRow->addWidget(representor);
    middleRow->addStretch(1);

    optionsLayout = new QHBoxLayout;
    optionsLayout->setSpacing(0);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(optionsPanel);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(menuBar());
    layout->addLayout(middleRow);
    layout->addLayout(optionsLayout);
    layout->addWidget(flowPanel);

    if (promoted) {
        QMWidgets::PromoAdsBar* bar = adsBar();
        layout->addWidget(bar);
        bar->setInterval(180000);
        bar->setMaxAds(-1);
        bar->setHideOnClose(true);
        bar->setMinimumHeight(35);
    }

    setLayout(layout);
    if (size() != pageStepSize(pageStep(workAreaSize(), promoted), promoted))
        scrollBelowMenuBar();
}

void MainPage::scrollBelowMenuBar()
{
    if (scroller)
        return;
    // A page of its step's size is laid out as it always was, its panels
    // filling it to its border. A smaller one holds the panels below the
    // menu bar in a scroll area: what does not fit is a scroll away.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("PageBody"));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(layout->spacing());
    // The photo panels' row, the options row and the flow panel, in order.
    for (int taken = 0; taken < 3; ++taken) {
        QLayoutItem* item = layout->takeAt(1);
        if (QLayout* row = item->layout()) {
            row->setParent(nullptr);
            bodyLayout->addLayout(row);
        } else {
            bodyLayout->addWidget(item->widget());
            delete item;
        }
    }
    scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("PageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(body);
    // The page's own background shows through, as it does where nothing
    // scrolls (setWidget turned the body's filling on).
    scroller->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    layout->insertWidget(1, scroller);
}

QSize MainPage::pageSize(const QSize& workArea, bool promotedApp)
{
    const QSize page = pageStepSize(pageStep(workArea, promotedApp), promotedApp);
    // Without a screen to go by, the smallest step.
    return workArea.isEmpty() ? page : page.boundedTo(workArea);
}

QSize MainPage::fittedSize(const QSize& page, const QSize& workArea, const QMargins& frame)
{
    const QSize room = workArea.shrunkBy(frame);
    return workArea.isEmpty() ? page : page.boundedTo(room.expandedTo(QSize(1, 1)));
}

void MainPage::fitIntoWorkArea()
{
    // The window manager's frame is known only some time after the window
    // is shown; a page that fits with it is left as it is. Once it was
    // fitted to its frame, the window goes wherever the user moves it.
    const QWindow* window = windowHandle();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!framePending || !isWindow() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = window->frameMargins();
    if (!frame.isNull())
        framePending = false;
    const QSize fitted = fittedSize(chosenSize, area.size(), frame);
    if (fitted != size()) {
        setFixedSize(fitted);
        scrollBelowMenuBar();
    }
    // The whole window, frame and all, inside the work area.
    const QSize outer = fitted.grownBy(frame);
    const QPoint inside(qBound(area.left(), pos().x(), qMax(area.left(), area.right() + 1 - outer.width())),
        qBound(area.top(), pos().y(), qMax(area.top(), area.bottom() + 1 - outer.height())));
    if (inside != pos())
        move(inside);
}

void MainPage::openFiles(const QList<QUrl>& urls)
{
    if (!urls.isEmpty())
        creator->setItems(urls);
    if (isMinimized())
        showNormal();
    else
        show();
}

void MainPage::resizeEvent(QResizeEvent* event)
{
    QMWidgets::PromoMainPage::resizeEvent(event);
}

void MainPage::showEvent(QShowEvent* event)
{
    QMWidgets::PromoMainPage::showEvent(event);
    framePending = true;
    fitIntoWorkArea();
}

void MainPage::moveEvent(QMoveEvent* event)
{
    QMWidgets::PromoMainPage::moveEvent(event);
    // Also when the window manager has framed the window.
    fitIntoWorkArea();
}

void MainPage::slotShowSettings()
{
    // The button is the dialog's parent and may go while the dialog is open.
    QMWidgets::GuardedDialog<AppSettingsDialog> dialog(settingsButton);
    // A changed output format or background changes what the preview shows.
    if (dialog.exec() == QDialog::Accepted)
        optionsPanel->slotParametersChanged();
}

void MainPage::slotFileOpenRequest(const QString& path)
{
    pendingUrls.append(QUrl::fromLocalFile(path));
    openTimer->stop();
    openTimer->start();
}

void MainPage::slotOpenFiles()
{
    // Taken before they are handed on: the render behind openFiles lets
    // events run, and a request arriving then starts the next batch.
    const QList<QUrl> urls = pendingUrls;
    pendingUrls.clear();
    openTimer->stop();
    openFiles(urls);
}
