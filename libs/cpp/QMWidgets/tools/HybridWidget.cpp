/*
 * Switches a widget between being an ordinary window and being the child of a container that a
 * separate view window displays at a virtual size. The settings dialog, once created, drives the
 * switch: its changeSettings signal sets the mode first and the size second. The view window and
 * the dialog have no parent, so the destructor deletes them.
 */
#include "tools/HybridWidget.h"

#include "tools/VirtualResolutionWidget.h"

#include <QVBoxLayout>

namespace QMWidgets {

HybridWidget::HybridWidget(QWidget* parent)
    : QWidget(parent)
{
    m_container = new QWidget(nullptr);
    m_viewWindow = new VirtualResolutionWidget(nullptr);
    m_viewWindow->setWidget(m_container);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

HybridWidget::~HybridWidget()
{
    // While hosted this widget is the container's child, and the view window
    // would delete it a second time with the container.
    if (m_virtualResolutionMode)
        setParent(nullptr);
    delete m_viewWindow;
    delete m_settingsDialog;
}

void HybridWidget::setTitle(const QString& title)
{
    setWindowTitle(title);
    m_viewWindow->setWindowTitle(title);
}

void HybridWidget::addWidget(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void HybridWidget::applyVirtualSize(const QSize& size)
{
    m_viewWindow->slotSetSize(size);
    setGeometry(0, 0, m_container->width(), m_container->height());
}

void HybridWidget::slotSetVirtualResolutionMode(bool on)
{
    if (on == m_virtualResolutionMode)
        return;
    if (on) {
        // Only the size is kept; leaving the mode moves the window to 50, 50.
        m_normalRect = QRect(0, 0, width(), height());
        hide();
        m_container->setFixedSize(size());
        setParent(m_container);
        m_viewWindow->show();
        show();
        // Until the dialog has been created, the virtual size is 1280 by 800.
        applyVirtualSize(m_settingsDialog ? m_settingsDialog->virtualResolution() : QSize(1280, 800));
        setGeometry(0, 0, m_container->width(), m_container->height());
        m_virtualResolutionMode = true;
        return;
    }
    // setParent() also hides the widget, so show() must follow.
    setParent(nullptr);
    setGeometry(m_normalRect);
    move(QPoint(50, 50));
    show();
    m_viewWindow->hide();
    m_virtualResolutionMode = false;
}

void HybridWidget::slotSetMode(VirtualResolutionDialog::Mode mode)
{
    slotSetVirtualResolutionMode(mode != VirtualResolutionDialog::NormalMode);
}

void HybridWidget::slotSetSettings()
{
    if (!m_settingsDialog)
        return;
    slotSetMode(m_settingsDialog->mode());
    // Entering the mode has already applied the size; this covers a new size while the mode stays
    // on.
    if (m_virtualResolutionMode)
        applyVirtualSize(m_settingsDialog->virtualResolution());
}

void HybridWidget::slotSetSize(const QSize& size)
{
    if (m_virtualResolutionMode)
        applyVirtualSize(size);
}

void HybridWidget::slotShowFullScreenMode(bool fullScreen)
{
    // Full screen works on windows only, and while hosted this widget is a child.
    QWidget* target = m_virtualResolutionMode ? static_cast<QWidget*>(m_viewWindow) : this;
    if (fullScreen)
        target->showFullScreen();
    else
        target->showNormal();
}

void HybridWidget::slotShowSettingsDialog()
{
    if (!m_settingsDialog) {
        m_settingsDialog = new VirtualResolutionDialog(nullptr);
        connect(
            m_settingsDialog, &VirtualResolutionDialog::changeSettings, this, &HybridWidget::slotSetSettings);
    }
    m_settingsDialog->raise();
    m_settingsDialog->activateWindow();
    m_settingsDialog->show();
}

} // namespace QMWidgets
