/*
 * Turns dates and counts into names, ages, zodiac signs, moon phases and clock times. The short
 * overloads read the system clock and hand over to the one that takes the moment explicitly, so
 * each rule is written once. The moon functions form a chain: a date becomes an age in days, and
 * the age a phase. Conversions of year seconds share one start of year, and both clock-time
 * conversions share one splitting of the count.
 */
#include "Dates.h"

#include <QObject>
#include <cmath>

namespace MTools {

QString dayName(int index)
{
    switch (index) {
    case 0:
        return QObject::tr("Monday");
    case 1:
        return QObject::tr("Tuesday");
    case 2:
        return QObject::tr("Wednesday");
    case 3:
        return QObject::tr("Thursday");
    case 4:
        return QObject::tr("Friday");
    case 5:
        return QObject::tr("Saturday");
    case 6:
        return QObject::tr("Sunday");
    default:
        // Reached for negative indexes too; not passed through tr, so it stays English under a
        // translation.
        return QStringLiteral("Unknown");
    }
}

QString monthName(int month)
{
    switch (month) {
    case 1:
        return QObject::tr("January");
    case 2:
        return QObject::tr("February");
    case 3:
        return QObject::tr("March");
    case 4:
        return QObject::tr("April");
    case 5:
        return QObject::tr("May");
    case 6:
        return QObject::tr("June");
    case 7:
        return QObject::tr("July");
    case 8:
        return QObject::tr("August");
    case 9:
        return QObject::tr("September");
    case 10:
        return QObject::tr("October");
    case 11:
        return QObject::tr("November");
    case 12:
        return QObject::tr("December");
    default:
        return QStringLiteral("Unknown");
    }
}

int age(const QDate& birthDate)
{
    return age(birthDate, QDate::currentDate());
}

int age(const QDate& birthDate, const QDate& today)
{
    if (!birthDate.isValid() || !today.isValid())
        return -1;
    // Counts this year's birthday even if it is still ahead. Born 2000-06-15, on 2024-06-14 this
    // gives 24 and the test below makes it 23. A 29 February birthday counts from 1 March in
    // common years.
    int years = today.year() - birthDate.year();
    if (today.month() < birthDate.month()
        || (today.month() == birthDate.month() && today.day() < birthDate.day()))
        --years;
    return years;
}

namespace {

// Both ends belong to the range. The rows together cover the year without a gap.
struct SignRange {
    const char* name;
    int fromMonth, fromDay, toMonth, toDay;
};

// Capricorn runs over the turn of the year; its two pieces are tried in turn.
const SignRange signRanges[] = {
    { "Aries", 3, 21, 4, 20 },
    { "Taurus", 4, 21, 5, 21 },
    { "Gemini", 5, 22, 6, 21 },
    { "Cancer", 6, 22, 7, 22 },
    { "Leo", 7, 23, 8, 23 },
    { "Virgo", 8, 24, 9, 23 },
    { "Libra", 9, 24, 10, 23 },
    { "Scorpio", 10, 24, 11, 22 },
    { "Sagittarius", 11, 23, 12, 21 },
    { "Capricom", 12, 22, 12, 31 },
    { "Capricom", 1, 1, 1, 23 },
    { "Aquarius", 1, 24, 2, 19 },
    { "Pisces", 2, 20, 3, 20 },
};

} // namespace

QString zodiacSign(const QDate& date)
{
    return zodiacSign(date, QDate::currentDate());
}

QString zodiacSign(const QDate& date, const QDate& today)
{
    const int year = today.year();
    // The ranges hold no year, so the birthday is moved into today's. An invalid today has year 0,
    // which QDate rejects, and so ends in empty text as well.
    const QDate inYear(year, date.month(), date.day());
    if (!date.isValid() || !inYear.isValid())
        return QString(QLatin1String(""));
    for (const SignRange& range : signRanges) {
        if (inYear >= QDate(year, range.fromMonth, range.fromDay)
            && inYear <= QDate(year, range.toMonth, range.toDay))
            return QString::fromLatin1(range.name);
    }
    return QString(QLatin1String(""));
}

// Compares with the untranslated names exactly as the sign table spells them, so both must change
// together. Other text gives a null string.
QString zodiacSignDescription(const QString& sign)
{
    if (sign == QLatin1String("Aries"))
        return QObject::tr("The Ram");
    if (sign == QLatin1String("Taurus"))
        return QObject::tr("The Bull");
    if (sign == QLatin1String("Gemini"))
        return QObject::tr("The Twins");
    if (sign == QLatin1String("Cancer"))
        return QObject::tr("The Crab");
    if (sign == QLatin1String("Leo"))
        return QObject::tr("The Lion");
    if (sign == QLatin1String("Virgo"))
        return QObject::tr("The Maiden");
    if (sign == QLatin1String("Libra"))
        return QObject::tr("The Scales");
    if (sign == QLatin1String("Scorpio"))
        return QObject::tr("The Scorpion");
    if (sign == QLatin1String("Sagittarius"))
        return QObject::tr("The Archer");
    if (sign == QLatin1String("Capricom"))
        return QObject::tr("The Sea-Goat");
    if (sign == QLatin1String("Aquarius"))
        return QObject::tr("The Water-Bearer");
    if (sign == QLatin1String("Pisces"))
        return QObject::tr("The Fishes");
    return QString();
}

int moonAge(const QDate& date)
{
    // The constants are the single-precision values the formula has always used.
    const double epsilon = double(0.001f);
    const double lunation = double(29.530588f);
    const double y = date.year();
    const double m = date.month();
    const double d = date.day();
    // 1 for January and February, which count with the year before, and 0 from March on. The
    // epsilon stops a quotient just under a whole number from being floored one too low; it is
    // smaller than the finest fraction used, 1/400.
    const double a = std::floor((14.0 - m) / 12.0 + epsilon);
    const double b = std::floor((y + 4800.0 - a) * 1461.0 * 0.25 + epsilon);
    const double c = std::floor((m - 2.0 + 12.0 * a) * 367.0 / 12.0 + epsilon);
    const double dd = std::floor((y + 4900.0 - a) * 3.0 / 400.0 + epsilon);
    // For 2 January 1965, b is 2470551, c 336 and dd 51, so e ends at 0 and the age is 0.
    float e = float(d - 2447095.0);
    e = float(double(e) + b);
    e = float(double(e) + c);
    e = float(double(e) - dd);
    e = float(double(e) - 23743.0);
    const double days = double(e);
    // Flooring keeps earlier dates from going negative: day -1 gives -1 + 29.53, so 28.
    return int(std::floor(days - std::floor(days / lunation) * lunation));
}

// The tests depend on their rising order; 28 and 29 pass them all and give 0.
int moonPhaseOfAge(int age)
{
    if (age == 0)
        return 0;
    if (age <= 6)
        return 1;
    if (age == 7)
        return 2;
    if (age <= 13)
        return 3;
    if (age == 14)
        return 4;
    if (age <= 20)
        return 5;
    if (age == 21)
        return 7;
    if (age <= 27)
        return 6;
    return 0;
}

int moonPhase(const QDate& date)
{
    return moonPhaseOfAge(moonAge(date));
}

static QDateTime startOfYear(int year)
{
    return QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::LocalTime);
}

qint64 secondsSinceStartOfYear(int year)
{
    return secondsSinceStartOfYear(year, QDateTime::currentDateTime());
}

qint64 secondsSinceStartOfYear(int year, const QDateTime& now)
{
    // Compares points in time, so a clock change in between is counted. Negative when now lies
    // before the year.
    return startOfYear(year).secsTo(now);
}

QDateTime dateTimeFromYearSeconds(qint64 seconds, int year)
{
    return startOfYear(year).addSecs(seconds);
}

static QTime timeOfCount(qint64 count, qint64 perHour, qint64 perMinute, qint64 perSecond)
{
    const qint64 hours = count / perHour;
    const qint64 minutes = (count % perHour) / perMinute;
    const qint64 seconds = (count % perMinute) / perSecond;
    // Bounds the hours before the narrowing to int. Hours of 24 or -1 get through, but QTime
    // itself makes them invalid. 3723004 ms gives 1:02:03.
    if (hours > 24 || hours < -1)
        return QTime(-1, -1);
    return QTime(int(hours), int(minutes), int(seconds), 0);
}

QTime msecsToTime(qint64 msecs)
{
    return timeOfCount(msecs, 3600000, 60000, 1000);
}

QTime usecsToTime(qint64 usecs)
{
    return timeOfCount(usecs, Q_INT64_C(3600000000), 60000000, 1000000);
}

} // namespace MTools
