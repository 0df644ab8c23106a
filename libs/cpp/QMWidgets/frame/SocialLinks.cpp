/*
 * Creates the buttons for the share and follow widgets and passes their addresses on to Os.
 */
#include "frame/SocialLinks.h"

#include "frame/Os.h"

#include <QPushButton>

namespace QMWidgets {
namespace SocialLinks {

QPushButton* createSocialButton(const QString& objectName)
{
    // Created without a parent, so the caller owns the button until a parent or layout takes it.
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setFixedSize(190, 35);
    button->setCheckable(true);
    button->setObjectName(objectName);
    return button;
}

void open(const QString& address)
{
    Os::openAddress(address);
}

} // namespace SocialLinks
} // namespace QMWidgets
