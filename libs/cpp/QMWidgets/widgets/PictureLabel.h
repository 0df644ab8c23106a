#pragma once

#include <QImage>
#include <QLabel>

namespace QMWidgets {

// The image viewer's picture, painted straight from the image at the size
// it is shown: each paint draws only the part of the picture it uncovers,
// scaled as it is drawn, so no step converts or scales the whole picture
// however large it is. Where the picture is shown no larger than a copy
// made for the screen beforehand, that copy is drawn instead: it is smoothed
// properly, and small.
class PictureLabel : public QLabel {
    Q_OBJECT
public:
    explicit PictureLabel(QWidget* parent = nullptr);

    // `screenCopy` is `picture` scaled down to fit the screen, or null.
    void setPicture(const QImage& picture, const QImage& screenCopy);
    QImage picture() const { return m_picture; }
    // The picture's size on screen, centred in the label; empty for none.
    void setShownSize(const QSize& size);
    QSize shownSize() const { return m_shown; }

    // The image the last paint drew from and the part of it that was drawn.
    QSize lastSourceSize() const { return m_lastSourceSize; }
    QRect lastSourceRect() const { return m_lastSourceRect; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QImage m_screenCopy;
    QSize m_shown;
    QSize m_lastSourceSize;
    QRect m_lastSourceRect;
};

} // namespace QMWidgets
