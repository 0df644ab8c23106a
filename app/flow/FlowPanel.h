#pragma once

#include "flow/FlowDocument.h"
#include "nodes/BaseNode.h"

#include <QAction>
#include <QDomElement>
#include <QDomNode>
#include <QFrame>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class FavoritesDeleteDlg;
class NodeHost;
class NodesTabBar;
class QHBoxLayout;
class QMenu;
class QPushButton;
class TabLabel;

// The strip under the node options where the user builds the operations
// flow: one tab per node with its output's thumbnail, buttons to add and
// remove nodes, the "Flows" menu of saved flow documents, the export
// settings and the export. The panel owns the flow map (position → node,
// keys exactly 0..n−1, never null) and publishes every change of it; the
// node host (the options panel) makes and owns the nodes themselves.
class FlowPanel : public QFrame {
    Q_OBJECT
public:
    explicit FlowPanel(NodeHost* optionsPanel, QWidget* parent = nullptr);
    ~FlowPanel() override;

    // Appends a node of that operation; null (and nothing added) for a name
    // no node kind carries. Emits nothing: callers publish when done.
    BaseNode* addNode(const QString& operationName);

    QStringList nodeNames() const;
    int currentIndex() const;
    void setCurrentIndex(int index);

    // Flow documents. saveFlow writes the flow to the flows folder under
    // that file name and tells whether the file was written. loadFlow
    // replaces the flow with the document's; a text that is no XML leaves
    // the flow as it was, says so and returns false.
    bool saveFlow(const QString& fileName);
    bool loadFlow(const QString& text);
    // The same away from the GUI thread, which only takes the nodes'
    // parameters before and builds the nodes after: a flow with a large
    // logo is megabytes of text. Meanwhile the panel is disabled and the
    // cursor busy. The load says what loadFlow says of a document it cannot
    // read; the save tells `done`, on the GUI thread, whether it wrote the
    // file (not called when the panel is gone by then).
    void loadFlowFileInBackground(const QString& path);
    void saveFlowInBackground(const QString& fileName, std::function<void(bool saved)> done);
    // A load or save runs.
    bool isBusy() const { return busy; }
    void updateFavoritesMenu();

    const FlowMap& flowMap() const { return flow; }
    NodesTabBar* nodesTabBar() const { return tabBar; }
    TabLabel* tabLabel(BaseNode* node) const { return tabLabels.value(node); }
    QMenu* flowsMenu() const { return favoritesMenu; }
    QAction* saveFlowAction() const { return saveAction; }
    QPushButton* removeNodeButton() const { return removeButton; }
    FavoritesDeleteDlg* flowsDeleteDialog() const { return deleteDialog.get(); }

signals:
    void showOptions(BaseNode* node);
    void flowChanged(FlowMap flow);
    void nodeRemoved(FlowMap flow, BaseNode* removed, BaseNode* current);
    void runBatch();
    void showSettings();

public slots:
    void slotTabClicked();
    void slotAddBrevantNodes();

private slots:
    void slotTabMoved(int from, int to);
    void slotAddNode();
    void slotAddWaterMarkNode();
    void slotNewFavorite();
    void slotSaveFlow();
    void slotLoadFavorite();
    void slotDeleteFavorite();
    void slotRemoveNode();
    void slotNodesCountChanged(int count);
    void slotRunBatch();
    void slotGotoPresetsLocation();
    void slotShowSettings();
    void slotNodePreviewChanged(const QImage& image);

private:
    void buildTabBar();
    void setBusy(bool on);
    void applyOperations(const QMap<int, FlowOperation>& operations);
    void warnUnreadable();
    QHBoxLayout* buildButtonRow();
    void buildFlowsMenu(QPushButton* flowsButton);
    void layoutPanel(QHBoxLayout* buttonRow);

    NodeHost* optionsPanel;
    QMap<BaseNode*, TabLabel*> tabLabels;
    FlowMap flow;
    NodesTabBar* tabBar;
    QMenu* favoritesMenu;
    QPointer<QAction> saveAction;
    QPushButton* removeButton;
    // A window of its own, made once and reused.
    std::unique_ptr<FavoritesDeleteDlg> deleteDialog;
    bool busy = false;
};
