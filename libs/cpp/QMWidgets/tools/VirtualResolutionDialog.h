#pragma once

#include <QDialog>
#include <QSize>

class QComboBox;

namespace QMWidgets {

class ResolutionSetupWidget;

// Settings of the virtual resolution host: the mode and the resolution.
// Ok only closes the dialog; Apply passes the settings on.
class VirtualResolutionDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { VirtualResolutionMode = 0, NormalMode = 1 };
    Q_ENUM(Mode)

    explicit VirtualResolutionDialog(QWidget* parent = nullptr);

    Mode mode() const;
    QSize virtualResolution() const;
    ResolutionSetupWidget* resolutionGroup() const { return m_resolutionGroup; }
    QComboBox* modeComboBox() const { return m_modeComboBox; }

signals:
    void virtualResolutionChanged(const QSize& size);
    void changeVirtualResolution(const QSize& size);
    void changeSettings();

private slots:
    void slotApply();
    void slotModeChanged(int index);

private:
    QComboBox* m_modeComboBox = nullptr;
    ResolutionSetupWidget* m_resolutionGroup = nullptr;
    ResolutionSetupWidget* m_windowSizeGroup = nullptr;
};

} // namespace QMWidgets
