/*
 * Registers itself with QDesktopServices for each listed scheme, so that opening such an address
 * appends it to a list.
 */
#include "UrlRecorder.h"

#include <QDesktopServices>

namespace GwTest {

static const char* const recordedSchemes[] = { "http", "https", "mailto", "file", "ms-windows-store" };

UrlRecorder::UrlRecorder(QObject* parent)
    : QObject(parent)
{
    // Qt calls the slot by this name, so renaming handle() means changing the string too.
    for (const char* scheme : recordedSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "handle");
}

UrlRecorder::~UrlRecorder()
{
    for (const char* scheme : recordedSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlRecorder::handle(const QUrl& url)
{
    m_urls << url;
}

} // namespace GwTest
