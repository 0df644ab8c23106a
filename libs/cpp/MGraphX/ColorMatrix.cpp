#include "ColorMatrix.h"

#include "ParallelRows.h"
#include "PixelWords.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace MGraphX {

namespace {

constexpr qint32 allChanged = 31;

// Bit position of each channel in the pixel word, in matrix order
// (red, green, blue, alpha).
constexpr int channelShift[4] = { 16, 8, 0, 24 };

inline unsigned truncatedChannel(long double v)
{
    if (!(v > 0)) // negative, zero or not a number
        return 0;
    if (v >= 255)
        return 255;
    return unsigned(v);
}

} // namespace

ColorMatrix::ColorMatrix()
    : QObject(nullptr)
{
    setIdentity();
}

ColorMatrix::ColorMatrix(const ColorMatrix& other)
    : QObject(nullptr)
{
    std::memcpy(m_matrix, other.m_matrix, sizeof m_matrix);
    m_changeMask = other.m_changeMask;
}

ColorMatrix::~ColorMatrix() = default;

ColorMatrix& ColorMatrix::assign(const ColorMatrix& other)
{
    std::memcpy(m_matrix, other.m_matrix, sizeof m_matrix);
    m_changeMask = other.m_changeMask;
    return *this;
}

void ColorMatrix::setIdentity()
{
    for (int in = 0; in < 4; ++in)
        for (int out = 0; out < 4; ++out)
            m_matrix[in][out] = in == out ? 1.0f : 0.0f;
    m_changeMask = allChanged;
}

void ColorMatrix::reset()
{
    setIdentity();
}

void ColorMatrix::setScale(float r, float g, float b, float a)
{
    m_matrix[0][0] = r;
    m_matrix[1][1] = g;
    m_matrix[2][2] = b;
    m_matrix[3][3] = a;
    m_changeMask = allChanged;
}

void ColorMatrix::setRgbScale(float s)
{
    m_matrix[0][0] = s;
    m_matrix[1][1] = s;
    m_matrix[2][2] = s;
    m_changeMask = allChanged;
}

void ColorMatrix::setSaturation(float s)
{
    const double share = (1.0 - double(s)) / 3.0;
    const float offDiagonal = float(share);
    const float diagonal = float(double(s) + share);
    for (int in = 0; in < 3; ++in)
        for (int out = 0; out < 3; ++out)
            m_matrix[in][out] = in == out ? diagonal : offDiagonal;
    m_changeMask = allChanged;
}

void ColorMatrix::setGreyAverage()
{
    const float third = float(1.0 / 3.0);
    for (int in = 0; in < 3; ++in)
        for (int out = 0; out < 3; ++out)
            m_matrix[in][out] = third;
    m_changeMask = allChanged;
}

void ColorMatrix::setGreyLuminance()
{
    for (int out = 0; out < 3; ++out) {
        m_matrix[0][out] = 0.3086f;
        m_matrix[1][out] = 0.6094f;
        m_matrix[2][out] = 0.0820f;
    }
    m_changeMask = allChanged;
}

void ColorMatrix::setTintedGrey(float r, float g, float b, float a)
{
    float divisor = float(std::ceil(double(r)) + std::ceil(double(g)) + std::ceil(double(b)));
    if (!(divisor > 0)) // also catches a sum that is not a number
        divisor = 1.0f;
    const float weight[3]
        = { float(double(r) / divisor), float(double(g) / divisor), float(double(b) / divisor) };
    for (int in = 0; in < 3; ++in) {
        for (int out = 0; out < 3; ++out)
            m_matrix[in][out] = weight[out];
        m_matrix[in][3] = 0.0f;
    }
    for (int out = 0; out < 3; ++out)
        m_matrix[3][out] = 0.0f;
    m_matrix[3][3] = a;
    m_changeMask = allChanged;
}

void ColorMatrix::setAlphaFromColour()
{
    for (int in = 0; in < 4; ++in) {
        for (int out = 0; out < 3; ++out)
            m_matrix[in][out] = 0.0f;
        m_matrix[in][3] = 1.0f;
    }
    m_changeMask = allChanged;
}

void ColorMatrix::swapColumns(int first, int second)
{
    for (int in = 0; in < 3; ++in)
        std::swap(m_matrix[in][first], m_matrix[in][second]);
    m_changeMask = allChanged;
}

void ColorMatrix::swapRedGreen()
{
    swapColumns(0, 1);
}

void ColorMatrix::swapRedBlue()
{
    swapColumns(0, 2);
}

void ColorMatrix::swapGreenBlue()
{
    swapColumns(1, 2);
}

unsigned ColorMatrix::transform(int r, int g, int b, int a) const
{
    unsigned word = 0;
    for (int out = 0; out < 4; ++out) {
        const long double v = (long double)r * m_matrix[0][out] + (long double)g * m_matrix[1][out]
            + (long double)b * m_matrix[2][out] + (long double)a * m_matrix[3][out];
        word |= truncatedChannel(v) << channelShift[out];
    }
    return word;
}

QImage ColorMatrix::apply(const QImage& image) const
{
    if (image.isNull())
        return image;
    const QImage source = toPixelWords(image);
    // Written in one pass into a new image that carries what a copy would.
    QImage result = blankCopyOf(source);
    if (result.isNull())
        return QImage();

    // Which inputs feed each output. A zero factor adds an exact zero to the
    // sum, so leaving it out gives the same value as the full sum.
    int inputCount[4] = {};
    int inputs[4][4];
    for (int out = 0; out < 4; ++out)
        for (int in = 0; in < 4; ++in)
            if (m_matrix[in][out] != 0.0f) // a NaN factor counts as an input
                inputs[out][inputCount[out]++] = in;

    const int width = source.width();
    // Row addresses from bits(): scanLine() on the result from several
    // threads would race on its detach bookkeeping.
    uchar* const resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    auto resultRow = [resultBits, resultStride](int y) {
        return reinterpret_cast<quint32*>(resultBits + qsizetype(y) * resultStride);
    };
    bool singleInputs = true;
    for (int out = 0; out < 4; ++out)
        singleInputs = singleInputs && inputCount[out] <= 1;

    if (singleInputs) {
        // Every output depends on one channel at most (the diagonal matrices
        // of colour balance and scaling): one byte table per output.
        uchar table[4][256];
        int fromShift[4];
        for (int out = 0; out < 4; ++out) {
            const int in = inputCount[out] ? inputs[out][0] : 0;
            const float factor = inputCount[out] ? m_matrix[in][out] : 0.0f;
            fromShift[out] = channelShift[in];
            for (int v = 0; v < 256; ++v)
                table[out][v] = uchar(truncatedChannel((long double)v * factor));
        }
        parallelRows(source.height(), width, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const quint32* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
                quint32* out = resultRow(y);
                for (int x = 0; x < width; ++x) {
                    const quint32 p = in[x];
                    out[x] = quint32(table[0][(p >> fromShift[0]) & 0xff]) << 16
                        | quint32(table[1][(p >> fromShift[1]) & 0xff]) << 8
                        | quint32(table[2][(p >> fromShift[2]) & 0xff])
                        | quint32(table[3][(p >> fromShift[3]) & 0xff]) << 24;
                }
            }
        });
        return result;
    }

    // General matrix: each product of an 8-bit value and a float is exact in
    // double, so tables of products summed in extended precision, in the
    // order red, green, blue, alpha, give the values of transform().
    std::vector<double> products(4 * 4 * 256);
    auto product = [&products](int out, int in) { return products.data() + (out * 4 + in) * 256; };
    for (int out = 0; out < 4; ++out)
        for (int k = 0; k < inputCount[out]; ++k) {
            const int in = inputs[out][k];
            double* p = product(out, in);
            for (int v = 0; v < 256; ++v)
                p[v] = double(v) * double(m_matrix[in][out]);
        }

    // When the factors feeding an output lie within 2^19 of each other in
    // size, every partial sum is a multiple of the smallest product's last
    // bit and needs at most 24 + 8 + 2 + 19 = 53 bits: double adds exactly,
    // as extended precision does, and is much faster.
    bool exactInDouble = true;
    for (int out = 0; out < 4 && exactInDouble; ++out) {
        int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
        for (int k = 0; k < inputCount[out]; ++k) {
            const float factor = m_matrix[inputs[out][k]][out];
            if (!std::isfinite(factor)) {
                exactInDouble = false;
                break;
            }
            int exponent = 0;
            std::frexp(factor, &exponent);
            lowest = std::min(lowest, exponent);
            highest = std::max(highest, exponent);
        }
        // A factor that is not finite left the bounds unset.
        if (exactInDouble && inputCount[out] > 1 && highest - lowest > 19)
            exactInDouble = false;
    }

    auto run = [&](auto zero) {
        using Sum = decltype(zero);
        parallelRows(source.height(), qint64(width) * 8, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const quint32* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
                quint32* out = resultRow(y);
                for (int x = 0; x < width; ++x) {
                    const quint32 p = in[x];
                    quint32 word = 0;
                    for (int o = 0; o < 4; ++o) {
                        Sum sum = 0;
                        for (int k = 0; k < inputCount[o]; ++k) {
                            const int i = inputs[o][k];
                            sum += Sum(product(o, i)[(p >> channelShift[i]) & 0xff]);
                        }
                        word |= truncatedChannel((long double)sum) << channelShift[o];
                    }
                    out[x] = word;
                }
            }
        });
    };
    if (exactInDouble)
        run(0.0);
    else
        run((long double)0);
    return result;
}

} // namespace MGraphX
