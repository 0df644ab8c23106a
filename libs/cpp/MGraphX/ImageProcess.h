#pragma once

#include "GraphX.h"

#include <QImage>

#include <memory>

namespace MGraphX {

// An image held as separate channel planes, row-major (pixel (x, y) at
// y * width + x), with a colour depth of 1, 8 or 24 bits:
// - depth 24: planes 0, 1, 2 hold red, green and blue;
// - depth 8: plane 0 holds a palette index into three 256-entry palettes;
// - depth 1: plane 0 holds the bit (0 or 255 in the byte buffer).
// A buffer built from an image or a file also keeps the alpha bytes of its
// Format_RGB32 words in plane 3. No copy of the source image is kept: the
// only thing toImage() could take from it is the alpha of those Format_RGB32
// words, which is always 255, so every image a buffer gives back is opaque.
//
// The byte buffer (ImageProcessT<unsigned char>) carries the level tools:
// histogram, table, shift, threshold and the way back to a QImage.
template <typename T> class ImageProcessT : public GraphX {
public:
    enum Flag : quint8 {
        Unchanged = 0x01, // set by the copy constructor, cleared by every change
        Grey = 0x02, // set by binarize
    };

    // Loads the file (the name taken as Latin-1); a file that does not load
    // gives an empty buffer.
    explicit ImageProcessT(const char* fileName);
    ImageProcessT(const int& depth, const int& width, const int& height, const int& fill);
    explicit ImageProcessT(const QImage& image);
    ImageProcessT(const ImageProcessT& other);
    ImageProcessT& operator=(const ImageProcessT&) = delete;
    ~ImageProcessT() override;

    void setPixel(int x, int y, unsigned colour) override;
    int pixel(int x, int y) const override;
    void notify() override;

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    int depth() const { return m_depth; }
    quint8 flags() const { return m_flags; }
    // Plane 0 .. 3, or null when the buffer has no such plane.
    const T* plane(int index) const;

    // Members of the byte buffer only.
    void histogram(int* counts, const unsigned char* plane = nullptr) const;
    void applyLut(const unsigned char* table);
    void shift(const int& offset);
    void shiftPalette(const int& offset);
    void binarize(const int& level);
    QImage toImage() const;

protected:
    int pixelAfterSet(int x, int y, unsigned colour) const override;

private:
    void makeEmpty();
    bool allocatePlanes(int count);
    void splitWords(const QImage& image);

    std::unique_ptr<T[]> m_planes[4];
    std::unique_ptr<unsigned char[]> m_palettes[3];
    int m_width = 0;
    int m_height = 0;
    int m_notifyFirst = 0;
    int m_notifySecond = 0;
    int m_depth = 24;
    quint8 m_flags = 0;
    int m_whiteLevel = 255;
    int m_blackLevel = 0;
};

template <> void ImageProcessT<unsigned char>::histogram(int* counts, const unsigned char* plane) const;
template <> void ImageProcessT<unsigned char>::applyLut(const unsigned char* table);
template <> void ImageProcessT<unsigned char>::shift(const int& offset);
template <> void ImageProcessT<unsigned char>::shiftPalette(const int& offset);
template <> void ImageProcessT<unsigned char>::binarize(const int& level);
template <> QImage ImageProcessT<unsigned char>::toImage() const;

extern template class ImageProcessT<unsigned char>;
extern template class ImageProcessT<float>;
extern template class ImageProcessT<double>;

class ImageProcess : public ImageProcessT<unsigned char> {
public:
    using ImageProcessT<unsigned char>::ImageProcessT;
};

class ImageProcessFloat : public ImageProcessT<float> {
public:
    using ImageProcessT<float>::ImageProcessT;
};

class ImageProcessDouble : public ImageProcessT<double> {
public:
    using ImageProcessT<double>::ImageProcessT;
};

} // namespace MGraphX
