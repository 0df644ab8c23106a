/*
 * Answers which Windows release the process reports, with one process-wide override placed in
 * front of the system query. The setter writes the override, the getter prefers it to the real
 * value, and the name lookup works on whatever number it is handed.
 */
#include "frame/WindowsVersion.h"

#include <QSysInfo>

namespace QMWidgets {

namespace {

int& overriddenValue()
{
    static int value = -1;
    return value;
}

int systemValue()
{
#ifdef Q_OS_WIN
    return int(QSysInfo::windowsVersion()) & 0xff;
#else
    return 0x00c0;
#endif
}

} // namespace

int windowsVersion()
{
    // Zero counts as an override; a negative value alone falls through to the system.
    return overriddenValue() >= 0 ? overriddenValue() : systemValue();
}

void setWindowsVersion(int value)
{
    overriddenValue() = value;
}

QString windowsVersionNameFor(int value)
{
    QString name;
    switch (value) {
    case 0x20:
        name = QStringLiteral("2000");
        break;
    case 0x30:
        name = QStringLiteral("XP");
        break;
    case 0x40:
        name = QStringLiteral("2003");
        break;
    case 0x80:
        name = QStringLiteral("Vista");
        break;
    case 0x90:
        name = QStringLiteral("7");
        break;
    case 0xA0:
        name = QStringLiteral("8");
        break;
    case 0xB0:
        name = QStringLiteral("8.1");
        break;
    case 0xC0:
        name = QStringLiteral("10");
        break;
    default:
        // An unlisted value such as 0x50 comes out as "Win (80)".
        name = QLatin1Char('(') + QString::number(value) + QLatin1Char(')');
        break;
    }
    return QStringLiteral("Win ") + name;
}

} // namespace QMWidgets
