#pragma once

#include <QWidget>

class QComboBox;

namespace QMWidgets {

// Day, month and year drop-downs. The day list is always 1 to 31, whatever
// the month (so 31 February can be chosen); the year list starts with an
// empty entry, then runs from this year + yearOffset down 130 years.
class DateWidget : public QWidget {
    Q_OBJECT
public:
    explicit DateWidget(int yearOffset = 0, QWidget* parent = nullptr);

    int day() const;
    int month() const;
    int year() const;
    void setDay(int day);
    void setMonth(int month);
    void setYear(int year);
    void setMonthYearHidden(bool hidden);
    void reset();

signals:
    void dataChanged();

private slots:
    void slotMonthChanged(int index);

private:
    QComboBox* m_day;
    QComboBox* m_month;
    QComboBox* m_year;
};

} // namespace QMWidgets
