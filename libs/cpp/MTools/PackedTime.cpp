/*
 * Packs a time of day into bit fields and converts it to and from a DOS time word.
 */
#include "PackedTime.h"

namespace MTools {

PackedTime::PackedTime(const QTime& time)
    : PackedTime(time.hour(), quint8(time.minute()), quint8(time.second()))
{
}

PackedTime::PackedTime(int hour, quint8 minute, quint8 second)
    : m_hour(unsigned(hour) & 0x1Fu)
    , m_minute(unsigned(minute) & 0x3Fu)
    , m_second(unsigned(second) & 0x3Fu)
{
}

quint16 PackedTime::toDosTime() const
{
    // 13:45:31 becomes 26624 + 1440 + 15 = 28079 and reads back as 13:45:30.
    return quint16((m_hour << 11) | (m_minute << 5) | (m_second >> 1));
}

PackedTime PackedTime::fromDosTime(quint16 word)
{
    return PackedTime(word >> 11, quint8((word >> 5) & 0x3F), quint8((word & 0x1F) * 2));
}

} // namespace MTools
