#pragma once

#include "promotion/PromoMainPage.h"

#include <QList>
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
class QTimer;
class Representor;

// The program's working window: the menu bar, the "Original" and "Result"
// panels side by side, the node options under them and the flow panel at
// the bottom, plus the advertisement bar when another application is
// promoted. It wires the panels together and takes photos from the system's
// file-open requests. Its size is fixed by the desktop width.
class MainPage : public QMWidgets::PromoMainPage {
    Q_OBJECT
public:
    explicit MainPage(QWidget* parent = nullptr);

    // Hands a non-empty list to the source panel and shows the page.
    virtual void openFiles(const QList<QUrl>& urls);

    // The page's size on a desktop of that width.
    static QSize pageSize(int desktopWidth, bool promotedApp);

    Creator* sourcePanel() const { return creator; }
    Representor* resultPanel() const { return representor; }
    FlowPanel* flowEditor() const { return flowPanel; }
    NodesOptionsPanel* nodesOptions() const { return optionsPanel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slotShowSettings();
    void slotFileOpenRequest(const QString& path);
    void slotOpenFiles();

private:
    void buildPanels();
    void buildFileOpening(const QMWidgets::App* app);
    void buildSettingsButton();
    void layoutPage(bool promoted);

    Creator* creator;
    Representor* representor;
    FlowPanel* flowPanel;
    NodesOptionsPanel* optionsPanel;
    QPushButton* settingsButton;
    QHBoxLayout* optionsLayout;
    QList<QUrl> pendingUrls;
    QTimer* openTimer;
};
