#pragma once

namespace MCrypt {

// A value that is true, false or unknown, held as 1, 0 or 1000. Other integers
// can be stored and count as neither true nor unknown.
class Tristate {
public:
    enum {
        False = 0,
        True = 1,
        Unknown = 1000,
    };

    Tristate(int value)
        : m_value(value)
    {
    }
    Tristate(bool value)
        : m_value(value ? True : False)
    {
    }
    Tristate(const Tristate& other) = default;

    Tristate& operator=(const Tristate& other) = default;
    Tristate& operator=(bool value)
    {
        m_value = value ? True : False;
        return *this;
    }

    bool operator==(const Tristate& other) const { return m_value == other.m_value; }
    bool operator!=(const Tristate& other) const { return m_value != other.m_value; }

    // True for 1. For Unknown, sets *ok to false and returns false. Any other
    // value returns false and leaves *ok alone, so callers preset it to true.
    bool toBool(bool* ok = nullptr) const;

private:
    int m_value;
};

} // namespace MCrypt
