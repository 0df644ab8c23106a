#include "flow/FlowPanel.h"

#include "BoundedFile.h"
#include "dialogs/InputDialog.h"
#include "dialogs/MMessageBox.h"
#include "flow/FavoritesDeleteDlg.h"
#include "flow/FlowDocument.h"
#include "flow/NodesTabBar.h"
#include "flow/TabLabel.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeHost.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString flowSuffix = QStringLiteral(".flow");
// A document places at most this many operations.
const int maxPositions = 100;

// A flow document written whole or not at all: written beside the target
// and renamed over it at the end, so a failed write never leaves a
// half-written flow in place of a good one. The rename would put a file in
// place of a FIFO or device of that name.
bool writeFlowFile(const QString& path, const QString& text)
{
    if (!mayReplaceWithFile(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// What a flow file read on a worker gives the GUI thread.
struct LoadedFlow {
    bool readable = false;
    QMap<int, FlowOperation> operations;
};

LoadedFlow readFlowFile(const QString& path)
{
    LoadedFlow loaded;
    QByteArray bytes;
    if (readRegularFile(path, maximumFlowFileBytes, bytes) != FileReadStatus::Ok)
        return loaded;
    loaded.readable = readFlowDocument(flowFileText(bytes), loaded.operations);
    // The parser may hand a long text (a logo's data URI) over in pieces,
    // which reading an element's text joins into a copy: joined here, the
    // window's thread takes the one piece as it stands.
    for (FlowOperation& operation : loaded.operations)
        operation.parameters.normalize();
    return loaded;
}

} // namespace

FlowPanel::FlowPanel(NodeHost* optionsPanel, QWidget* parent)
    : QFrame(parent)
    , optionsPanel(optionsPanel)
{
    setObjectName(QStringLiteral("FlowPanel"));
    setFixedHeight(165);
    // The signals name the map by its alias, and whatever reads their
    // arguments by type name (queued connections, signal spies) looks it up
    // by that name.
    qRegisterMetaType<FlowMap>("FlowMap");

    deleteDialog = std::make_unique<FavoritesDeleteDlg>();

    buildTabBar();
    QHBoxLayout* buttonRow = buildButtonRow();
    layoutPanel(buttonRow);

    removeButton->setEnabled(false);
    if (saveAction)
        saveAction->setEnabled(false);
}

void FlowPanel::buildTabBar()
{
    tabBar = new NodesTabBar;
    tabBar->setMovable(true);
    tabBar->setUsesScrollButtons(true);
    // Tabs side by side from the left, as a flow reads, rather than spread
    // over the whole strip.
    tabBar->setExpanding(false);
    tabBar->setMinimumHeight(70);
    connect(tabBar, &NodesTabBar::tabClicked, this, &FlowPanel::slotTabClicked);
    connect(tabBar, &NodesTabBar::countChanged, this, &FlowPanel::slotNodesCountChanged);
    connect(tabBar, &QTabBar::tabMoved, this, &FlowPanel::slotTabMoved);
}

QHBoxLayout* FlowPanel::buildButtonRow()
{
    auto* addButton = new QPushButton(QStringLiteral("+"));
    auto* flowsButton = new QPushButton(QStringLiteral("Flows"));
    auto* runBatchButton = new QPushButton(QStringLiteral("Export Results"));
    runBatchButton->setObjectName(QStringLiteral("RunBatchButton"));
    runBatchButton->setToolTip(tr("Export the resulted photos to the separate folder"));
    runBatchButton->setFlat(true);
    auto* exportSettingsButton = new QPushButton;
    exportSettingsButton->setObjectName(QStringLiteral("ExportSettingsButton"));
    exportSettingsButton->setToolTip(tr("Export Settings"));
    exportSettingsButton->setFlat(true);

    removeButton = new QPushButton(QStringLiteral("-"));
    connect(removeButton, &QPushButton::clicked, this, &FlowPanel::slotRemoveNode);
    connect(runBatchButton, &QPushButton::clicked, this, &FlowPanel::slotRunBatch);
    connect(exportSettingsButton, &QPushButton::clicked, this, &FlowPanel::slotShowSettings);

    addButton->setFlat(true);
    removeButton->setFlat(true);
    flowsButton->setFlat(true);
    addButton->setObjectName(QStringLiteral("PushButtonAdd"));
    removeButton->setObjectName(QStringLiteral("PushButtonRemove"));
    flowsButton->setObjectName(QStringLiteral("PushButton"));
    addButton->setToolTip(tr("Add node"));
    removeButton->setToolTip(tr("Remove selected node"));
    addButton->setFixedSize(40, 40);
    removeButton->setFixedSize(40, 40);
    flowsButton->setFixedHeight(40);
    connect(addButton, &QPushButton::clicked, this, &FlowPanel::slotAddWaterMarkNode);

    buildFlowsMenu(flowsButton);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(3);
    buttonRow->setContentsMargins(1, 1, 1, 1);
    buttonRow->addWidget(addButton);
    buttonRow->addWidget(removeButton);
    buttonRow->addWidget(flowsButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(exportSettingsButton);
    buttonRow->addSpacing(3);
    buttonRow->addWidget(runBatchButton);
    return buttonRow;
}

void FlowPanel::buildFlowsMenu(QPushButton* flowsButton)
{
    favoritesMenu = new QMenu(flowsButton);
    favoritesMenu->setObjectName(QStringLiteral("FavoritesMenu"));
    updateFavoritesMenu();
    // Flow files arrive in the folder from outside (received from someone,
    // copied in by hand): the menu lists the folder as it is when it opens.
    connect(favoritesMenu, &QMenu::aboutToShow, this, &FlowPanel::updateFavoritesMenu);
    flowsButton->setMenu(favoritesMenu);
}

void FlowPanel::layoutPanel(QHBoxLayout* buttonRow)
{
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(0);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->addWidget(tabBar);

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("FlowPanelFrame"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(3);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    frameLayout->addLayout(buttonRow);
    frameLayout->addStretch(1);
    frameLayout->addLayout(tabRow);

    auto* layout = new QHBoxLayout(this);
    if (QMWidgets::App::isSmallScreen()) {
        layout->setSpacing(1);
        layout->setContentsMargins(1, 1, 1, 1);
    }
    layout->addWidget(frame);
}

FlowPanel::~FlowPanel()
{
    // A load or save still running tells nobody; the cursor is the
    // program's, not the panel's.
    if (busy)
        QApplication::restoreOverrideCursor();
}

BaseNode* FlowPanel::addNode(const QString& operationName)
{
    BaseNode* node = optionsPanel->createNode(operationName);
    if (!node)
        return nullptr;

    const int index = tabBar->addTab(QIcon(nodeIcon(operationName)), operationName);
    tabBar->setTabToolTip(index, operationName);
    flow[index] = node;

    auto* label = new TabLabel;
    label->setFixedSize(70, 70);
    tabBar->setTabButton(index, QTabBar::LeftSide, label);

    tabBar->setCurrentIndex(index);
    tabLabels[node] = label;
    connect(node, &BaseNode::previewChanged, this, &FlowPanel::slotNodePreviewChanged);
    return node;
}

QStringList FlowPanel::nodeNames() const
{
    QStringList names;
    for (int index = 0; index < tabBar->count(); ++index)
        names << tabBar->tabText(index);
    return names;
}

int FlowPanel::currentIndex() const
{
    return tabBar->currentIndex();
}

void FlowPanel::setCurrentIndex(int index)
{
    tabBar->setCurrentIndex(index);
}

void FlowPanel::slotAddWaterMarkNode()
{
    addNode(QStringLiteral("Watermark"));
    emit flowChanged(flow);
}

void FlowPanel::slotAddNode()
{
    if (auto* action = qobject_cast<QAction*>(sender()))
        addNode(action->text());
    emit flowChanged(flow);
}

void FlowPanel::slotAddBrevantNodes()
{
    addNode(QStringLiteral("Crop"));
    addNode(QStringLiteral("Resize"));
    emit flowChanged(flow);
}

void FlowPanel::slotRemoveNode()
{
    const int removedAt = tabBar->currentIndex();
    const int count = flow.size();
    if (removedAt < 0 || removedAt >= count)
        return;

    // The nodes behind the removed one move up by one position.
    FlowMap remaining;
    for (int position = 0; position < removedAt; ++position)
        remaining[position] = flow.value(position);
    for (int position = removedAt; position < count - 1; ++position)
        remaining[position] = flow.value(position + 1);

    // The tab bar hides the tab's label and deletes it later.
    tabBar->removeTab(removedAt);
    BaseNode* removed = flow.value(removedAt);
    tabLabels.remove(removed);
    flow = remaining;

    const int current = removedAt < count - 1 ? removedAt : count - 2;
    if (current >= 0)
        tabBar->setCurrentIndex(current);
    emit nodeRemoved(flow, removed, flow.value(current));
}

void FlowPanel::slotNewFavorite()
{
    const int count = tabBar->count();
    for (int removal = 0; removal < count; ++removal)
        slotRemoveNode();
    flow.clear();
    tabLabels.clear();
}

void FlowPanel::slotTabMoved(int from, int to)
{
    const int count = flow.size();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // The tab bar moved the tab at `from` to `to` and shifted the tabs
    // between; a drag reports one step at a time, a programmatic move may
    // jump several positions at once.
    QList<BaseNode*> order = flow.values();
    order.move(from, to);
    for (int position = 0; position < count; ++position)
        flow[position] = order.at(position);
    emit flowChanged(flow);
}

void FlowPanel::slotTabClicked()
{
    const int current = tabBar->currentIndex();
    if (flow.contains(current))
        emit showOptions(flow.value(current));
}

void FlowPanel::slotNodePreviewChanged(const QImage& image)
{
    auto* node = qobject_cast<BaseNode*>(sender());
    if (!node)
        return;
    if (TabLabel* label = tabLabels.value(node))
        label->setScaledPixmap(QPixmap::fromImage(image));
}

void FlowPanel::slotNodesCountChanged(int count)
{
    removeButton->setEnabled(count != 0);
    if (saveAction)
        saveAction->setEnabled(count != 0);
}

void FlowPanel::slotRunBatch()
{
    emit runBatch();
}

void FlowPanel::slotShowSettings()
{
    emit showSettings();
}

void FlowPanel::slotGotoPresetsLocation()
{
    Os::showInFolder(flowsLocation());
}

bool FlowPanel::saveFlow(const QString& fileName)
{
    return writeFlowFile(flowsLocation() + fileName, flowDocumentText(flow));
}

void FlowPanel::saveFlowInBackground(const QString& fileName, std::function<void(bool saved)> done)
{
    setBusy(true);
    // The folder is made here, where the menu finds it too.
    const QString path = flowsLocation() + fileName;
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
        watcher->deleteLater();
        setBusy(false);
        if (done)
            done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(
        [path, snapshot = flowSnapshot(flow)] { return writeFlowFile(path, flowDocumentText(snapshot)); }));
}

void FlowPanel::warnUnreadable()
{
    QMWidgets::MMessageBox::warning(
        this, tr("Warning"), tr("Can not read the flow. The current flow is kept."), QMessageBox::Ok);
}

void FlowPanel::setBusy(bool on)
{
    if (busy == on)
        return;
    busy = on;
    // Nothing here may change the flow meanwhile: a load would replace the
    // change, a save would not hold it, an export would run the old flow.
    setEnabled(!on);
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool FlowPanel::loadFlow(const QString& text)
{
    // Parsed before anything is cleared: a document that cannot be read must
    // not cost the user the flow on screen.
    QMap<int, FlowOperation> operations;
    if (!readFlowDocument(text, operations)) {
        warnUnreadable();
        return false;
    }
    applyOperations(operations);
    return true;
}

void FlowPanel::loadFlowFileInBackground(const QString& path)
{
    setBusy(true);
    auto* watcher = new QFutureWatcher<LoadedFlow>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        const LoadedFlow loaded = watcher->result();
        setBusy(false);
        if (!loaded.readable)
            warnUnreadable();
        else
            applyOperations(loaded.operations);
    });
    watcher->setFuture(QtConcurrent::run([path] { return readFlowFile(path); }));
}

void FlowPanel::applyOperations(const QMap<int, FlowOperation>& operations)
{
    slotNewFavorite();
    int taken = 0;
    for (int position = 0; position < maxPositions && taken < operations.size(); ++position) {
        const auto entry = operations.constFind(position);
        if (entry == operations.constEnd())
            continue;
        ++taken;
        if (BaseNode* node = addNode(entry->name))
            node->loadFromDom(entry->parameters);
    }
    emit flowChanged(flow);
}

void FlowPanel::updateFavoritesMenu()
{
    favoritesMenu->clear();
    favoritesMenu->addAction(
        QIcon(QStringLiteral(":/new.png")), tr("&Clear"), this, &FlowPanel::slotNewFavorite);
    saveAction = favoritesMenu->addAction(
        QIcon(QStringLiteral(":/save.png")), tr("&Save..."), this, &FlowPanel::slotSaveFlow);
    saveAction->setEnabled(tabBar->count() != 0);
    favoritesMenu->addAction(
        QIcon(QStringLiteral(":/delete.png")), tr("&Delete..."), this, &FlowPanel::slotDeleteFavorite);
    favoritesMenu->addAction(QIcon(QStringLiteral(":/GotoIcon.png")), tr("&Go To Flows Location"), this,
        &FlowPanel::slotGotoPresetsLocation);
    favoritesMenu->addSeparator();

    deleteDialog->clearFlows();
    const QStringList favourites = QDir(flowsLocation())
                                       .entryList(QStringList { QStringLiteral("*") + flowSuffix },
                                           QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& fileName : favourites) {
        favoritesMenu->addAction(fileName, this, &FlowPanel::slotLoadFavorite);
        deleteDialog->addFlow(fileName);
    }
}

void FlowPanel::slotLoadFavorite()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action || busy)
        return;
    loadFlowFileInBackground(flowsLocation() + action->text());
}

void FlowPanel::slotSaveFlow()
{
    if (busy)
        return;
    QString name;
    for (;;) {
        bool ok = false;
        name = QMWidgets::InputDialog::getText(
            this, tr("Save Flow"), tr("Flow's Name:"), QLineEdit::Normal, name, &ok);
        if (!ok)
            return;
        if (name.isEmpty()) {
            QMWidgets::MMessageBox::warning(
                this, tr("Warning"), tr("Can not create the flow without name"), QMessageBox::Ok);
            return;
        }
        // The name becomes a file in the flows folder and nowhere else.
        if (isAllowedFlowName(name))
            break;
        // Asked again with the name as typed, to be mended rather than
        // typed anew.
        QMWidgets::MMessageBox::warning(this, tr("Warning"),
            tr("Can not create the flow with the name \"%1\".\nA flow's name can not contain \"/\", \"\\\" "
               "or the NUL character, nor start with \".\".")
                .arg(name),
            QMessageBox::Ok);
    }
    if (!name.endsWith(flowSuffix))
        name += flowSuffix;

    if (QFile::exists(flowsLocation() + name)) {
        const int answer = QMWidgets::MMessageBox::warning(this, tr("Warning"),
            tr("The flow the with name \"") + name + tr("\" already exists.\nOverwrite?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    saveFlowInBackground(name, [this, name](bool saved) {
        if (!saved) {
            QMWidgets::MMessageBox::warning(
                this, tr("Warning"), tr("Can not save the flow \"%1\"").arg(name), QMessageBox::Ok);
            return;
        }
        updateFavoritesMenu();
    });
}

void FlowPanel::slotDeleteFavorite()
{
    if (deleteDialog->exec() != QDialog::Accepted)
        return;
    const QString name = deleteDialog->selectedFlow();
    if (name.isEmpty())
        return;
    const int answer = QMWidgets::MMessageBox::warning(this, tr("Warning"),
        tr("Remove the flow:\n \"") + name + QStringLiteral("\"?"), QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    QFile::remove(flowsLocation() + name);
    updateFavoritesMenu();
}
