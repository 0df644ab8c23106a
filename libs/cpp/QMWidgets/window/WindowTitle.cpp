/*
 * Builds a title bar in its constructor and turns input on it into signals for the owning window.
 * A press stores where the bar was grabbed, and the moves that follow subtract that point from the
 * screen position to get the bar's new corner. The menu's show and hide signals keep the flag
 * behind isMenuShown() current. The free function at the end stands apart from the class and hands
 * a file or web address to the desktop.
 */
#include "window/WindowTitle.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace QMWidgets {

WindowTitle::WindowTitle(QWidget* parent)
    : QFrame(parent)
{
    // The widgets made without a parent here are adopted by the layouts installed further down on
    // m_bar and on this widget, so the destructor needs no deletes.
    m_bar = new QFrame;
    m_bar->setObjectName(QStringLiteral("WindowTitleBar"));
    m_tools = new QWidget;
    m_tools->setObjectName(QStringLiteral("WindowTitleTools"));
    m_close = new QPushButton;
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setFlat(true);

    // In no layout, but owned by the bar so it goes with it.
    m_actions = new QPushButton(QStringLiteral("Actions"), this);
    auto* menu = new QMenu(m_actions);
    menu->addAction(tr("Save as..."));
    menu->addAction(tr("Open with default program"));
    menu->addSeparator();
    menu->addAction(tr("Forward via instant messenger"));
    menu->addAction(tr("Forward via e-mail"));
    m_actions->setObjectName(QStringLiteral("Actions"));
    m_actions->setFlat(true);
    m_actions->setMenu(menu);
    m_actions->hide();
    connect(menu, &QMenu::aboutToShow, this, &WindowTitle::slotMenuAboutToShow);
    connect(menu, &QMenu::aboutToHide, this, &WindowTitle::slotMenuAboutToHide);

    connect(m_close, &QPushButton::clicked, this, &WindowTitle::closeWindow);
    setCursor(Qt::ArrowCursor);

    auto* zoomIn = new QPushButton;
    zoomIn->setObjectName(QStringLiteral("ZoomInButton"));
    auto* zoomOut = new QPushButton;
    zoomOut->setObjectName(QStringLiteral("ZoomOutButton"));
    m_hundredPercent = new QPushButton;
    m_hundredPercent->setObjectName(QStringLiteral("100PercentButton"));
    m_optimize = new QPushButton;
    m_optimize->setObjectName(QStringLiteral("AlwaysOptimizeButton"));
    for (QPushButton* button : { zoomIn, zoomOut, m_hundredPercent, m_optimize })
        button->setFlat(true);
    // Clicking toggles the checked state, but doOptimize carries no argument: a receiver learns of
    // the click, not of the new state.
    m_optimize->setCheckable(true);
    m_optimize->setChecked(true);
    m_optimize->setFixedSize(32, 32);
    connect(zoomIn, &QPushButton::clicked, this, &WindowTitle::zoomInClicked);
    connect(zoomOut, &QPushButton::clicked, this, &WindowTitle::zoomOutClicked);
    connect(m_hundredPercent, &QPushButton::clicked, this, &WindowTitle::hundertPercentClicked);
    connect(m_optimize, &QPushButton::clicked, this, &WindowTitle::doOptimize);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addWidget(m_hundredPercent);
    buttons->addWidget(m_optimize);
    if (m_rowWidget)
        buttons->addWidget(m_rowWidget);
    // The stretch takes the spare width, which keeps the zoom buttons at the left and the close
    // button at the right end.
    buttons->addStretch(1);
    if (m_endWidget)
        buttons->addWidget(m_endWidget);

    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(5, 5, 5, 5);
    m_barLayout->setSpacing(3);
    m_barLayout->addWidget(m_tools);
    m_barLayout->addLayout(buttons);
    m_barLayout->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
}

void WindowTitle::setToolsLayout(QLayout* layout)
{
    // A widget that already has a layout refuses a second one, so the old one goes first; on the
    // first call this deletes null, which does nothing. Widgets of the old layout are not deleted
    // with it and stay children of m_tools.
    delete m_tools->layout();
    auto* holder = new QHBoxLayout(m_tools);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    holder->addLayout(layout);
}

void WindowTitle::slotMenuAboutToShow()
{
    m_menuShown = true;
}

void WindowTitle::slotMenuAboutToHide()
{
    m_menuShown = false;
}

void WindowTitle::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->localPos().toPoint();
    QWidget::mousePressEvent(event);
}

void WindowTitle::mouseMoveEvent(QMouseEvent* event)
{
    // Pressed at (30, 10) and dragged to screen position (530, 210), the bar's corner belongs at
    // (500, 200). That is the window's corner as long as the bar sits at the window's top left.
    emit changePosition(event->screenPos().toPoint() - m_pressPoint);
    QWidget::mouseMoveEvent(event);
    // QWidget's handler ignores the event, so accepting has to come after it; otherwise the move
    // would travel on to the parent widget.
    event->accept();
}

bool openWithDefaultProgram(const QString& path)
{
    if (QFileInfo::exists(path)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return true;
    }
    const QUrl url(path, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The name of a file that does not exist has no scheme and ends here, as does empty text,
    // which makes an invalid URL.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace QMWidgets
