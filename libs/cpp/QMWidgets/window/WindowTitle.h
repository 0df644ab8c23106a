#pragma once

#include <QFrame>
#include <QPoint>

class QHBoxLayout;
class QLayout;
class QPushButton;

namespace QMWidgets {

// A title bar for a frameless picture or file window: a tools area, zoom
// buttons, a close button and a hidden "Actions" button with its menu. It
// neither moves nor closes its window: dragging emits changePosition with the
// window's new top-left corner, the close button emits closeWindow, and the
// zoom buttons are relayed as signals for the owner to act on.
class WindowTitle : public QFrame {
    Q_OBJECT
public:
    explicit WindowTitle(QWidget* parent = nullptr);

    void setToolsLayout(QLayout* layout);
    bool isMenuShown() const { return m_menuShown; }

    QPushButton* actionsButton() const { return m_actions; }

signals:
    void changePosition(QPoint position);
    void closeWindow();
    void zoomInClicked();
    void zoomOutClicked();
    void hundertPercentClicked();
    void doOptimize();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private slots:
    void slotMenuAboutToShow();
    void slotMenuAboutToHide();

private:
    QWidget* m_endWidget = nullptr;
    QWidget* m_rowWidget = nullptr;
    QPushButton* m_optimize;
    QPushButton* m_hundredPercent;
    QPushButton* m_close;
    QPushButton* m_actions;
    QHBoxLayout* m_barLayout;
    QPoint m_pressPoint;
    QWidget* m_tools;
    QFrame* m_bar;
    bool m_menuShown = false;
};

// Opens an existing file or folder with the system's default program. Any
// other text is opened only when it is a web address (http or https): a
// caller may pass text from outside, and other schemes start other handlers.
// True when something was handed to the system.
bool openWithDefaultProgram(const QString& path);

} // namespace QMWidgets
