/*
 * Checks the in-place transform of MTools::MFft for sizes 2^k, from the bit-reversal table to the
 * largest size. Random signals go through transform, and worstBinError compares the output with a
 * slow direct sum in double precision. A false flag selects the forward direction, with a negative
 * exponent and a division by n; true selects the unscaled inverse, so running both in that order
 * restores the input. Tolerances grow with k, because each stage adds its own rounding.
 */
#include "MFft.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <cmath>
#include <memory>
#include <vector>

using MTools::MFft;

namespace {

// One complex signal as two parallel arrays, the layout transform takes; both must have the same
// length.
struct Signal {
    std::vector<float> re;
    std::vector<float> im;
};

// Draws samples between -1 and 1; a real signal keeps its imaginary parts at 0 and uses one random
// number per sample instead of two. The caller's generator moves on, so successive calls give
// different signals.
Signal randomSignal(int n, bool complex, QRandomGenerator& random)
{
    Signal s { std::vector<float>(std::size_t(n)), std::vector<float>(std::size_t(n), 0.0f) };
    for (int i = 0; i < n; ++i) {
        s.re[std::size_t(i)] = float(random.generateDouble() * 2.0 - 1.0);
        if (complex)
            s.im[std::size_t(i)] = float(random.generateDouble() * 2.0 - 1.0);
    }
    return s;
}

// Largest distance of the chosen output bins from the direct sum
// (1/n) Σ x_j e^(-2πi·jk/n) in double, relative to the root-mean-square size of the
// output bins, √(Σ|x|²) / n.
double worstBinError(const Signal& input, const Signal& output, const std::vector<int>& bins)
{
    const int n = int(input.re.size());
    std::vector<double> cosines(static_cast<std::size_t>(n)), sines(static_cast<std::size_t>(n));
    for (int m = 0; m < n; ++m) {
        const double angle = 2.0 * 3.14159265358979323846 * m / n;
        cosines[std::size_t(m)] = std::cos(angle);
        sines[std::size_t(m)] = std::sin(angle);
    }
    double energy = 0.0;
    for (int j = 0; j < n; ++j)
        energy += double(input.re[std::size_t(j)]) * input.re[std::size_t(j)]
            + double(input.im[std::size_t(j)]) * input.im[std::size_t(j)];
    // By Parseval's theorem the squared outputs sum to Σ|x|²/n, and their mean is that over n
    // again. The scale comes from the input alone, so a wrong output cannot loosen its own limit.
    const double outputSize = std::sqrt(energy) / n;
    double worst = 0.0;
    for (int k : bins) {
        double sumRe = 0.0, sumIm = 0.0;
        for (int j = 0; j < n; ++j) {
            // The kernel repeats every n steps, so the angle index is taken modulo n: for n = 8, j
            // = 3 and k = 5 it is 15 % 8 = 7. The 64-bit product cannot overflow for int factors.
            const std::size_t m = std::size_t((qint64(j) * k) % n);
            const double xr = input.re[std::size_t(j)];
            const double xi = input.im[std::size_t(j)];
            // x · e^(-iφ) = (xr + i·xi)(cos φ - i·sin φ)
            sumRe += xr * cosines[m] + xi * sines[m];
            sumIm += xi * cosines[m] - xr * sines[m];
        }
        const double dRe = sumRe / n - output.re[std::size_t(k)];
        const double dIm = sumIm / n - output.im[std::size_t(k)];
        // The floor of 1e-30 avoids a division by zero when the input is all zeros.
        worst = std::max(worst, std::hypot(dRe, dIm) / std::max(outputSize, 1e-30));
    }
    return worst;
}

} // namespace

class TestMFft : public QObject {
    Q_OBJECT
private slots:
    void bitReversalTable();
    void impulse();
    void singlePoint();
    void agreesWithTheDirectSum_data();
    void agreesWithTheDirectSum();
    void forwardThenInverseRestores();
    void sizesBeyondTheTableAreRefused_data();
    void sizesBeyondTheTableAreRefused();
};

void TestMFft::bitReversalTable()
{
    const auto fft = std::make_unique<MFft>(3);
    QCOMPARE(fft->points(), 8);
    // Each index has its three bits mirrored: 1 is 001 and becomes 100 = 4, 3 is 011 and becomes
    // 110 = 6.
    const int expected[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    for (int i = 0; i < 8; ++i)
        QCOMPARE(fft->reversed(i), expected[i]);
    QCOMPARE(fft->reversed(8), -1);
    const auto largest = std::make_unique<MFft>(15);
    QCOMPARE(largest->points(), 32768);
    // With 15 bits the lowest bit moves to 2^14 = 16384, while 32767 has every bit set and maps to
    // itself.
    QCOMPARE(largest->reversed(1), 16384);
    QCOMPARE(largest->reversed(32767), 32767);
}

void TestMFft::impulse()
{
    const auto fft = std::make_unique<MFft>(3);
    float re[8] = { 1, 0, 0, 0, 0, 0, 0, 0 };
    float im[8] = {};
    fft->transform(re, im, false);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(re[i], 0.125f);
        QCOMPARE(im[i], 0.0f);
    }
    float setRe[8] = { 1, 0, 0, 0, 0, 0, 0, 0 };
    float setIm[8] = {};
    fft->transform(setRe, setIm, true);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(setRe[i], 1.0f);
        QCOMPARE(setIm[i], 0.0f);
    }
    // An impulse at 1 gives e^(-2πik/8) / 8 with a clear flag: the sign of the kernel.
    float shiftedRe[8] = { 0, 1, 0, 0, 0, 0, 0, 0 };
    float shiftedIm[8] = {};
    fft->transform(shiftedRe, shiftedIm, false);
    // At bin 2 the kernel is e^(-iπ/2) = -i, so the result is -0.125i; the opposite sign would
    // give +0.125i.
    QVERIFY(std::fabs(shiftedRe[2]) < 1e-6f);
    QVERIFY(std::fabs(shiftedIm[2] + 0.125f) < 1e-6f);
}

void TestMFft::singlePoint()
{
    const auto fft = std::make_unique<MFft>(0);
    float re = 2.5f, im = -1.5f;
    // With n = 1 the sum has one term and the scale is 1, so both directions must leave the value
    // as it is.
    fft->transform(&re, &im, true);
    QCOMPARE(re, 2.5f);
    QCOMPARE(im, -1.5f);
    fft->transform(&re, &im, false);
    QCOMPARE(re, 2.5f);
    QCOMPARE(im, -1.5f);
}

void TestMFft::agreesWithTheDirectSum_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("complex");
    for (int k = 0; k <= MFft::maxK; ++k) {
        QTest::newRow(qPrintable(QStringLiteral("2^%1 real").arg(k))) << k << false;
        QTest::newRow(qPrintable(QStringLiteral("2^%1 complex").arg(k))) << k << true;
    }
}

void TestMFft::agreesWithTheDirectSum()
{
    QFETCH(int, k);
    QFETCH(bool, complex);
    // Each row gets its own fixed seed, such as 100 + 6 + 1 = 107 for complex 2^3, so a failure
    // repeats with the same data.
    QRandomGenerator random(quint32(100 + k * 2 + complex));
    const int n = 1 << k;
    const Signal input = randomSignal(n, complex, random);
    // The transform overwrites its arrays, and the direct sum still needs the untouched input.
    Signal output = input;
    const auto fft = std::make_unique<MFft>(k);
    fft->transform(output.re.data(), output.im.data(), false);
    // Every bin of the small sizes; for the large ones the first and last bins and
    // a spread of others, which the direct sum can afford.
    std::vector<int> bins;
    if (n <= 1024) {
        for (int b = 0; b < n; ++b)
            bins.push_back(b);
    } else {
        for (int b = 0; b < 8; ++b) {
            bins.push_back(b);
            bins.push_back(n - 1 - b);
        }
        // Together with the 16 edge bins this makes 64 sums of n terms instead of n. A bin drawn
        // twice only repeats a comparison.
        for (int i = 0; i < 48; ++i)
            bins.push_back(int(random.bounded(n)));
    }
    const double worst = worstBinError(input, output, bins);
    // Single-precision rounding in each of the k stages, and the twiddle angles'
    // own single-precision error.
    const double tolerance = 8.0 * 5.96e-8 * std::max(1, k);
    QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("error %1 > %2").arg(worst).arg(tolerance)));
}

void TestMFft::forwardThenInverseRestores()
{
    QRandomGenerator random(7);
    for (int k = 0; k <= MFft::maxK; ++k) {
        const int n = 1 << k;
        const Signal input = randomSignal(n, true, random);
        Signal data = input;
        const auto fft = std::make_unique<MFft>(k);
        fft->transform(data.re.data(), data.im.data(), false);
        fft->transform(data.re.data(), data.im.data(), true);
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
            worst = std::max(worst,
                std::hypot(double(data.re[std::size_t(i)]) - input.re[std::size_t(i)],
                    double(data.im[std::size_t(i)]) - input.im[std::size_t(i)]));
        // Two transforms double the allowance of the single one. The error is absolute here, which
        // suits samples no larger than 1 in magnitude.
        const double tolerance = 16.0 * 5.96e-8 * std::max(1, k);
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("2^%1: error %2").arg(k).arg(worst)));
    }
}

void TestMFft::sizesBeyondTheTableAreRefused_data()
{
    QTest::addColumn<int>("k");
    QTest::newRow("16") << 16;
    QTest::newRow("31") << 31;
    QTest::newRow("-1") << -1;
}

void TestMFft::sizesBeyondTheTableAreRefused()
{
    QFETCH(int, k);
    // Construction still succeeds for a refused size; the object then reports 0 points, and
    // transform must leave the arrays alone in both directions.
    const auto fft = std::make_unique<MFft>(k);
    QCOMPARE(fft->points(), 0);
    QCOMPARE(fft->reversed(0), -1);
    float re[4] = { 1, 2, 3, 4 };
    float im[4] = { 5, 6, 7, 8 };
    fft->transform(re, im, false);
    fft->transform(re, im, true);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(re[i], float(i + 1));
        QCOMPARE(im[i], float(i + 5));
    }
    // This size is valid, so the null real array alone has to stop the call. It must also return
    // before using im, which holds four values while eight points would be needed.
    MFft(3).transform(nullptr, im, false);
}

GW_TEST_MAIN_NOAPP(TestMFft)
#include "tst_mfft.moc"
