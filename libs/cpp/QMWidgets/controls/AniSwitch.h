#pragma once

#include <QWidget>

class QPushButton;
class QStateMachine;

namespace QMWidgets {

class CheckButton;

// An on/off switch whose handle slides over two areas in 400 ms. Nothing is
// built until init(), which the owner calls once the switch has its final
// size; before that the switch is off and setOn does nothing.
class AniSwitch : public QWidget {
    Q_OBJECT
public:
    explicit AniSwitch(QWidget* parent = nullptr);

    void init(bool showIcon, bool on);
    bool isOn() const;

    QPushButton* handle() const { return m_handle; }

signals:
    void toggled(bool on);

public slots:
    void setOn(bool on);

private slots:
    void slotSetOn();
    void slotSetOff();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CheckButton* m_icon = nullptr;
    QStateMachine* m_machine = nullptr;
    QPushButton* m_handle = nullptr;
    QWidget* m_track = nullptr;
    bool m_built = false;
};

} // namespace QMWidgets
