#pragma once

#include <QImage>
#include <QObject>

namespace MGraphX {

// A 4 x 4 matrix of single-precision factors m[in][out] that maps a pixel's
// red, green, blue and alpha (rows and columns in that order) to new values.
// Each output channel is the sum of the inputs times their factors, truncated
// toward zero and clamped to 0..255.
class ColorMatrix : public QObject {
    Q_OBJECT
public:
    ColorMatrix();
    // QObject itself cannot be copied; the copy carries the factors and the
    // change mask and, like every matrix, has no parent.
    ColorMatrix(const ColorMatrix& other);
    ColorMatrix& operator=(const ColorMatrix&) = delete;
    ~ColorMatrix() override;

    virtual ColorMatrix& assign(const ColorMatrix& other);

    void reset();
    void setScale(float r, float g, float b, float a);
    void setRgbScale(float s);
    void setSaturation(float s);
    void setGreyAverage();
    void setGreyLuminance();
    void setTintedGrey(float r, float g, float b, float a);
    void setAlphaFromColour();
    void swapRedGreen();
    void swapRedBlue();
    void swapGreenBlue();

    // One pixel; returns the word 0xAARRGGBB.
    unsigned transform(int r, int g, int b, int a) const;
    // A copy of the image (same format, same text and resolution) with every
    // 32-bit pixel word passed through transform(). An image that is not
    // 32-bit is converted to Format_ARGB32 first.
    QImage apply(const QImage& image) const;

private:
    void setIdentity();
    void swapColumns(int first, int second);

    float m_matrix[4][4];
    qint32 m_changeMask;
};

} // namespace MGraphX
