/*
 * Runs a slideshow whose current position is simply the checked button of an exclusive group.
 * Checking a button, whether by the timer or by the user, sends that button's image path through
 * the signal mapper to the display. A click also stops the timer, which then rests until
 * slotStartSlideShow is called again.
 */
#include "dialogs/HelpViewArea.h"

#include "dialogs/HelpDisplay.h"
#include "frame/App.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QPushButton>
#include <QSignalMapper>
#include <QTimer>

namespace QMWidgets {

HelpViewArea::HelpViewArea(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("HelpViewArea"));

    m_timer = new QTimer(this);
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &HelpViewArea::slotShowNextSlide);

    m_mapper = new QSignalMapper(this);
    connect(m_mapper, &QSignalMapper::mappedString, this, &HelpViewArea::slotShowSlide);

    m_display = new HelpDisplay(nullptr);
    if (App::isSmallScreen())
        m_display->setMinimumSize(280, 220);
    else
        m_display->setMinimumSize(400, 300);

    // Exclusive, so checking one button unchecks the former one, and clicking the checked button
    // does not leave the group without a choice.
    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->setExclusive(true);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(3);
    auto* centredRow = new QHBoxLayout;
    centredRow->setContentsMargins(0, 0, 0, 0);
    centredRow->addStretch(1);
    centredRow->addLayout(m_buttonRow);
    centredRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_display);
    layout->addLayout(centredRow);
}

void HelpViewArea::addSlide(const QString& imagePath)
{
    ++m_slideCount;
    auto* button = new QPushButton(QString::number(m_slideCount));
    button->setFlat(true);
    button->setFixedSize(18, 18);
    button->setObjectName(QStringLiteral("HelpSlideButton"));
    button->setCheckable(true);

    m_buttonGroup->addButton(button);
    m_buttonRow->addWidget(button);

    // Every change of a button's checked state shows its picture; when the
    // exclusive group moves the check, the new button reports last.
    connect(button, &QPushButton::toggled, m_mapper, qOverload<>(&QSignalMapper::map));
    // Unlike toggled, clicked is not emitted by setChecked, so the timer's own advance does not
    // stop the show.
    connect(button, &QPushButton::clicked, this, &HelpViewArea::slotStopSlideShow);
    m_mapper->setMapping(button, imagePath);
}

void HelpViewArea::slotShowSlide(const QString& imagePath)
{
    m_display->setImage(imagePath);
}

void HelpViewArea::slotShowNextSlide()
{
    const QList<QAbstractButton*> buttons = m_buttonGroup->buttons();
    if (buttons.isEmpty())
        return;
    // With no button checked, indexOf gives -1 and the show begins at the first slide. Of three
    // slides, index 0 leads to 1 and index 2 wraps to 0.
    const int checked = buttons.indexOf(m_buttonGroup->checkedButton());
    const int next = (checked < 0 || checked == buttons.size() - 1) ? 0 : checked + 1;
    buttons.at(next)->setChecked(true);
}

void HelpViewArea::slotStartSlideShow()
{
    // A slide already checked is kept, so a view shown again resumes where it was. Starting the
    // timer anew gives that slide a full interval.
    const QList<QAbstractButton*> buttons = m_buttonGroup->buttons();
    if (!m_buttonGroup->checkedButton() && !buttons.isEmpty())
        buttons.first()->setChecked(true);
    m_timer->start();
}

void HelpViewArea::slotStopSlideShow()
{
    m_timer->stop();
}

} // namespace QMWidgets
