/*
 * Wraps the inner widget for outside callers. Load requests go down to m_internal as text, and its
 * reports come back through the slots, which drop the address and HTML. Success and failure both
 * end in loadFinished, told apart by its flag.
 */
#include "NativeWebView.h"

#include "NativeWebViewInternal.h"

#include <QVBoxLayout>

namespace QMWebView {

NativeWebView::NativeWebView(QWidget* parent)
    : QWidget(parent)
    , m_internal(new NativeWebViewInternal(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_internal);

    connect(m_internal, &NativeWebViewInternal::loadStart, this, &NativeWebView::slotLoadStart);
    connect(m_internal, &NativeWebViewInternal::loadFinish, this, &NativeWebView::slotLoadFinish);
    connect(m_internal, &NativeWebViewInternal::loadError, this, &NativeWebView::slotLoadError);
    connect(m_internal, &NativeWebViewInternal::urlChanged, this, &NativeWebView::urlChanged);
}

NativeWebView::~NativeWebView() = default;

void NativeWebView::load(const QUrl& url)
{
    m_internal->load(url.toString());
    // Emitted at once, without waiting for the inner widget; a loadStart from it emits the signal
    // again through slotLoadStart.
    emit loadStarted();
}

void NativeWebView::slotLoadStart(QString, QString)
{
    emit loadStarted();
}

void NativeWebView::slotLoadFinish(QString, QString)
{
    emit loadFinished(true);
}

void NativeWebView::slotLoadError()
{
    emit loadFinished(false);
}

} // namespace QMWebView
