#pragma once

#include <QString>

namespace QMWidgets {

// The system value the update check and the support mail are built around,
// in the numbering of QSysInfo::windowsVersion(). Linux reports the value of
// Windows 10 (0x00c0), so build records filtered by system treat it as a
// current system.
int windowsVersion();

// Replaces the reported value (tests); a negative value returns to the real one.
void setWindowsVersion(int value);

// "Win " followed by the system's name for a windowsVersion() value, or the
// value in decimal in parentheses when the value is not a known system.
QString windowsVersionNameFor(int value);

} // namespace QMWidgets
