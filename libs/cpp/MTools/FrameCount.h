#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

namespace MTools {

// A position as a count of frames with its frame rate: conversion to and from
// hours, minutes, seconds and frames (drop-frame counting at 29.97 and 23.98, an
// optional 3:2 pulldown between film frames and video frames with a phase of 1 to
// 4), the packed BCD time-code word, time-code text and rescaling to another rate.
//
// Failures are reported as debug messages and a neutral result. Table lookups are
// checked: a frame number outside 0..29 or a phase outside 1..4 with pulldown gives
// the unknown count instead of reading beyond the pulldown tables. A rate whose
// magnitude is below 1 frame per second counts like the rate 0.
class FrameCount {
public:
    static constexpr qint64 unknown = std::numeric_limits<qint64>::min();

    // The unknown count, not valid.
    FrameCount();
    FrameCount(qint64 count, float rate);
    FrameCount(int hours, int minutes, int seconds, int frames, float rate, bool pulldown = false,
        int phase = 1, int* split = nullptr);
    FrameCount(float rate, unsigned word, bool pulldown = false, int phase = 1, int* split = nullptr);
    FrameCount(const FrameCount& other);
    FrameCount& operator=(const FrameCount& other);
    ~FrameCount() = default;

    bool operator==(const FrameCount& other) const;
    bool operator>(const FrameCount& other) const;
    bool operator<(const FrameCount& other) const;

    qint64 frameCount() const;
    void setFrameCount(qint64 count);
    void reset();
    float rate() const { return m_rate; }
    bool isValid() const { return m_valid; }

    qint64 frameCountFromTimecode(int hours, int minutes, int seconds, int frames, bool pulldown = false,
        int phase = 1, int* split = nullptr) const;
    void timecodeFromFrameCount(int* hours, int* minutes, int* seconds, int* frames, bool wrap = false,
        int offset = 0, bool pulldown = false, int phase = 1) const;

    // Only the low bits of the tens digits count (2 for hours and frames, 3 for
    // minutes and seconds). A word that is no time code, a units digit above 9 or a
    // field beyond its clock (hour 24, minute or second 60, a frame the rate
    // never reaches), leaves the unknown count.
    void setSmpteTimecode(
        unsigned word, float rate, bool pulldown = false, int phase = 1, int* split = nullptr);
    unsigned smpteTimecode();

    // Text of exactly 11 characters, "hh:mm:ss:ff"; each two-character field is
    // read with atoi and the separators are not looked at. A field without
    // digits counts as 0, as it always has: "xx:yy:zz:ww" is frame 0, not the
    // unknown count.
    qint64 frameCountFromString(const QString& text, bool pulldown = false, int phase = 1) const;
    static QString timecodeText(
        int hours, int minutes, int seconds, int frames, bool drop, float rate, bool mark);
    QString timecodeText(int hours, int minutes, int seconds, int frames, bool drop) const;
    QString toString(bool wrap = false, bool pulldown = false, int phase = 1, bool mark = false) const;

    qint64 frameCountAtRate(float rate);
    void setRate(float rate);

    void debugPrint() const;

private:
    void forgetWord();

    qint64 m_count;
    bool m_valid;
    float m_rate;
    quint32 m_word;
    bool m_wordValid;
};

// Counts between a float frame rate x and integer tick rates b and c, computed in
// extended precision and truncated towards zero; a result outside the 64-bit range
// is -2^63.
qint64 unitsToTicks(qint64 count, int unit, float x, int b, int c);
qint64 ticksToUnits(qint64 count, int unit, float x, int b, int c);
qint64 resampledTicksToFrames(qint64 count, float x, int b, int c);
qint64 framesToResampledTicks(qint64 count, float x, int b, int c);
qint64 ticksToFrames(qint64 count, float x, unsigned b);
qint64 framesToTicks(qint64 count, float x, unsigned b);

// The local date and time as "yyyy-MM-dd_hh:mm:ss:zzz".
QString timeStamp();

} // namespace MTools
