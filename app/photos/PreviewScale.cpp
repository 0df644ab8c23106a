#include "photos/PreviewScale.h"

#include "PixelWords.h"

#include <cmath>

namespace PreviewScale {

const QString OrigSizeKey = QStringLiteral("OrigSize");

namespace {

int positiveNumber(const QString& text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return ok && number > 0 ? number : 0;
}

} // namespace

int fullWidth(const QImage& image)
{
    return positiveNumber(image.text(OrigSizeKey).section(QLatin1Char('x'), 0, 0));
}

QSize fullSize(const QImage& image)
{
    const QString text = image.text(OrigSizeKey);
    const int width = positiveNumber(text.section(QLatin1Char('x'), 0, 0));
    const int height = positiveNumber(text.section(QLatin1Char('x'), 1, 1));
    if (width == 0 || height == 0)
        return QSize();
    return QSize(width, height);
}

QString sizeText(qint64 width, qint64 height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

void setFullSize(QImage& image, const QSize& size)
{
    image.setText(OrigSizeKey, sizeText(size.width(), size.height()));
}

bool isPreview(const QImage& image)
{
    return fullWidth(image) > 0;
}

double factor(const QImage& image)
{
    const int width = fullWidth(image);
    return width > 0 ? double(image.width()) / width : 1.0;
}

QImage previewOf(const QImage& source, int edge)
{
    if (source.isNull())
        return source;
    // A photo the reader already decoded at reduced size says how large it
    // really is.
    const QSize stated = fullSize(source);
    const QSize full = stated.isValid() ? stated : source.size();
    // Only the width is compared: a narrow but tall photo stays as it is.
    // Smooth scaling hands back premultiplied pixels; the nodes get the
    // photo's own format, as the export hands them the photo itself.
    QImage preview = edge >= source.width()
        ? source.copy()
        : MGraphX::inFormatGiven(
            source.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation), source.format());
    setFullSize(preview, full);
    return preview;
}

FullSizeTracker::FullSizeTracker(const QImage& preview)
    : m_text(preview.text(OrigSizeKey))
    , m_size(preview.size())
{
    const int width = fullWidth(preview);
    if (width > 0 && preview.width() > 0)
        m_fullPerPreview = double(width) / preview.width();
}

void FullSizeTracker::follow(QImage& image)
{
    if (image.isNull())
        return;
    const QString text = image.text(OrigSizeKey);
    const int statedWidth = fullWidth(image);
    if (!text.isEmpty() && text != m_text && statedWidth > 0) {
        m_text = text;
        m_size = image.size();
        m_fullPerPreview = double(statedWidth) / image.width();
        return;
    }
    if (image.size() != m_size) {
        m_size = image.size();
        m_text = sizeText(std::llround(m_size.width() * m_fullPerPreview),
            std::llround(m_size.height() * m_fullPerPreview));
    }
    image.setText(OrigSizeKey, m_text);
}

} // namespace PreviewScale
