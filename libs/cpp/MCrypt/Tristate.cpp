/*
 * Reduces a three-way value to bool, reporting unknown through an optional pointer.
 */
#include "Tristate.h"

namespace MCrypt {

bool Tristate::toBool(bool* ok) const
{
    if (m_value == True)
        return true;
    if (m_value == Unknown && ok)
        *ok = false;
    return false;
}

} // namespace MCrypt
