#include "frame/SocialLinks.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace QMWidgets {
namespace SocialLinks {

QPushButton* createSocialButton(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setFixedSize(190, 35);
    button->setCheckable(true);
    button->setObjectName(objectName);
    return button;
}

void open(const QString& address)
{
    QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace SocialLinks
} // namespace QMWidgets
