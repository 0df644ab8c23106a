#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Names of days and months, ages, zodiac signs, the moon and conversions
// between second counts and Qt's date types. Stateless; any thread may call.
// The functions that depend on today have an overload taking "today" (or
// "now") explicitly; the short forms read the system clock.
namespace MTools {

// 0 is Monday (unlike QDate::dayOfWeek, where Monday is 1).
QString dayName(int index);
// 1 is January.
QString monthName(int month);

// Whole years from the birth date to today; -1 when either date is invalid
// (an invalid date has no year, and would otherwise count from year 0).
int age(const QDate& birthDate);
int age(const QDate& birthDate, const QDate& today);

// The sign's English name ("Capricom" is the name this library has always
// returned), or empty text when the birth day does not exist in the current
// year: a 29 February birthday has no sign three years out of four.
QString zodiacSign(const QDate& date);
QString zodiacSign(const QDate& date, const QDate& today);
QString zodiacSignDescription(const QString& sign);

// Days since the last new moon, 0..29, and its phase 0..7.
int moonAge(const QDate& date);
int moonPhase(const QDate& date);
int moonPhaseOfAge(int moonAge);

qint64 secondsSinceStartOfYear(int year);
qint64 secondsSinceStartOfYear(int year, const QDateTime& now);
QDateTime dateTimeFromYearSeconds(qint64 seconds, int year);

// Hours, minutes and seconds of the count; the fraction is dropped and a count
// of a day or more gives an invalid time.
QTime msecsToTime(qint64 msecs);
QTime usecsToTime(qint64 usecs);

} // namespace MTools
