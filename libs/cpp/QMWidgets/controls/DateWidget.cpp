/*
 * Fills three drop-downs and translates between their indexes and the parts of a date. Day and
 * month are the index plus one, while the year goes by its text, since its list runs downwards
 * after an empty entry. A new choice in a box is passed on as dataChanged, except during reset.
 */
#include "controls/DateWidget.h"

#include "Dates.h"
#include "frame/Clock.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace QMWidgets {

DateWidget::DateWidget(int yearOffset, QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(300);
    m_day = new QComboBox;
    m_month = new QComboBox;
    m_year = new QComboBox;
    m_day->setMaximumWidth(80);
    m_month->setMaximumWidth(110);
    m_year->setMaximumWidth(90);
    m_day->setMinimumWidth(50);
    m_month->setMinimumWidth(90);
    m_year->setMinimumWidth(70);
    for (QComboBox* combo : { m_day, m_month, m_year })
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DateWidget::dataChanged);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(MTools::monthName(month));
    connect(
        m_month, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DateWidget::slotMonthChanged);
    m_year->addItem(QString());
    const int newest = Clock::today().year() + yearOffset;
    // If today is in 2024 and the offset is 0, this adds 2024 down to 1894, 131 years.
    for (int year = newest; year >= newest - 130; --year)
        m_year->addItem(QString::number(year));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_day);
    layout->addWidget(m_month);
    layout->addWidget(m_year);
    layout->addStretch(1);
    for (int day = 1; day <= 31; ++day)
        m_day->addItem(QString::number(day));
}

int DateWidget::day() const
{
    return m_day->currentIndex() + 1;
}

int DateWidget::month() const
{
    return m_month->currentIndex() + 1;
}

int DateWidget::year() const
{
    bool ok = false;
    const int value = m_year->currentText().toInt(&ok, 10);
    // The empty entry is no number, so it reads as -1.
    return ok ? value : -1;
}

void DateWidget::setDay(int day)
{
    // Zero or less picks the first day; 31 gives index 30, while 32 gives -1, which clears the
    // choice and makes day() return 0.
    m_day->setCurrentIndex(day <= 0 ? 0 : (day - 1 < m_day->count() ? day - 1 : -1));
}

void DateWidget::setMonth(int month)
{
    m_month->setCurrentIndex(month <= 0 ? 0 : (month - 1 < m_month->count() ? month - 1 : -1));
}

void DateWidget::setYear(int year)
{
    // Zero or less keeps the current year; a year outside the list is not found and clears the
    // choice.
    if (year <= 0)
        return;
    m_year->setCurrentIndex(m_year->findText(QString::number(year), Qt::MatchExactly));
}

void DateWidget::setMonthYearHidden(bool hidden)
{
    m_month->setHidden(hidden);
    m_year->setHidden(hidden);
}

void DateWidget::reset()
{
    // Blocked so that the three changes below emit no dataChanged; a caller has to refresh what
    // depends on the date.
    for (QComboBox* combo : { m_day, m_month, m_year })
        combo->blockSignals(true);
    m_year->setCurrentIndex(0);
    m_month->setCurrentIndex(0);
    m_day->setCurrentIndex(0);
    for (QComboBox* combo : { m_day, m_month, m_year })
        combo->blockSignals(false);
}

void DateWidget::slotMonthChanged(int index)
{
    Q_UNUSED(index)
}

} // namespace QMWidgets
