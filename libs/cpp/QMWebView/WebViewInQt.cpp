#include "WebViewInQt.h"

#include "CustomWebView.h"

#include <QHBoxLayout>

namespace QMWebView {

WebViewInQt::WebViewInQt(QWidget* parent)
    : QFrame(parent)
    , m_view(new CustomWebView)
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_view); // the layout hands the control to this frame
}

WebViewInQt::~WebViewInQt() = default;

void WebViewInQt::load(const QString& url)
{
    m_view->navigate(url);
}

} // namespace QMWebView
