/*
 * Converts between a running frame count and hours, minutes, seconds and frames, as numbers, text
 * or a packed BCD word, with drop-frame numbering and 3:2 pulldown. An object holds a count, its
 * rate, a validity flag and a cached word; both directions of conversion read the rate, so it has
 * to be set first. The word is stored when one is given or first asked for, and changing the count
 * or rate discards it. The free functions after the class scale counts between units, most of them
 * through toCount, which turns results out of range into the unknown marker.
 */
#include "FrameCount.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

namespace MTools {

namespace {

// 3:2 pulldown, film frame (row) to the first video frame that carries it, one
// column per phase 1..4. Film frame 23 in phase 4 lands on frame 0 of the next second.
// clang-format off
const int filmToVideo[24][4] = {
    { 0, 0, 1, 1 }, { 1, 2, 2, 2 }, { 3, 3, 3, 3 }, { 4, 4, 4, 5 }, { 5, 5, 6, 6 }, { 6, 7, 7, 7 },
    { 8, 8, 8, 8 }, { 9, 9, 9, 10 }, { 10, 10, 11, 11 }, { 11, 12, 12, 12 }, { 13, 13, 13, 13 },
    { 14, 14, 14, 15 }, { 15, 15, 16, 16 }, { 16, 17, 17, 17 }, { 18, 18, 18, 18 }, { 19, 19, 19, 20 },
    { 20, 20, 21, 21 }, { 21, 22, 22, 22 }, { 23, 23, 23, 23 }, { 24, 24, 24, 25 }, { 25, 25, 26, 26 },
    { 26, 27, 27, 27 }, { 28, 28, 28, 28 }, { 29, 29, 29, 0 },
};

// Video frame (row) to twice the film frame plus the split flag (the video frame
// mixes two film frames), one column per phase 1..4.
const int videoToFilm[30][4] = {
    { 0, 0, -1, -1 }, { 2, 1, 0, 0 }, { 3, 2, 2, 2 }, { 4, 4, 4, 4 }, { 6, 6, 6, 5 }, { 8, 8, 7, 6 },
    { 10, 9, 8, 8 }, { 11, 10, 10, 10 }, { 12, 12, 12, 12 }, { 14, 14, 14, 13 }, { 16, 16, 15, 14 },
    { 18, 17, 16, 16 }, { 19, 18, 18, 18 }, { 20, 20, 20, 20 }, { 22, 22, 22, 21 }, { 24, 24, 23, 22 },
    { 26, 25, 24, 24 }, { 27, 26, 26, 26 }, { 28, 28, 28, 28 }, { 30, 30, 30, 29 }, { 32, 32, 31, 30 },
    { 34, 33, 32, 32 }, { 35, 34, 34, 34 }, { 36, 36, 36, 36 }, { 38, 38, 38, 37 }, { 40, 40, 39, 38 },
    { 42, 41, 40, 40 }, { 43, 42, 42, 42 }, { 44, 44, 44, 44 }, { 46, 46, 46, 45 },
};
// clang-format on

const float rate2997 = 29.97f;
// Rates are matched by exact float equality. A rate computed as 30000/1001 equals neither
// constant, so it gets no drop-frame handling and counts as 29 whole frames a second.
const float rate2398 = 23.98f;

// Rates are used as whole frames per second; below 1 a day would hold no frame.
bool isTooSlow(float rate)
{
    // Written as a negation so that NaN, for which every comparison is false, counts as too slow.
    return !(std::fabs(rate) >= 1.0f);
}

// Above this many frames per second the 64-bit counts of a day would overflow.
constexpr double fastestRate = 1e9;

// The number is a literal that tells one caller's message from another's. Nothing is thrown, so
// the caller still has to return a value of its own.
void reportError(int line)
{
    qDebug("unexpected ERROR in libs\\cpp\\MTools\\FrameCount:%d", line);
}

// Rounds towards minus infinity where C++ division truncates: -1 by 30 gives -1 here, leaving 29
// for floorMod, so borrowing from the previous second or day works.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// A BCD word whose units digits are 0..9 and whose fields stay on the clock
// (the tens digits' high bits are flags, masked off before); with pulldown the
// frames are video frames at 30 a second whatever the rate.
bool isTimecodeWord(unsigned word, int hours, int minutes, int seconds, int frames, float rate, bool pulldown)
{
    // Steps over the low digit of each byte; a digit such as 0xA would otherwise be added in as
    // ten.
    for (int shift = 0; shift < 32; shift += 8)
        if (((word >> shift) & 0xfu) > 9)
            return false;
    const int framesPerSecond = pulldown ? 30 : rate == rate2398 ? 24 : rate == rate2997 ? 30 : int(rate);
    return hours < 24 && minutes < 60 && seconds < 60 && frames < framesPerSecond;
}

// The range is tested before the cast because converting an out-of-range value to an integer is
// undefined. The negated test catches NaN as well. Fractions are cut off towards zero.
qint64 toCount(long double value)
{
    if (!(value >= -9223372036854775808.0L && value < 9223372036854775808.0L))
        return FrameCount::unknown;
    return qint64(value);
}

} // namespace

FrameCount::FrameCount()
    : m_count(unknown)
    , m_valid(false)
    , m_rate(30.0f)
    , m_word(0)
    , m_wordValid(false)
{
}

FrameCount::FrameCount(qint64 count, float rate)
    : m_count(count)
    , m_valid(true)
    , m_rate(rate)
    , m_word(0)
    , m_wordValid(false)
{
}

FrameCount::FrameCount(
    int hours, int minutes, int seconds, int frames, float rate, bool pulldown, int phase, int* split)
    : m_count(unknown)
    , m_valid(true)
    , m_rate(rate)
    , m_word(0)
    , m_wordValid(false)
{
    // Runs in the body because it reads m_rate, which the initialisers have set by then. An
    // unusable rate or pulldown position leaves the object invalid.
    m_count = frameCountFromTimecode(hours, minutes, seconds, frames, pulldown, phase, split);
    m_valid = m_count != unknown;
}

FrameCount::FrameCount(float rate, unsigned word, bool pulldown, int phase, int* split)
    : m_count(unknown)
    , m_valid(true)
    , m_rate(rate)
    , m_word(0)
    , m_wordValid(false)
{
    setSmpteTimecode(word, rate, pulldown, phase, split);
}

// Validity is tested before calling frameCount(), which would report an error and give -1 for an
// invalid source.
FrameCount::FrameCount(const FrameCount& other)
    : m_count(other.m_valid ? other.frameCount() : unknown)
    , m_valid(other.m_valid)
    , m_rate(other.m_rate)
    , m_word(other.m_wordValid ? other.m_word : 0)
    , m_wordValid(other.m_wordValid)
{
}

FrameCount& FrameCount::operator=(const FrameCount& other)
{
    if (this == &other)
        return *this;
    m_rate = other.m_rate;
    m_valid = other.m_valid;
    m_count = other.m_valid ? other.frameCount() : 0;
    // The cached word belongs to the count: it comes along with it, never stays.
    m_word = other.m_wordValid ? other.m_word : 0;
    m_wordValid = other.m_wordValid;
    return *this;
}

// The rate takes part but the cached word does not: 25 frames at 25 and 30 frames at 30 are
// different although both last a second.
bool FrameCount::operator==(const FrameCount& other) const
{
    return m_count == other.m_count && m_rate == other.m_rate && m_valid == other.m_valid;
}

// Compares bare counts and ignores the rates, so two objects may be neither greater, less nor
// equal. With an invalid side the answer is false both ways.
bool FrameCount::operator>(const FrameCount& other) const
{
    if (m_valid && other.m_valid)
        return m_count > other.m_count;
    reportError(258);
    return false;
}

bool FrameCount::operator<(const FrameCount& other) const
{
    if (m_valid && other.m_valid)
        return m_count < other.m_count;
    reportError(276);
    return false;
}

qint64 FrameCount::frameCount() const
{
    if (m_valid)
        return m_count;
    reportError(286);
    // Also a count that setFrameCount accepts, so this value alone does not prove the object
    // invalid.
    return -1;
}

// Has to go with a change of count or rate: smpteTimecode() returns a cached word before looking
// at anything else.
void FrameCount::forgetWord()
{
    m_word = 0;
    m_wordValid = false;
}

void FrameCount::setFrameCount(qint64 count)
{
    m_count = count;
    m_valid = true;
    forgetWord();
}

void FrameCount::reset()
{
    m_count = unknown;
    m_rate = 30.0f;
    m_valid = false;
    forgetWord();
}

// Uses the rate of this object but not its count. The split result is written only for a pulldown
// position in range, so callers should set it beforehand.
qint64 FrameCount::frameCountFromTimecode(
    int hours, int minutes, int seconds, int frames, bool pulldown, int phase, int* split) const
{
    if (isTooSlow(m_rate) || std::fabs(m_rate) > fastestRate)
        return unknown;
    const bool drop = m_rate == rate2997 || m_rate == rate2398;
    const qint64 framesPerSecond = m_rate == rate2997 ? 30
        : m_rate == rate2398                          ? 24
                                                      : qint64(std::fabs(double(m_rate)));
    qint64 perSecond = framesPerSecond;
    qint64 frame = frames;
    if (pulldown) {
        // Keeps both table indexes in bounds; the table has 30 video frames and phases 1 to 4.
        if (frames < 0 || frames > 29 || phase < 1 || phase > 4)
            return unknown;
        // Video frame 7 in phase 1 holds 11: film frame 5, split 1. The entry -1 gives film frame
        // 0 and a split of -1.
        const int entry = videoToFilm[frames][phase - 1];
        frame = entry / 2;
        if (split)
            *split = entry % 2;
        // The table yields film frames, so seconds are counted at 24 whatever the rate.
        perSecond = 24;
    }
    // Worked out in 128 bits because large int fields times a high rate can pass 64 bits; the
    // range is checked before narrowing.
    __int128 count = __int128(frame) + __int128(seconds) * perSecond + __int128(minutes) * perSecond * 60
        + __int128(hours) * perSecond * 3600;
    if (drop) {
        const __int128 t = __int128(hours) * 60 + minutes;
        // Two frame numbers are skipped in each minute except every tenth. At 29.97, 00:01:00;02
        // is 1802 - 2 = 1800, and 00:10:00;00 is 18000 - 18 = 17982.
        count -= 2 * (t - t / 10);
    }
    // A sum equal to the unknown marker is refused too, since it could not be told from a failure.
    if (count <= __int128(unknown) || count > __int128(std::numeric_limits<qint64>::max()))
        return unknown;
    return qint64(count);
}

void FrameCount::timecodeFromFrameCount(int* hours, int* minutes, int* seconds, int* frames, bool wrap,
    int offset, bool pulldown, int phase) const
{
    // Stands in for the outputs a caller passes as null, so the code below can write all four.
    int scratch[4];
    int& h = hours ? *hours : scratch[0];
    int& m = minutes ? *minutes : scratch[1];
    int& s = seconds ? *seconds : scratch[2];
    int& f = frames ? *frames : scratch[3];
    // Cleared first, so the early returns for an invalid count or unusable rate leave zeros.
    h = m = s = f = 0;
    if (!m_valid) {
        reportError(349);
        return;
    }
    if (isTooSlow(m_rate) || std::fabs(m_rate) > fastestRate)
        return;

    bool drop = false;
    qint64 framesPerSecond = qint64(std::fabs(double(m_rate)));
    qint64 tenMinutes = 0, firstMinute = 0, otherMinute = 0;
    if (m_rate == rate2997 && !pulldown) {
        drop = true;
        framesPerSecond = 30;
        // Ten minutes of 1800 frames less 18 skipped numbers: one minute of 1800 and nine of 1798.
        // The 23.98 figures follow the same pattern from 1440.
        tenMinutes = 17982;
        firstMinute = 1800;
        otherMinute = 1798;
    } else if (m_rate == rate2398) {
        drop = true;
        framesPerSecond = 24;
        tenMinutes = 14382;
        firstMinute = 1440;
        otherMinute = 1438;
    } else if (m_rate == rate2997) {
        // Pulldown at 29.97 splits the count at 30 frames per second, without drop frames.
        framesPerSecond = 30;
    }
    const qint64 day = drop ? tenMinutes * 144 : 86400 * framesPerSecond;

    // The count's low 32 bits, brought into one day (with wrap, a whole day stays one
    // day and shows as hour 24).
    qint64 n = qint32(quint32(quint64(m_count)));
    // At 25 frames a second a day is 2160000 frames, so -1 becomes 2159999 and shows as
    // 23:59:59:24.
    if (n < 0)
        n = floorMod(n, day);
    else if (wrap && n > day)
        n = floorMod(n - 1, day) + 1;
    else if (!wrap)
        n = floorMod(n, day);

    if (drop) {
        const qint64 q = n / tenMinutes;
        const qint64 r = n % tenMinutes;
        // The number of minutes begun so far, which tells how many numbers to put back. Frame 1800
        // at 29.97 gives k = 1 and becomes 1802, shown as 1:00;02; this undoes the subtraction in
        // frameCountFromTimecode.
        const qint64 k = r < firstMinute ? 10 * q : 10 * q + 1 + (r - firstMinute) / otherMinute;
        n += 2 * (k - k / 10);
    }
    qint64 sec = n / framesPerSecond;
    f = int(n % framesPerSecond);
    qint64 min = sec / 60;
    s = int(sec % 60);
    h = int(min / 60);
    m = int(min % 60);

    // The offset is applied only with pulldown.
    if (!pulldown)
        return;
    if (phase < 1 || phase > 4) {
        qDebug("FrameCount::timecodeFromFrameCount wrong pulldown phase value: %d", phase);
        return;
    }
    // Only film frames 0..23 have a video frame; others stay as counted.
    if (f > 23)
        return;
    // 30 rather than the table's 0 makes the last film frame in phase 4 carry into the next
    // second.
    qint64 video = (f == 23 && phase == 4) ? 30 : filmToVideo[f][phase - 1];
    video += offset;
    const qint64 carry = floorDiv(video, 30);
    f = int(floorMod(video, 30));
    if (carry != 0) {
        // The carry may be negative through the offset. Wrapping at 86400 turns 23:59:59 plus one
        // second into 0:00:00, and 0:00:00 less one into 23:59:59.
        const qint64 total = floorMod(qint64(h) * 3600 + qint64(m) * 60 + s + carry, 86400);
        h = int(total / 3600);
        m = int(total / 60 % 60);
        s = int(total % 60);
    }
}

// Each byte holds a tens and a units digit, hours on top: 0x01020304 is 1:02:03:04, or count 93079
// at 25. The masks leave out flag bits that share the tens digits.
void FrameCount::setSmpteTimecode(unsigned word, float rate, bool pulldown, int phase, int* split)
{
    m_valid = true;
    const bool dropFlag = (word & 0x40u) != 0;
    if (rate != rate2398 && rate != 24.0f && rate != 25.0f && rate != rate2997 && rate != 30.0f)
        rate = 30.0f;
    // Without the drop flag the numbers run without gaps, so the whole rate replaces the
    // fractional one and no drop correction is made.
    if (rate == rate2398 && !dropFlag)
        rate = 24.0f;
    if (rate == rate2997 && !dropFlag)
        rate = 30.0f;
    m_word = word;
    // Set before the check, so a rejected word is still what smpteTimecode() returns although
    // there is no count.
    m_wordValid = true;
    // Must precede frameCountFromTimecode, which reads it.
    m_rate = rate;
    const int hours = int((word >> 28) & 0x3u) * 10 + int((word >> 24) & 0xfu);
    const int minutes = int((word >> 20) & 0x7u) * 10 + int((word >> 16) & 0xfu);
    const int seconds = int((word >> 12) & 0x7u) * 10 + int((word >> 8) & 0xfu);
    const int frames = int((word >> 4) & 0x3u) * 10 + int(word & 0xfu);
    if (!isTimecodeWord(word, hours, minutes, seconds, frames, rate, pulldown)) {
        m_count = unknown;
        m_valid = false;
        return;
    }
    m_count = frameCountFromTimecode(hours, minutes, seconds, frames, pulldown, phase, split);
    // A frame number the pulldown tables do not hold leaves no count.
    m_valid = m_count != unknown;
}

unsigned FrameCount::smpteTimecode()
{
    if (m_wordValid)
        return m_word;
    if (!m_valid) {
        qDebug("FrameCount::smpteTimecode() wille framecount is unkonwn");
        return 0;
    }
    int h, m, s, f;
    timecodeFromFrameCount(&h, &m, &s, &f, false, 0, false, 1);
    const QByteArray text = QString::asprintf("%02d:%02d:%02d:%02d", h, m, s, f).toLatin1();
    static const int positions[8] = { 0, 1, 3, 4, 6, 7, 9, 10 };
    quint32 word = 0;
    // The low four bits of an ASCII digit are its value, and the positions skip the separators:
    // "01:02:03:04" becomes 0x01020304.
    for (int i = 0; i < 8; ++i)
        word = (word << 4) | (quint32(uchar(text.at(positions[i]))) & 0xfu);
    m_word = word;
    m_wordValid = true;
    return word;
}

qint64 FrameCount::frameCountFromString(const QString& text, bool pulldown, int phase) const
{
    if (text.size() != 11)
        return unknown;
    // Separators are not looked at, so "01:02:03;04" reads the same as with colons. Text without a
    // leading number counts as 0.
    const auto field = [&text](int at) { return std::atoi(text.mid(at, 2).toLocal8Bit().constData()); };
    return frameCountFromTimecode(field(0), field(3), field(6), field(9), pulldown, phase, nullptr);
}

QString FrameCount::timecodeText(
    int hours, int minutes, int seconds, int frames, bool drop, float rate, bool mark)
{
    const char separator = drop ? ';' : ':';
    char last = separator;
    // Shows the rate in the last separator: 1:02:03:04 at 24 is written 01:02:03+04.
    if (mark && !drop)
        last = (rate == 25.0f || rate == 30.0f) ? ':' : '+';
    return QString::asprintf(
        "%02d%c%02d%c%02d%c%02d", hours, separator, minutes, separator, seconds, last, frames);
}

QString FrameCount::timecodeText(int hours, int minutes, int seconds, int frames, bool drop) const
{
    return timecodeText(hours, minutes, seconds, frames, drop, m_rate, false);
}

QString FrameCount::toString(bool wrap, bool pulldown, int phase, bool mark) const
{
    if (isTooSlow(m_rate))
        return QString();
    int h, m, s, f;
    // An invalid count leaves zeros here and so prints as 00:00:00:00 after the error report.
    timecodeFromFrameCount(&h, &m, &s, &f, wrap, 0, pulldown, phase);
    return timecodeText(h, m, s, f, m_rate == rate2997 || m_rate == rate2398, m_rate, mark);
}

qint64 FrameCount::frameCountAtRate(float rate)
{
    if (!m_valid) {
        reportError(633);
        return unknown;
    }
    // Changes the object itself: a negative rate stays positive afterwards.
    if (m_rate < 0.0f)
        m_rate = -m_rate;
    if (m_rate == 0.0f)
        return unknown;
    const long double ratio = static_cast<long double>(std::fabs(rate)) / static_cast<long double>(m_rate);
    // The half makes the cut in toCount round to nearest for counts from 0 up: 10 frames at 24 are
    // 12.5 at 30 and give 13.
    return toCount(static_cast<long double>(m_count) * ratio + 0.5L);
}

void FrameCount::setRate(float rate)
{
    // Keeps the duration, not the count: 100 frames at 25 become 200 at 50. It must run before
    // m_rate is replaced, as it reads the old rate.
    m_count = frameCountAtRate(rate);
    m_valid = m_count != unknown;
    m_rate = rate;
    forgetWord();
}

void FrameCount::debugPrint() const
{
    if (m_valid)
        qDebug("frame = %lld", static_cast<long long>(m_count));
}

// Units other than 2 and 3 pass unchanged, and a zero divisor gives 0. With unit 2, x 25 and c
// 48000, 50 becomes 96000.
qint64 unitsToTicks(qint64 count, int unit, float x, int b, int c)
{
    const long double n = static_cast<long double>(count);
    if (unit == 2)
        return x == 0.0f ? 0 : toCount(n * c / x);
    if (unit == 3) {
        if (b == 0)
            return 0;
        return b == c ? count : toCount(n * c / b);
    }
    return count;
}

// The inverse of unitsToTicks, but both cut fractions off: with unit 3, b 2 and c 3, 1 becomes 1
// tick and then 0 units.
qint64 ticksToUnits(qint64 count, int unit, float x, int b, int c)
{
    const long double n = static_cast<long double>(count);
    if (unit == 2)
        return c == 0 ? 0 : toCount(n * x / c);
    if (unit == 3) {
        if (c == 0)
            return 0;
        return b == c ? count : toCount(n * b / c);
    }
    return count;
}

// Goes through the c scale and cuts the fraction at both steps: 44100 with x 25, b 44100 and c
// 48000 becomes 48000, then 25.
qint64 resampledTicksToFrames(qint64 count, float x, int b, int c)
{
    const qint64 n = b == 0 ? 0 : b == c ? count : toCount(static_cast<long double>(count) * c / b);
    return c == 0 ? 0 : toCount(static_cast<long double>(n) * x / c);
}

qint64 framesToResampledTicks(qint64 count, float x, int b, int c)
{
    const qint64 n = x == 0.0f ? 0 : toCount(static_cast<long double>(count) * c / x);
    if (c == 0)
        return 0;
    return b == c ? n : toCount(static_cast<long double>(n) * b / c);
}

qint64 ticksToFrames(qint64 count, float x, unsigned b)
{
    if (b == 0 || x == 0.0f)
        return 0;
    return toCount(static_cast<long double>(x) * count / b);
}

// Only x divides here, so a zero b needs no test and simply gives 0.
qint64 framesToTicks(qint64 count, float x, unsigned b)
{
    if (x == 0.0f)
        return 0;
    return toCount(static_cast<long double>(count) / x * b);
}

QString timeStamp()
{
    // Read once, so date and time cannot come from either side of midnight. It is local time.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    return QString::asprintf("%04d-%02d-%02d_%02d:%02d:%02d:%03d", date.year(), date.month(), date.day(),
        time.hour(), time.minute(), time.second(), time.msec());
}

} // namespace MTools
