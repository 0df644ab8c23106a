#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The preview's scale, in one place. A preview image carries the text
// "OrigSize" ("<width>x<height>"): the size the full-size photo has at this
// point of the flow. Operations that take pixels of the full-size photo
// (crop and watermark in pixels) scale them by the image's width over that
// width; an image without a usable "OrigSize" is full size (the export).
namespace PreviewScale {

extern const QString OrigSizeKey;

// The full-size width an image stands for: the number before the "x" (or
// the whole text when there is none); 0 when missing, malformed, zero or
// negative.
int fullWidth(const QImage& image);
// The full-size size; invalid unless width and height are both positive.
QSize fullSize(const QImage& image);
void setFullSize(QImage& image, const QSize& size);
QString sizeText(qint64 width, qint64 height);

// Whether the image is a preview (carries a usable full-size width).
bool isPreview(const QImage& image);
// Preview pixels per full-size pixel, 1 for an image that is no preview.
double factor(const QImage& image);

// The preview's source: `source` scaled into an edge x edge square when it
// is wider than the edge, always carrying the full size as "OrigSize" (the
// source's own, or the one a source decoded at reduced size states), so the
// nodes after a resize scale their pixels right also for photos that fit
// the box. The preview has the source's format.
QImage previewOf(const QImage& source, int edge);

// Keeps "OrigSize" in step with the image as the nodes change its size: an
// operation that builds its result anew drops the text, and with the
// source's size left on an image that a resize, rotation, frame or crop has
// changed, pixel settings would come out at the wrong scale. A node that
// knows the full-size size of its result (a resize to fixed pixels) states
// it on the result; the tracker then follows that.
class FullSizeTracker {
public:
    explicit FullSizeTracker(const QImage& preview);
    void follow(QImage& image);

private:
    QString m_text;
    QSize m_size;
    double m_fullPerPreview = 1.0;
};

} // namespace PreviewScale
