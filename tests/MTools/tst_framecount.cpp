/*
 * Checks how FrameCount turns a frame count into a time code and back, as four numbers, as text
 * and as a packed 32-bit word, and how it rescales counts between rates. Drop-frame counting at
 * 29.97 and 23.98 and the mapping of 24 film frames onto 30 video frames run through most of these
 * paths, so both directions are checked against each other as well as against fixed numbers. Input
 * that can't be converted must give FrameCount::unknown, zeros or an empty string, depending on
 * the call. The free tick conversions and the time stamp are tested last and need no counter.
 */
#include "FrameCount.h"
#include "TestSupport.h"

#include <QRegularExpression>

using MTools::FrameCount;

namespace {

// The static buffer keeps the returned pointer alive after the call. The next call overwrites it,
// so the result must be handed on at once. The number is part of the text that
// QTest::ignoreMessage compares, so it has to match the logged message exactly.
const char* errorAt(int line)
{
    static QByteArray text;
    text = "unexpected ERROR in libs\\cpp\\MTools\\FrameCount:" + QByteArray::number(line);
    return text.constData();
}

// Uses colons at every rate, so unlike toString() it doesn't show whether the count is drop-frame.
// The numbers start at -1, which makes an output that was never written visible in the text.
QString timecodeOf(
    const FrameCount& counter, bool wrap = false, int offset = 0, bool pulldown = false, int phase = 1)
{
    int h = -1, m = -1, s = -1, f = -1;
    counter.timecodeFromFrameCount(&h, &m, &s, &f, wrap, offset, pulldown, phase);
    return QString::asprintf("%02d:%02d:%02d:%02d", h, m, s, f);
}

} // namespace

class TestFrameCount : public QObject {
    Q_OBJECT
private slots:
    void timecodeFromCount_data();
    void timecodeFromCount();
    void countFromTimecode_data();
    void countFromTimecode();
    void dropFrameDayRoundTrips_data();
    void dropFrameDayRoundTrips();
    void timecodeWord();
    void wordOnTheClock_data();
    void wordOnTheClock();
    void wordSwitchesRateWithoutDropFlag();
    void cachedWordFollowsTheCount();
    void textSeparators_data();
    void textSeparators();
    void countFromText_data();
    void countFromText();
    void rescaling();
    void pulldownFollowsTheTables();
    void pulldownCarriesAndSplits();
    void invalidCounterReports();
    void copyAndAssignment();
    void badInputGivesNeutralResults();
    void tickConversions_data();
    void tickConversions();
    void timeStampFormat();
};

// At 29.97 the codes run at 30 a second but skip frames 0 and 1 in every minute not divisible by
// ten. Minute 0 holds 1800 frames and the next nine 1798 each, so ten minutes are 1800 + 9 * 1798
// = 17982 and a day is 144 times that. At 23.98 the same rule gives 1440 + 9 * 1438 = 14382.
void TestFrameCount::timecodeFromCount_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<qlonglong>("count");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("text");
    QTest::newRow("29.97, 1800") << 29.97f << 1800LL << false << "00;01;00;02";
    QTest::newRow("29.97, 1799") << 29.97f << 1799LL << false << "00;00;59;29";
    QTest::newRow("29.97, 17982") << 29.97f << 17982LL << false << "00;10;00;00";
    QTest::newRow("29.97, 3598") << 29.97f << 3598LL << false << "00;02;00;02";
    QTest::newRow("29.97, one hour") << 29.97f << 107892LL << false << "01;00;00;00";
    QTest::newRow("29.97, one day with wrap") << 29.97f << 2589408LL << true << "24;00;00;00";
    QTest::newRow("23.98, 1440") << 23.98f << 1440LL << false << "00;01;00;02";
    QTest::newRow("23.98, 14382") << 23.98f << 14382LL << false << "00;10;00;00";
    QTest::newRow("25, 90000") << 25.0f << 90000LL << false << "01:00:00:00";
    // With wrap, a count of one or more full days shows as hour 24 instead of hour 0. Two days
    // also give 24, not 48.
    QTest::newRow("25, one day with wrap") << 25.0f << 2160000LL << true << "24:00:00:00";
    QTest::newRow("25, one day without wrap") << 25.0f << 2160000LL << false << "00:00:00:00";
    QTest::newRow("25, two days with wrap") << 25.0f << 4320000LL << true << "24:00:00:00";
    // Negative counts run back from midnight, so -1 is the last frame of the day.
    QTest::newRow("25, -1") << 25.0f << -1LL << false << "23:59:59:24";
    QTest::newRow("30, 1800") << 30.0f << 1800LL << false << "00:01:00:00";
    QTest::newRow("24, 24") << 24.0f << 24LL << false << "00:00:01:00";
    // The rate is cut to 59, not rounded to 60, and no frames are dropped, hence the colons.
    QTest::newRow("59.94 counts 59 a second") << 59.94f << 59LL << false << "00:00:01:00";
    // Only the low 32 bits of the count are used.
    QTest::newRow("low 32 bits") << 25.0f << (qlonglong(1) << 32) + 25 << false << "00:00:01:00";
}

void TestFrameCount::timecodeFromCount()
{
    QFETCH(float, rate);
    QFETCH(qlonglong, count);
    QFETCH(bool, wrap);
    QFETCH(QString, text);
    const FrameCount counter(count, rate);
    QCOMPARE(counter.toString(wrap), text);
}

// The way back subtracts the skipped codes: 00;01;00;02 is 1800 + 2 - 2 = 1800, and 00;10;00;00 is
// 18000 - 2 * 9 = 17982 because the tenth minute skips none.
void TestFrameCount::countFromTimecode_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("frames");
    QTest::addColumn<qlonglong>("count");
    QTest::newRow("29.97, 00;01;00;02") << 29.97f << 0 << 1 << 0 << 2 << 1800LL;
    QTest::newRow("29.97, 00;10;00;00") << 29.97f << 0 << 10 << 0 << 0 << 17982LL;
    QTest::newRow("23.98, 00;01;00;02") << 23.98f << 0 << 1 << 0 << 2 << 1440LL;
    QTest::newRow("25, 01:00:00:00") << 25.0f << 1 << 0 << 0 << 0 << 90000LL;
    QTest::newRow("30, 00:00:01:05") << 30.0f << 0 << 0 << 1 << 5 << 35LL;
    QTest::newRow("negative rate counts by its size") << -25.0f << 0 << 0 << 2 << 0 << 50LL;
}

void TestFrameCount::countFromTimecode()
{
    QFETCH(float, rate);
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, frames);
    QFETCH(qlonglong, count);
    const FrameCount counter(hours, minutes, seconds, frames, rate);
    QVERIFY(counter.isValid());
    QCOMPARE(counter.frameCount(), count);
    // The constructor and the method must agree on the same numbers; the method only computes and
    // leaves the stored count alone.
    QCOMPARE(counter.frameCountFromTimecode(hours, minutes, seconds, frames), count);
}

// The day lengths are 144 ten-minute blocks: 144 * 17982 = 2589408 and 144 * 14382 = 2071008.
void TestFrameCount::dropFrameDayRoundTrips_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<int>("day");
    QTest::newRow("29.97") << 29.97f << 2589408;
    QTest::newRow("23.98") << 23.98f << 2071008;
}

// Walks through every frame of a day and converts it there and back. The round trip alone would
// accept codes in a wrong order, so they must also rise strictly from one count to the next.
void TestFrameCount::dropFrameDayRoundTrips()
{
    QFETCH(float, rate);
    QFETCH(int, day);
    FrameCount counter(0, rate);
    int previous = -1;
    for (int count = 0; count < day; ++count) {
        counter.setFrameCount(count);
        int h, m, s, f;
        counter.timecodeFromFrameCount(&h, &m, &s, &f);
        const qint64 back = counter.frameCountFromTimecode(h, m, s, f);
        if (back != count)
            QFAIL(qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(count).arg(timecodeOf(counter)).arg(back)));
        // Frames 0 and 1 are skipped at every minute but each tenth.
        const int position = ((h * 60 + m) * 60 + s) * 100 + f;
        if (position <= previous)
            QFAIL(qPrintable(QStringLiteral("time codes not rising at %1").arg(count)));
        previous = position;
    }
}

// The word holds two decimal digits per byte, hours at the top and frames at the bottom, so
// 12:34:56:07 reads as 0x12345607 in hex.
void TestFrameCount::timecodeWord()
{
    FrameCount counter(90000, 25.0f);
    QCOMPARE(counter.smpteTimecode(), 0x01000000u);
    FrameCount fromWord(25.0f, 0x01000000u);
    QCOMPARE(fromWord.frameCount(), 90000LL);
    QCOMPARE(fromWord.rate(), 25.0f);
    FrameCount digits(12 * 3600 * 25 + 34 * 60 * 25 + 56 * 25 + 7, 25.0f);
    QCOMPARE(digits.smpteTimecode(), 0x12345607u);
    // The word's tens digits count only their low bits.
    FrameCount masked(25.0f, 0x52b4d687u);
    // Hours and frames keep two bits of their tens digit, minutes and seconds three: 5 becomes 1,
    // b becomes 3, d becomes 5 and 8 becomes 0, which leaves 12:34:56:07.
    QCOMPARE(masked.frameCount(), digits.frameCount());
}

// A word is refused as a whole when a units digit is above 9, when a field is off the clock, or
// when the frame does not fit the rate. Nothing is carried over: second 70 does not become a
// minute and ten seconds.
void TestFrameCount::wordOnTheClock_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<uint>("word");
    QTest::addColumn<bool>("pulldown");
    QTest::addColumn<qlonglong>("count");
    QTest::newRow("last frame of a day at 25") << 25.0f << 0x23595924u << false << 86400LL * 25 - 1;
    QTest::newRow("frames units A") << 25.0f << 0x0000000au << false << FrameCount::unknown;
    QTest::newRow("seconds units F") << 25.0f << 0x00000f00u << false << FrameCount::unknown;
    QTest::newRow("minutes units C") << 30.0f << 0x000c0000u << false << FrameCount::unknown;
    QTest::newRow("hours units B") << 30.0f << 0x0b000000u << false << FrameCount::unknown;
    QTest::newRow("hour 24") << 25.0f << 0x24000000u << false << FrameCount::unknown;
    QTest::newRow("minute 60") << 25.0f << 0x00600000u << false << FrameCount::unknown;
    QTest::newRow("second 70") << 25.0f << 0x00007000u << false << FrameCount::unknown;
    QTest::newRow("frame 25 at 25") << 25.0f << 0x00000025u << false << FrameCount::unknown;
    QTest::newRow("frame 24 at 24") << 24.0f << 0x00000024u << false << FrameCount::unknown;
    QTest::newRow("frame 29 at 30") << 30.0f << 0x00000029u << false << 29LL;
    // With pulldown the frame field counts 30 video frames, so 29 is allowed although the rate is
    // 24. It maps to the last film frame of the second, 23.
    QTest::newRow("video frame 29 with pulldown") << 24.0f << 0x00000029u << true << 23LL;
    // Bit 0x40 of the frames byte is the drop flag, so 0x42 means frame 2 with the flag set.
    QTest::newRow("drop flag is no digit") << 29.97f << 0x00010042u << false << 1800LL;
}

void TestFrameCount::wordOnTheClock()
{
    QFETCH(float, rate);
    QFETCH(uint, word);
    QFETCH(bool, pulldown);
    QFETCH(qlonglong, count);
    const FrameCount counter(rate, word, pulldown, 1);
    QCOMPARE(counter.isValid(), count != FrameCount::unknown);
    if (counter.isValid())
        QCOMPARE(counter.frameCount(), count);
}

// The flag in the word outranks the rate passed in. Without it 29.97 becomes 30 and the same
// digits count 1800 + 2 = 1802 instead of 1800; 23.98 becomes 24 in the same way.
void TestFrameCount::wordSwitchesRateWithoutDropFlag()
{
    FrameCount plain(29.97f, 0x00010002u);
    QCOMPARE(plain.rate(), 30.0f);
    QCOMPARE(plain.frameCount(), 1802LL);
    FrameCount drop(29.97f, 0x00010042u);
    QCOMPARE(drop.rate(), 29.97f);
    QCOMPARE(drop.frameCount(), 1800LL);
    QCOMPARE(drop.smpteTimecode(), 0x00010042u);
    FrameCount film(23.98f, 0x00000105u);
    QCOMPARE(film.rate(), 24.0f);
    QCOMPARE(film.frameCount(), 29LL);
    // A rate of 12 is replaced by 30 here, so one second and 5 frames count 35, not 17.
    FrameCount odd(12.0f, 0x00000105u);
    QCOMPARE(odd.rate(), 30.0f);
    QCOMPARE(odd.frameCount(), 35LL);
}

// The word is read before each change on purpose: one kept from the earlier reading would then
// show up as stale after setFrameCount(), setRate() or an assignment.
void TestFrameCount::cachedWordFollowsTheCount()
{
    FrameCount counter(90000, 25.0f);
    QCOMPARE(counter.smpteTimecode(), 0x01000000u);
    counter.setFrameCount(25);
    QCOMPARE(counter.smpteTimecode(), 0x00000100u);
    // setRate() keeps the time and rescales the count, 25 to 50, so the word still says one
    // second.
    counter.setRate(50.0f);
    QCOMPARE(counter.frameCount(), 50LL);
    QCOMPARE(counter.smpteTimecode(), 0x00000100u);
    FrameCount other(1, 25.0f);
    QCOMPARE(other.smpteTimecode(), 0x00000001u);
    other = counter;
    QCOMPARE(other.smpteTimecode(), 0x00000100u);
}

// Drop-frame text uses semicolons throughout and wins over the mark. Otherwise the mark puts a
// plus before the frames, except at 25 and 30, where the colon stays.
void TestFrameCount::textSeparators_data()
{
    QTest::addColumn<bool>("drop");
    QTest::addColumn<float>("rate");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << false << 25.0f << false << "01:02:03:04";
    QTest::newRow("drop") << true << 29.97f << false << "01;02;03;04";
    QTest::newRow("mark at 24") << false << 24.0f << true << "01:02:03+04";
    QTest::newRow("mark at 25") << false << 25.0f << true << "01:02:03:04";
    QTest::newRow("mark at 30") << false << 30.0f << true << "01:02:03:04";
    QTest::newRow("mark at 50") << false << 50.0f << true << "01:02:03+04";
    QTest::newRow("mark with drop") << true << 29.97f << true << "01;02;03;04";
    QTest::newRow("mark with drop at 24") << true << 24.0f << true << "01;02;03;04";
}

void TestFrameCount::textSeparators()
{
    QFETCH(bool, drop);
    QFETCH(float, rate);
    QFETCH(bool, mark);
    QFETCH(QString, text);
    QCOMPARE(FrameCount::timecodeText(1, 2, 3, 4, drop, rate, mark), text);
    // The overload without a mark takes the rate from its counter, so it can only be compared in
    // rows that don't ask for one.
    if (!mark)
        QCOMPARE(FrameCount(0, rate).timecodeText(1, 2, 3, 4, drop), text);
    // Two digits are a minimum width, not a limit: longer and negative numbers are written out and
    // not clipped or refused.
    QCOMPARE(FrameCount::timecodeText(123, 0, 0, -1, false, 25.0f, false), QStringLiteral("123:00:00:-1"));
}

// The text must be exactly 11 characters long, and digits are taken by position, whatever stands
// between them. Text that is no number reads as 0, so it gives a valid count rather than unknown.
void TestFrameCount::countFromText_data()
{
    QTest::addColumn<float>("rate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pulldown");
    QTest::addColumn<qlonglong>("count");
    QTest::newRow("one hour at 25") << 25.0f << "01:00:00:00" << false << 90000LL;
    QTest::newRow("separators are not looked at") << 25.0f << "01x00y00z05" << false << 90005LL;
    QTest::newRow("drop text") << 29.97f << "00;01;00;02" << false << 1800LL;
    QTest::newRow("10 characters") << 25.0f << "01:00:00:0" << false << FrameCount::unknown;
    QTest::newRow("12 characters") << 25.0f << "01:00:00:000" << false << FrameCount::unknown;
    QTest::newRow("no digits read as 0") << 25.0f << "aa:bb:cc:dd" << false << 0LL;
    QTest::newRow("pulldown video frame 2") << 24.0f << "00:00:00:02" << true << 1LL;
    // Frames outside the 30 video frames of a second must be refused before they reach the
    // pulldown mapping, on the negative side too.
    QTest::newRow("pulldown frame 99 is refused") << 24.0f << "00:00:00:99" << true << FrameCount::unknown;
    QTest::newRow("pulldown frame -9 is refused") << 24.0f << "00:00:00:-9" << true << FrameCount::unknown;
}

void TestFrameCount::countFromText()
{
    QFETCH(float, rate);
    QFETCH(QString, text);
    QFETCH(bool, pulldown);
    QFETCH(qlonglong, count);
    // Starts from a count of its own to show that parsing only returns a result and does not store
    // it.
    const FrameCount counter(7, rate);
    QCOMPARE(counter.frameCountFromString(text, pulldown, 1), count);
    QCOMPARE(counter.frameCount(), 7LL);
}

// Rescaling keeps the time: 25 frames at 25 are one second, hence 30 at 30 and 50 at 50. The sign
// of a rate is ignored, a rate of 0 has no answer, and a product too large for 64 bits gives
// unknown instead of wrapping.
void TestFrameCount::rescaling()
{
    FrameCount counter(25, 25.0f);
    QCOMPARE(counter.frameCountAtRate(30.0f), 30LL);
    QCOMPARE(counter.frameCountAtRate(-30.0f), 30LL);
    counter.setRate(50.0f);
    QCOMPARE(counter.frameCount(), 50LL);
    QCOMPARE(counter.rate(), 50.0f);
    FrameCount negative(10, -25.0f);
    QCOMPARE(negative.frameCountAtRate(50.0f), 20LL);
    QCOMPARE(negative.rate(), 25.0f);
    FrameCount zero(10, 0.0f);
    QCOMPARE(zero.frameCountAtRate(25.0f), FrameCount::unknown);
    QCOMPARE(zero.toString(), QString());
    FrameCount huge(std::numeric_limits<qint64>::max() / 2, 1.0f);
    QCOMPARE(huge.frameCountAtRate(1000.0f), FrameCount::unknown);
}

void TestFrameCount::pulldownFollowsTheTables()
{
    // Each film frame's first video frame leads back to the same film frame, unsplit.
    for (int phase = 1; phase <= 4; ++phase) {
        FrameCount counter(0, 24.0f);
        for (int film = 0; film < 24 * 60; ++film) {
            // In phase 4 the last film frame of a second starts on a video frame of the next one,
            // as pulldownCarriesAndSplits() shows for count 23, so it is left out of the round
            // trip.
            if (film % 24 == 23 && phase == 4)
                continue;
            counter.setFrameCount(film);
            int h, m, s, f;
            counter.timecodeFromFrameCount(&h, &m, &s, &f, false, 0, true, phase);
            QVERIFY(f >= 0 && f < 30);
            // No expected result is -7, so the comparison fails if the call leaves split
            // unwritten.
            int split = -7;
            QCOMPARE(counter.frameCountFromTimecode(h, m, s, f, true, phase, &split), qint64(film));
            QCOMPARE(split, 0);
        }
    }
}

// The offset is added in video frames after the mapping, and the sum carries into the seconds. In
// phase 1 film frame 23 is video frame 29, so an offset of 1 gives 00:00:01:00, and 65 from 0 is 2
// * 30 + 5, or 00:00:02:05.
void TestFrameCount::pulldownCarriesAndSplits()
{
    FrameCount counter(23, 24.0f);
    QCOMPARE(timecodeOf(counter, false, 0, true, 4), QStringLiteral("00:00:01:00"));
    QCOMPARE(timecodeOf(counter, false, 0, true, 1), QStringLiteral("00:00:00:29"));
    QCOMPARE(timecodeOf(counter, false, 1, true, 1), QStringLiteral("00:00:01:00"));
    counter.setFrameCount(0);
    QCOMPARE(timecodeOf(counter, false, -1, true, 1), QStringLiteral("23:59:59:29"));
    QCOMPARE(timecodeOf(counter, false, 65, true, 1), QStringLiteral("00:00:02:05"));
    int split = -1;
    // In phase 1 video frame 2 leads to film frame 1, but is not the first video frame of it, and
    // split reports that as 1. Phase 3 shows the other sign on video frame 0.
    QCOMPARE(counter.frameCountFromTimecode(0, 0, 0, 2, true, 1, &split), 1LL);
    QCOMPARE(split, 1);
    QCOMPARE(counter.frameCountFromTimecode(0, 0, 0, 0, true, 3, &split), 0LL);
    QCOMPARE(split, -1);
    // At 23.98 the film count is drop-frame counted and then mapped.
    FrameCount film(1440 + 2, 23.98f);
    // Count 1442 is 00;01;00;04 in drop-frame terms. Film frame 4 then starts on video frame 5,
    // because four film frames fill five video frames.
    QCOMPARE(timecodeOf(film, false, 0, true, 1), QStringLiteral("00:01:00:05"));
    QCOMPARE(film.frameCountFromTimecode(0, 1, 0, 5, true, 1), 1442LL);
    // A phase outside 1 to 4 is logged and the mapping left out, so the film frame number 4 stands
    // unchanged.
    QTest::ignoreMessage(QtDebugMsg, "FrameCount::timecodeFromFrameCount wrong pulldown phase value: 9");
    QCOMPARE(timecodeOf(film, false, 0, true, 9), QStringLiteral("00:01:00:04"));
}

// Each expected message has to be announced before the call that logs it, and QTest fails the test
// if it never arrives. Both orderings are false for an unknown count, so neither may be read as
// the opposite of the other.
void TestFrameCount::invalidCounterReports()
{
    FrameCount unknown;
    QVERIFY(!unknown.isValid());
    QTest::ignoreMessage(QtDebugMsg, errorAt(286));
    QCOMPARE(unknown.frameCount(), -1LL);
    QTest::ignoreMessage(QtDebugMsg, errorAt(258));
    QVERIFY(!(unknown > FrameCount(1, 25.0f)));
    QTest::ignoreMessage(QtDebugMsg, errorAt(276));
    QVERIFY(!(unknown < FrameCount(1, 25.0f)));
    QTest::ignoreMessage(QtDebugMsg, errorAt(349));
    // The four outputs are set to 0 for an unknown count, not left at the -1 they start with.
    QCOMPARE(timecodeOf(unknown), QStringLiteral("00:00:00:00"));
    QTest::ignoreMessage(QtDebugMsg, errorAt(633));
    QCOMPARE(unknown.frameCountAtRate(25.0f), FrameCount::unknown);
    QTest::ignoreMessage(QtDebugMsg, "FrameCount::smpteTimecode() wille framecount is unkonwn");
    QCOMPARE(unknown.smpteTimecode(), 0u);
    unknown.debugPrint(); // says nothing for an unknown count
    QTest::ignoreMessage(QtDebugMsg, "frame = 5");
    FrameCount(5, 25.0f).debugPrint();
    QVERIFY(FrameCount(2, 25.0f) > FrameCount(1, 30.0f));
    QVERIFY(FrameCount(1, 25.0f) < FrameCount(2, 25.0f));
    FrameCount counter(9, 25.0f);
    // reset() forgets the rate as well as the count, and 30 is the default it goes back to.
    counter.reset();
    QVERIFY(!counter.isValid());
    QCOMPARE(counter.rate(), 30.0f);
}

// A copy of an unknown counter equals its source. An assignment from one gives an invalid counter
// with the default rate of 30, yet the two don't compare equal.
void TestFrameCount::copyAndAssignment()
{
    const FrameCount unknown;
    const FrameCount copy(unknown);
    QVERIFY(!copy.isValid());
    QVERIFY(copy == unknown);
    FrameCount assigned(5, 24.0f);
    assigned = unknown;
    QVERIFY(!assigned.isValid());
    QCOMPARE(assigned.rate(), 30.0f);
    QVERIFY(!(assigned == unknown)); // assignment from an unknown count stores 0
    FrameCount source(42, 25.0f);
    assigned = source;
    QVERIFY(assigned == source);
    FrameCount& self = assigned; // assigning a value to itself keeps it
    assigned = self;
    QCOMPARE(assigned.frameCount(), 42LL);
    // Equality takes the rate into account: 42 frames last a different time at 25 and at 30.
    QVERIFY(!(FrameCount(42, 25.0f) == FrameCount(42, 30.0f)));
}

// A rate needs at least one whole frame a second and must fit an integer. 0.5, NaN and 1e20 fail
// that and give zeros, an empty string or unknown, while -25 is used as 25.
void TestFrameCount::badInputGivesNeutralResults()
{
    FrameCount slow(100, 0.5f);
    QCOMPARE(timecodeOf(slow), QStringLiteral("00:00:00:00"));
    QCOMPARE(slow.toString(), QString());
    QCOMPARE(slow.frameCountFromTimecode(0, 0, 1, 0), FrameCount::unknown);
    FrameCount negative(90000, -25.0f);
    QCOMPARE(timecodeOf(negative), QStringLiteral("01:00:00:00"));
    FrameCount notANumber(5, std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(timecodeOf(notANumber), QStringLiteral("00:00:00:00"));
    FrameCount counter(0, 24.0f);
    // Pulldown accepts video frames 0 to 29 and phases 1 to 4; these calls sit just outside those
    // ranges.
    QCOMPARE(counter.frameCountFromTimecode(0, 0, 0, 30, true, 1), FrameCount::unknown);
    QCOMPARE(counter.frameCountFromTimecode(0, 0, 0, 3, true, 0), FrameCount::unknown);
    QCOMPARE(counter.frameCountFromTimecode(0, 0, 0, 3, true, 5), FrameCount::unknown);
    // Without pulldown, hours and minutes are not held to the clock. The sum, about 1.9 * 10^14,
    // has to be computed in 64 bits, since even the hours alone would overflow an int.
    QCOMPARE(counter.frameCountFromTimecode(
                 std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0),
        qint64(std::numeric_limits<int>::max()) * 24 * 3600
            + qint64(std::numeric_limits<int>::max()) * 24 * 60);
    // Frames tens 3 and units 15 make frame 45: no row of the pulldown tables.
    FrameCount word(24.0f, 0x0000003fu, true, 1);
    QVERIFY(!word.isValid());
    FrameCount fast(5, 1e20f);
    QCOMPARE(timecodeOf(fast), QStringLiteral("00:00:00:00"));
    // The split output is optional, and a null pointer must be accepted also with pulldown on.
    QCOMPARE(FrameCount(0, 25.0f).frameCountFromTimecode(0, 0, 0, 0, true, 1, nullptr), 0LL);
}

// Unit 1 passes the count through, unit 2 converts frames and unit 3 samples. Frames: 10 * 48000 /
// 25 = 19200. Samples: 441 * 48000 / 44100 = 480. A zero that would be divided by gives 0, whereas
// a result too large for 64 bits gives unknown.
void TestFrameCount::tickConversions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<qlonglong>("count");
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<qlonglong>("result");
    const qlonglong unknown = FrameCount::unknown;
    QTest::newRow("units to ticks, frames") << "unitsToTicks" << 10LL << 2 << 25.0f << 0 << 48000 << 19200LL;
    QTest::newRow("ticks to units, frames") << "ticksToUnits" << 19200LL << 2 << 25.0f << 0 << 48000 << 10LL;
    QTest::newRow("units to ticks, unit 1") << "unitsToTicks" << 10LL << 1 << 25.0f << 0 << 48000 << 10LL;
    QTest::newRow("ticks to units, unit 1")
        << "ticksToUnits" << 19200LL << 1 << 25.0f << 0 << 48000 << 19200LL;
    QTest::newRow("units to ticks, rate 0") << "unitsToTicks" << 10LL << 2 << 0.0f << 0 << 48000 << 0LL;
    QTest::newRow("ticks to units, tick rate 0") << "ticksToUnits" << 10LL << 2 << 25.0f << 0 << 0 << 0LL;
    QTest::newRow("units to ticks, samples")
        << "unitsToTicks" << 441LL << 3 << 0.0f << 44100 << 48000 << 480LL;
    QTest::newRow("ticks to units, samples")
        << "ticksToUnits" << 480LL << 3 << 0.0f << 44100 << 48000 << 441LL;
    QTest::newRow("samples, equal rates") << "unitsToTicks" << 7LL << 3 << 0.0f << 5 << 5 << 7LL;
    QTest::newRow("samples, b 0") << "unitsToTicks" << 7LL << 3 << 0.0f << 0 << 5 << 0LL;
    // 1000 / 29.97 is 33.37, cut to 33. The next row shows that negative values are cut towards 0
    // as well, not down to -34.
    QTest::newRow("29.97 truncates") << "unitsToTicks" << 1LL << 2 << 29.97f << 0 << 1000 << 33LL;
    QTest::newRow("negative truncates towards 0")
        << "unitsToTicks" << -1LL << 2 << 29.97f << 0 << 1000 << -33LL;
    QTest::newRow("overflow") << "unitsToTicks" << (1LL << 62) << 2 << 1.0f << 0 << 48000 << unknown;
    // The result is 48000 * 25 / 48000 = 25, so c = 96000 leaves no trace in it, but c = 0 in the
    // next row turns it into 0.
    QTest::newRow("resampled ticks to frames")
        << "resampledTicksToFrames" << 48000LL << 0 << 25.0f << 48000 << 96000 << 25LL;
    QTest::newRow("resampled, c 0") << "resampledTicksToFrames" << 48000LL << 0 << 25.0f << 48000 << 0 << 0LL;
    QTest::newRow("frames to resampled ticks")
        << "framesToResampledTicks" << 50LL << 0 << 25.0f << 48000 << 96000 << 96000LL;
    QTest::newRow("frames to resampled, equal")
        << "framesToResampledTicks" << 50LL << 0 << 25.0f << 5 << 5 << 10LL;
    QTest::newRow("frames to resampled, x 0")
        << "framesToResampledTicks" << 50LL << 0 << 0.0f << 5 << 7 << 0LL;
    QTest::newRow("ticks to frames") << "ticksToFrames" << 90000LL << 0 << 25.0f << 90000 << 0 << 25LL;
    QTest::newRow("ticks to frames, b 0") << "ticksToFrames" << 90000LL << 0 << 25.0f << 0 << 0 << 0LL;
    QTest::newRow("frames to ticks") << "framesToTicks" << 25LL << 0 << 25.0f << 90000 << 0 << 90000LL;
    QTest::newRow("frames to ticks, x 0") << "framesToTicks" << 25LL << 0 << 0.0f << 90000 << 0 << 0LL;
}

// The name in the row selects the function, and columns it doesn't take are ignored. A new
// function needs a branch here besides its rows, because a name that matches none leaves value at
// 0.
void TestFrameCount::tickConversions()
{
    QFETCH(QString, function);
    QFETCH(qlonglong, count);
    QFETCH(int, unit);
    QFETCH(float, x);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(qlonglong, result);
    qint64 value = 0;
    if (function == QLatin1String("unitsToTicks"))
        value = MTools::unitsToTicks(count, unit, x, b, c);
    else if (function == QLatin1String("ticksToUnits"))
        value = MTools::ticksToUnits(count, unit, x, b, c);
    else if (function == QLatin1String("resampledTicksToFrames"))
        value = MTools::resampledTicksToFrames(count, x, b, c);
    else if (function == QLatin1String("framesToResampledTicks"))
        value = MTools::framesToResampledTicks(count, x, b, c);
    else if (function == QLatin1String("ticksToFrames"))
        value = MTools::ticksToFrames(count, x, unsigned(b));
    else if (function == QLatin1String("framesToTicks"))
        value = MTools::framesToTicks(count, x, unsigned(b));
    QCOMPARE(value, result);
}

void TestFrameCount::timeStampFormat()
{
    // The stamp must lie between two clock readings taken around the call, each widened by a
    // millisecond.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const QString stamp = MTools::timeStamp();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    QCOMPARE(stamp.size(), 23);
    // The shape is checked before parsing, so a failure here prints the stamp itself; a text that
    // doesn't fit would only give an invalid QDateTime below. Date, underscore and time with
    // milliseconds make 10 + 1 + 12 = 23 characters.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d:\\d\\d:\\d\\d:\\d{3}$"))
                 .match(stamp)
                 .hasMatch(),
        qPrintable(stamp));
    const QDateTime parsed = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd_HH:mm:ss:zzz"));
    QVERIFY(parsed >= before && parsed <= after);
}

GW_TEST_MAIN_NOAPP(TestFrameCount)
#include "tst_framecount.moc"
