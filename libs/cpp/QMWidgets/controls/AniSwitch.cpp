/*
 * Builds a sliding switch from a check button, a track with two clickable areas, and a handle
 * lying over them. The check button m_icon holds the on/off state: isOn() reads it, setOn() writes
 * it, and its toggled signal is passed on. A state machine moves the handle and sets the check
 * mark when the handle or icon is clicked. The owner must call init() before any of this exists.
 */
#include "controls/AniSwitch.h"

#include "controls/CheckButton.h"

#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalTransition>
#include <QStateMachine>

namespace QMWidgets {

AniSwitch::AniSwitch(QWidget* parent)
    : QWidget(parent)
{
}

void AniSwitch::init(bool showIcon, bool on)
{
    // A second call changes nothing, not even the on state.
    if (m_built)
        return;
    m_built = true;
    // Sizes are read once here and become fixed, so the widget needs its final size first.
    const int w = width();
    const int h = height();

    m_icon = new CheckButton;
    m_icon->setFixedSize(h, h);
    m_icon->setFlat(true);
    m_icon->setObjectName(QStringLiteral("AniSwitchIcon"));
    connect(m_icon, &CheckButton::toggled, this, &AniSwitch::toggled);

    m_track = new QWidget;
    auto* onArea = new QPushButton;
    onArea->setObjectName(QStringLiteral("AniSwitchOnArea"));
    // With the switch on, the handle lies to the right and leaves this left area open, so a click
    // there turns it off.
    connect(onArea, &QPushButton::clicked, this, &AniSwitch::slotSetOff);
    auto* offArea = new QPushButton;
    offArea->setObjectName(QStringLiteral("AniSwitchOffArea"));
    connect(offArea, &QPushButton::clicked, this, &AniSwitch::slotSetOn);
    auto* areas = new QHBoxLayout(m_track);
    areas->setContentsMargins(0, 0, 0, 0);
    areas->setSpacing(0);
    areas->addWidget(onArea);
    areas->addStretch(1);
    areas->addWidget(offArea);

    // Kept out of the track's layout, which would otherwise fight the animation over its position.
    m_handle = new QPushButton(m_track);
    m_handle->setObjectName(QStringLiteral("AniSwitchHandler"));
    m_handle->setAutoFillBackground(true);
    m_handle->setFlat(true);
    if (showIcon) {
        // Half of what the icon leaves: for 100 by 20 the track has 80 and the handle gets 40,
        // which is also its x position when on.
        m_handle->setFixedSize(w / 2 - h / 2, h);
    } else {
        // Hidden but still needed, since it keeps the state.
        m_icon->hide();
        m_handle->setFixedSize(w / 2, h);
    }
    m_handle->show();
    m_handle->raise();

    m_machine = new QStateMachine(this);
    auto* offState = new QState(m_machine);
    offState->assignProperty(m_handle, "pos", QPoint(0, 0));
    offState->assignProperty(m_icon, "checked", false);
    auto* onState = new QState(m_machine);
    onState->assignProperty(m_handle, "pos", QPoint(m_handle->width(), 0));
    onState->assignProperty(m_icon, "checked", true);
    m_machine->setInitialState(on ? onState : offState);

    auto* slideOn = new QPropertyAnimation(m_handle, "pos", this);
    slideOn->setDuration(400);
    auto* slideOff = new QPropertyAnimation(m_handle, "pos", this);
    slideOff->setDuration(400);
    offState->addTransition(m_handle, &QPushButton::clicked, onState)->addAnimation(slideOn);
    offState->addTransition(m_icon, &CheckButton::onClicked, onState)->addAnimation(slideOn);
    onState->addTransition(m_handle, &QPushButton::clicked, offState)->addAnimation(slideOff);
    onState->addTransition(m_icon, &CheckButton::offClicked, offState)->addAnimation(slideOff);
    // The initial state is entered only once the event loop runs, so handle position and check
    // mark are not yet set when init() returns.
    m_machine->start();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addWidget(m_track);
}

bool AniSwitch::isOn() const
{
    return m_icon && m_icon->isChecked();
}

void AniSwitch::setOn(bool on)
{
    if (m_icon)
        m_icon->setChecked(on);
}

void AniSwitch::slotSetOn()
{
    setOn(true);
}

void AniSwitch::slotSetOff()
{
    setOn(false);
}

void AniSwitch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

} // namespace QMWidgets
