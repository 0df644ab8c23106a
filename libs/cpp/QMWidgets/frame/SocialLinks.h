#pragma once

#include <QString>

class QPushButton;

namespace QMWidgets {

// Shared by the share and follow widgets.
namespace SocialLinks {

// A flat, checkable, text-free 190 x 35 button that the application style
// sheet paints by its object name.
QPushButton* createSocialButton(const QString& objectName);

// Opens an address in the browser; where none opens, tells the user the
// address (Os::openAddress).
void open(const QString& address);

} // namespace SocialLinks

} // namespace QMWidgets
