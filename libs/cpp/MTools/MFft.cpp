/*
 * Computes an in-place FFT in which one bit-reversal table serves twice: it supplies the angle of
 * each butterfly block and, at the end, the swaps that bring the results into natural order.
 */
#include "MFft.h"

#include <cmath>
#include <utility>

namespace MTools {

MFft::MFft(int k)
    : m_table()
    , m_k(k >= 0 && k <= maxK ? k : -1)
{
    const int n = points();
    for (int i = 0; i < n; ++i) {
        int r = 0;
        for (int bit = 0; bit < m_k; ++bit)
            r |= ((i >> bit) & 1) << (m_k - 1 - bit);
        // With k = 3, index 3 (binary 011) gets 6 (binary 110).
        m_table[i] = r;
    }
}

MFft::~MFft() = default;

void MFft::transform(float* re, float* im, bool flag)
{
    const int n = points();
    if (n == 0 || !re || !im)
        return;
    for (int h = n / 2; h >= 1; h /= 2) {
        for (int d = 0; d < n; d += 2 * h) {
            // Every index of a block shares its angle: i / h is the same for all of them.
            const float theta = float(m_table[d / h]) * 6.283185f / float(n);
            const float c = std::cos(theta);
            const float s = flag ? -std::sin(theta) : std::sin(theta);
            for (int i = d; i < d + h; ++i) {
                // Both products need the old upper pair, so they are held in temporaries before
                // either array is written.
                const float tRe = c * re[i + h] + s * im[i + h];
                const float tIm = c * im[i + h] - s * re[i + h];
                re[i + h] = re[i] - tRe;
                im[i + h] = im[i] - tIm;
                re[i] = re[i] + tRe;
                im[i] = im[i] + tIm;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const int r = m_table[i];
        // Swapping only for r > i exchanges each pair once; a second exchange would undo the
        // first.
        if (r > i) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    if (!flag) {
        const float scale = 1.0f / float(n);
        for (int i = 0; i < n; ++i) {
            re[i] *= scale;
            im[i] *= scale;
        }
    }
}

} // namespace MTools
