#pragma once

#include "promotion/PromoMainPage.h"

#include <QList>
#include <QMargins>
#include <QSize>
#include <QUrl>

class Creator;
namespace QMWidgets {
class App;
}
class FlowPanel;
class NodesOptionsPanel;
class QHBoxLayout;
class QPushButton;
class QScrollArea;
class QTimer;
class Representor;

// The program's working window: the menu bar, the "Original" and "Result"
// panels side by side, the node options under them and the flow panel at
// the bottom, plus the advertisement bar when another application is
// promoted. It wires the panels together and takes photos from the system's
// file-open requests. Its size is fixed by the screen's work area; where
// the work area is too small for it, what lies below the menu bar scrolls.
class MainPage : public QMWidgets::PromoMainPage {
    Q_OBJECT
public:
    explicit MainPage(QWidget* parent = nullptr);

    // Hands a non-empty list to the source panel and shows the page.
    virtual void openFiles(const QList<QUrl>& urls);

    // The page's size in a work area of `workArea` (the screen less its
    // task bars): the largest step that fits, and no larger than the work
    // area.
    static QSize pageSize(const QSize& workArea, bool promotedApp);
    // The page's size once the window's frame is known: `page` made no
    // larger than the room the work area leaves inside the frame.
    static QSize fittedSize(const QSize& page, const QSize& workArea, const QMargins& frame);

    Creator* sourcePanel() const { return creator; }
    Representor* resultPanel() const { return representor; }
    FlowPanel* flowEditor() const { return flowPanel; }
    NodesOptionsPanel* nodesOptions() const { return optionsPanel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private slots:
    void slotShowSettings();
    void slotFileOpenRequest(const QString& path);
    void slotOpenFiles();

private:
    void buildPanels();
    void buildFileOpening(const QMWidgets::App* app);
    void buildSettingsButton();
    void layoutPage(bool promoted);
    void fitIntoWorkArea();
    void scrollBelowMenuBar();

    Creator* creator;
    Representor* representor;
    FlowPanel* flowPanel;
    NodesOptionsPanel* optionsPanel;
    QPushButton* settingsButton;
    QHBoxLayout* optionsLayout;
    // Only once the page is smaller than its step's size.
    QScrollArea* scroller = nullptr;
    // The size chosen for the screen, before the window's frame was known.
    QSize chosenSize;
    // Shown, and not yet fitted to the window manager's frame.
    bool framePending = false;
    QList<QUrl> pendingUrls;
    QTimer* openTimer;
};
