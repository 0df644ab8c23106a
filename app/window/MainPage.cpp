#include "window/MainPage.h"

#include "flow/FlowPanel.h"
#include "frame/App.h"
#include "frame/GuardedDialog.h"
#include "promotion/PromoAdsBar.h"
#include "promotion/PromoMenuBar.h"
#include "window/AppSettingsDialog.h"
#include "window/Creator.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// File-open requests that arrive closer together than this are one batch
// of photos.
const int gatheringMs = 100;

} // namespace

MainPage::MainPage(QWidget* parent)
    : QMWidgets::PromoMainPage(parent, false)
{
    const QMWidgets::App* app = QMWidgets::App::instance();
    const bool promoted = app && app->hasPromotedApp();
    setFixedSize(pageSize(QMWidgets::App::desktopSize().width(), promoted));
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
}

QSize MainPage::pageSize(int desktopWidth, bool promotedApp)
{
    // The same steps as the preview boxes', which the page has to hold.
    if (desktopWidth <= 1024)
        return QSize(620, promotedApp ? 601 : 573);
    if (desktopWidth <= 1280)
        return QSize(690, promotedApp ? 711 : 673);
    return QSize(735, promotedApp ? 826 : 795);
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
