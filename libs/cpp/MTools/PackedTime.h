#pragma once

#include <QTime>
#include <QtGlobal>

namespace MTools {

// A time of day in 17 bits. Each field is masked to its width on every write
// and nothing checks that the time is valid, so hour 33 is stored as 1.
class PackedTime {
public:
    explicit PackedTime(const QTime& time);
    PackedTime(int hour, quint8 minute, quint8 second);
    PackedTime(const PackedTime& other) = default;
    PackedTime& operator=(const PackedTime& other) = default;

    // The 16-bit time word of MS-DOS file times: hour in bits 11..15, minute
    // in 5..10, seconds / 2 in 0..4 (so odd seconds are lost).
    quint16 toDosTime() const;
    static PackedTime fromDosTime(quint16 word);

    int hour() const { return int(m_hour); }
    int minute() const { return int(m_minute); }
    int second() const { return int(m_second); }

private:
    unsigned m_hour : 5;
    unsigned m_minute : 6;
    unsigned m_second : 6;
};

} // namespace MTools
