#pragma once

#include "tools/VirtualResolutionDialog.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QVBoxLayout;

namespace QMWidgets {

class VirtualResolutionWidget;

// A widget that is either an ordinary window or, in virtual resolution mode,
// laid out at a virtual size inside a container that a view window shows
// scaled, so a user interface can be looked at as on another screen.
class HybridWidget : public QWidget {
    Q_OBJECT
public:
    explicit HybridWidget(QWidget* parent = nullptr);
    ~HybridWidget() override;

    void setTitle(const QString& title);
    void addWidget(QWidget* widget);
    bool isVirtualResolutionMode() const { return m_virtualResolutionMode; }
    void applyVirtualSize(const QSize& size);

    QWidget* container() const { return m_container; }
    VirtualResolutionWidget* viewWindow() const { return m_viewWindow; }
    VirtualResolutionDialog* settingsDialog() const { return m_settingsDialog; }

public slots:
    void slotSetVirtualResolutionMode(bool on);
    void slotShowFullScreenMode(bool fullScreen);
    void slotSetSize(const QSize& size);
    void slotSetMode(QMWidgets::VirtualResolutionDialog::Mode mode);
    void slotSetSettings();
    void slotShowSettingsDialog();

private:
    QWidget* m_container = nullptr;
    VirtualResolutionWidget* m_viewWindow = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_virtualResolutionMode = false;
    VirtualResolutionDialog* m_settingsDialog = nullptr;
    QRect m_normalRect;
};

} // namespace QMWidgets
