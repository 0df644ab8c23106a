/*
 * Sits between the outer widget and the browser frame. Load requests pass straight down to
 * m_frame, and each of its four signals arrives at a slot that emits the matching signal of this
 * class with the same arguments. No state is kept besides the frame pointer.
 */
#include "NativeWebViewInternal.h"

#include "WebViewInQt.h"

#include <QResizeEvent>

namespace QMWebView {

NativeWebViewInternal::NativeWebViewInternal(QWidget* parent)
    : QLabel(parent)
    , m_frame(new WebViewInQt(this))
{
    m_frame->move(0, 0);
    connect(m_frame, &WebViewInQt::loadFinish, this, &NativeWebViewInternal::slotLoadFinish);
    connect(m_frame, &WebViewInQt::loadStart, this, &NativeWebViewInternal::slotLoadStart);
    connect(m_frame, &WebViewInQt::urlChanged, this, &NativeWebViewInternal::slotUrlChanged);
    connect(m_frame, &WebViewInQt::loadError, this, &NativeWebViewInternal::slotLoadError);
}

NativeWebViewInternal::~NativeWebViewInternal() = default;

void NativeWebViewInternal::load(const QString& url)
{
    m_frame->load(url);
}

void NativeWebViewInternal::slotLoadStart(QString url, QString html)
{
    emit loadStart(url, html);
}

void NativeWebViewInternal::slotLoadFinish(QString url, QString html)
{
    emit loadFinish(url, html);
}

void NativeWebViewInternal::slotLoadError()
{
    emit loadError();
}

void NativeWebViewInternal::slotUrlChanged(QString strUrl)
{
    emit urlChanged(strUrl);
}

void NativeWebViewInternal::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // The frame is in no layout, so nothing else here sizes it; without this line it would not
    // follow the label.
    m_frame->resize(width(), height());
}

} // namespace QMWebView
