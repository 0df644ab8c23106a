/*
 * Checks MTools::Math against the C++ library, hand-worked values and its own special cases, with
 * Qt Test running each private slot in turn. A slot ending in _data fills a table, and the slot of
 * the same name then runs once per row. The series rows carry a function name as text, which
 * callSeries turns into a call. The precision set through setPrecision is shared by all the tests,
 * so a test that changes it has to put 1e-10 back before anything can end it early.
 */
#include "Math.h"
#include "TestSupport.h"

#include <cmath>
#include <complex>
#include <limits>

using MTools::Math;

namespace {

// A rising integrand shows which end of a step is sampled: over 0 to 1 in fifty steps of 0.02,
// left ends sum to 0.49 and right ends to 0.51.
float identity(float x)
{
    return x;
}

// With a constant integrand the result is just the total width of the steps, wherever each one is
// sampled.
float one(float)
{
    return 1.0f;
}

} // namespace

// Q_OBJECT in a source file needs the generated tst_math.moc included after the class, as the last
// line does. Qt Test finds the tests through that data, so a function declared outside the private
// slots would not run.
class TestMath : public QObject {
    Q_OBJECT
private slots:
    void tablesAreFilledBeforeMain();
    void degreesAreReducedIntoOneTurn_data();
    void degreesAreReducedIntoOneTurn();
    void secondInstanceOnlyCounts();
    void seriesAgreeWithLibrary_data();
    void seriesAgreeWithLibrary();
    void seriesOutsideTheirRangeGiveNaN_data();
    void seriesOutsideTheirRangeGiveNaN();
    void precisionOfOneStopsAtTheFirstTerm();
    void squareRoot();
    void integerPower_data();
    void integerPower();
    void factorials_data();
    void factorials();
    void floatFactorialRoundsEveryStep();
    void plainHelpers();
    void riemannSumTakesFiftySinglePrecisionSteps();
    void fftRoundTripAndSign();
    void fftRefusesSizesThatAreNoPowerOfTwo_data();
    void fftRefusesSizesThatAreNoPowerOfTwo();
};

void TestMath::tablesAreFilledBeforeMain()
{
    QVERIFY(std::fabs(Math::sinDegrees(90) - 1.0f) <= 1e-6f);
    QVERIFY(std::fabs(Math::cosDegrees(180) + 1.0f) <= 1e-6f);
    // The table angle is 90 degrees rounded to single precision, so its cosine is a tiny residue
    // rather than an exact zero.
    QVERIFY(Math::cosDegrees(90) != 0.0f);
    QVERIFY(std::fabs(Math::cosDegrees(90)) < 1e-5f);
    QCOMPARE(Math::cosDegrees(0), 1.0f);
    QVERIFY(std::fabs(Math::tanDegrees(45) - 1.0f) < 1e-5f);
    for (int d = 0; d < 360; ++d) {
        const double radians = d * 3.14159265358979323846 / 180.0;
        QVERIFY2(std::fabs(Math::sinDegrees(d) - std::sin(radians)) < 2e-5, qPrintable(QString::number(d)));
        QVERIFY2(std::fabs(Math::cosDegrees(d) - std::cos(radians)) < 2e-5, qPrintable(QString::number(d)));
    }
    // The entry for 90 is the series at the single-precision angle 90 · 3.1415927 / 180.
    const float angle = 90.0f * 3.1415927f / 180.0f;
    QCOMPARE(Math::sinDegrees(90), Math::sin(angle));
}

void TestMath::degreesAreReducedIntoOneTurn_data()
{
    QTest::addColumn<int>("degrees");
    QTest::addColumn<int>("entry");
    QTest::newRow("one turn") << 360 << 0;
    QTest::newRow("two turns and 5") << 725 << 5;
    QTest::newRow("359") << 359 << 359;
    QTest::newRow("minus 5") << -5 << 355;
    QTest::newRow("minus one turn") << -360 << 0;
    // 2147483648 = 360 · 5965232 + 128, so the remainder is -128 and one more turn makes it 232.
    // Negating this value first would overflow int.
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << 232;
}

void TestMath::degreesAreReducedIntoOneTurn()
{
    QFETCH(int, degrees);
    QFETCH(int, entry);
    // Comparing addresses proves that both angles reach the same table entry. Cosine values could
    // not: cos 5° equals cos 355°, so a lost sign in the reduction would go unnoticed.
    QCOMPARE(&Math::cosDegrees(degrees), &Math::cosDegrees(entry));
    QCOMPARE(&Math::sinDegrees(degrees), &Math::sinDegrees(entry));
    QCOMPARE(Math::tanDegrees(degrees), Math::tanDegrees(entry));
}

void TestMath::secondInstanceOnlyCounts()
{
    const int before = Math::instanceCount();
    QVERIFY(before >= 1);
    const float sin30 = Math::sinDegrees(30);
    const float precision = Math::precision();
    QCOMPARE(precision, 1e-10f);
    // Passing 0.5 must change neither the shared precision nor the table, so both were read before
    // this line and are compared after it.
    Math second(0.5f);
    QCOMPARE(Math::instanceCount(), before + 1);
    QCOMPARE(Math::precision(), precision);
    QCOMPARE(Math::sinDegrees(30), sin30);
}

void TestMath::seriesAgreeWithLibrary_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<float>("x");
    QTest::addColumn<double>("expected");
    const double pi = 3.14159265358979323846;
    QTest::newRow("sin 0.5") << "sin" << 0.5f << std::sin(0.5);
    QTest::newRow("sin -3") << "sin" << -3.0f << std::sin(-3.0);
    // The expected value is almost 0 while terms of the sine series reach about 81 before they
    // cancel, so this row shows how much rounding error builds up on the way.
    QTest::newRow("sin 2pi") << "sin" << 6.2831853f << std::sin(6.2831853);
    QTest::newRow("cos 1") << "cos" << 1.0f << std::cos(1.0);
    QTest::newRow("cos pi") << "cos" << 3.1415927f << -1.0;
    QTest::newRow("exp 1") << "exp" << 1.0f << std::exp(1.0);
    QTest::newRow("exp -0.5") << "exp" << -0.5f << std::exp(-0.5);
    // The sums 1 and 1 - 2 have the same magnitude, which ends the series there.
    QTest::newRow("exp -2 stops where the sum flips sign") << "exp" << -2.0f << -1.0;
    QTest::newRow("arctan 0.5") << "arctan" << 0.5f << std::atan(0.5);
    QTest::newRow("arctan -0.9") << "arctan" << -0.9f << std::atan(-0.9);
    QTest::newRow("arctanPlusHalfPi 0.5") << "arctanPlusHalfPi" << 0.5f << std::atan(0.5) + pi / 2;
    QTest::newRow("ln 1.5") << "ln" << 1.5f << std::log(1.5);
    QTest::newRow("ln 0.25") << "ln" << 0.25f << std::log(0.25);
    QTest::newRow("sec 1") << "sec" << 1.0f << 1.0 / std::cos(1.0);
    QTest::newRow("arccos 0") << "arccos" << 0.0f << pi / 2;
    QTest::newRow("arccos 0.5") << "arccos" << 0.5f << std::acos(0.5);
    QTest::newRow("arccos -0.5") << "arccos" << -0.5f << std::acos(-0.5);
    // Beyond 1/√2 the plain quotient leaves the arctangent series' range.
    QTest::newRow("arccos 0.8") << "arccos" << 0.8f << std::acos(0.8);
    // Here x/√(1-x²) is about 1, the very edge of the arctangent's range; at 0.8 it is already
    // 0.8/0.6 = 1.33.
    QTest::newRow("arccos near 1/sqrt 2") << "arccos" << 0.70710677f << std::acos(0.70710677);
    QTest::newRow("arccos -0.99") << "arccos" << -0.99f << std::acos(-0.99);
    // Near 1 the arccosine is steep: its slope here is about 71, so a rounding of 3e-8 in the
    // argument moves the result by 2e-6, the whole tolerance. The expected value therefore starts
    // from the rounded float, not from the decimal 0.9999.
    QTest::newRow("arccos 0.9999") << "arccos" << 0.9999f << std::acos(double(0.9999f));
    QTest::newRow("arccos 1") << "arccos" << 1.0f << 0.0;
    QTest::newRow("arccos -1") << "arccos" << -1.0f << pi;
}

// Lets one table cover several functions by naming them in text. An unknown name gives NaN, which
// fails the comparison in seriesAgreeWithLibrary; in the table of NaN rows the name must be
// spelled exactly, because there NaN is the expected answer.
static float callSeries(const QString& function, float x)
{
    if (function == QLatin1String("sin"))
        return Math::sin(x);
    if (function == QLatin1String("cos"))
        return Math::cos(x);
    if (function == QLatin1String("exp"))
        return Math::exp(x);
    if (function == QLatin1String("arctan"))
        return Math::arctan(x);
    if (function == QLatin1String("arctanPlusHalfPi"))
        return Math::arctanPlusHalfPi(x);
    if (function == QLatin1String("ln"))
        return Math::ln(x);
    if (function == QLatin1String("sec"))
        return Math::sec(x);
    if (function == QLatin1String("arccos"))
        return Math::arccos(x);
    return std::numeric_limits<float>::quiet_NaN();
}

void TestMath::seriesAgreeWithLibrary()
{
    QFETCH(QString, function);
    QFETCH(float, x);
    QFETCH(double, expected);
    const float value = callSeries(function, x);
    // The tolerance is absolute up to a magnitude of 1 and relative above it, so results near zero
    // are not held to an impossible relative error. A NaN makes the comparison false and fails the
    // row.
    QVERIFY2(std::fabs(value - expected) <= 2e-6 * std::max(1.0, std::fabs(expected)),
        qPrintable(QStringLiteral("%1 vs %2").arg(value, 0, 'g', 9).arg(expected, 0, 'g', 9)));
}

void TestMath::seriesOutsideTheirRangeGiveNaN_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<float>("x");
    QTest::newRow("arctan 2") << "arctan" << 2.0f;
    QTest::newRow("arctan -1.5") << "arctan" << -1.5f;
    QTest::newRow("ln 3") << "ln" << 3.0f;
    QTest::newRow("ln -1") << "ln" << -1.0f;
    QTest::newRow("arccos 1.5") << "arccos" << 1.5f;
    QTest::newRow("arccos -2") << "arccos" << -2.0f;
    QTest::newRow("sin NaN") << "sin" << std::numeric_limits<float>::quiet_NaN();
    // The library's exp would return infinity for this argument; the series is expected to give
    // NaN.
    QTest::newRow("exp infinity") << "exp" << std::numeric_limits<float>::infinity();
}

void TestMath::seriesOutsideTheirRangeGiveNaN()
{
    QFETCH(QString, function);
    QFETCH(float, x);
    QVERIFY(std::isnan(callSeries(function, x)));
}

void TestMath::precisionOfOneStopsAtTheFirstTerm()
{
    Math::setPrecision(1.0f);
    const float cos2 = Math::cos(2.0f);
    const float exp3 = Math::exp(3.0f);
    const float pow = Math::power(1.5f, 2.0f);
    const float root = Math::sqrt(9.0f);
    const float arccos = Math::arccos(0.25f);
    // A failing QCOMPARE returns from the slot at once. The results are therefore collected first
    // and the precision restored before any check, or the later slots would run with a precision
    // of 1.
    Math::setPrecision(1e-10f);
    QCOMPARE(cos2, 1.0f);
    QCOMPARE(exp3, 1.0f);
    QCOMPARE(pow, 1.0f);
    QCOMPARE(root, 1.0f);
    // r = 1, so arccos is π/2 - arctan(x), whose first term already settles.
    QCOMPARE(arccos, Math::halfPi - 0.25f);
}

void TestMath::squareRoot()
{
    QVERIFY(std::fabs(Math::sqrt(2.0f) - 1.41421356) < 2e-7);
    QCOMPARE(Math::sqrt(16.0f), 4.0f);
    // Floats near 1e15 lie 2^26, about 6.7e7, apart, so 1e8 allows an error of one step.
    QVERIFY(std::fabs(Math::sqrt(1e30f) - 1e15) < 1e8);
    QVERIFY(std::isnan(Math::sqrt(-4.0f)));
    QVERIFY(std::isnan(Math::sqrt(std::numeric_limits<float>::quiet_NaN())));
    QVERIFY(std::isinf(Math::sqrt(std::numeric_limits<float>::infinity())));
    // Zero need not come out exactly: a tiny positive remainder is accepted, a negative result or
    // NaN is not.
    QVERIFY(Math::sqrt(0.0f) >= 0.0f && Math::sqrt(0.0f) < 1e-9f);
    QVERIFY(std::fabs(Math::power(1.5f, 0.5f) - std::sqrt(1.5)) < 1e-6);
    QCOMPARE(Math::power(1.5f, 2.0f), 2.25f);
}

void TestMath::integerPower_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<float>("expected");
    QTest::newRow("2^10") << 2.0f << 10 << 1024.0f;
    QTest::newRow("2^0") << 2.0f << 0 << 1.0f;
    QTest::newRow("negative n gives 1") << 2.0f << -3 << 1.0f;
    QTest::newRow("-2^3") << -2.0f << 3 << -8.0f;
    QTest::newRow("overflow") << 2.0f << 200 << std::numeric_limits<float>::infinity();
    QTest::newRow("negative overflow, odd n") << -1e20f << 3 << -std::numeric_limits<float>::infinity();
    // The square, 1e-60, is below the smallest float and becomes 0, yet the odd exponent still has
    // to leave a minus sign on the zero.
    QTest::newRow("negative base underflow, odd remainder") << -1e-30f << 1001 << -0.0f;
    QTest::newRow("huge n") << 0.5f << std::numeric_limits<int>::max() << 0.0f;
}

void TestMath::integerPower()
{
    QFETCH(float, x);
    QFETCH(int, n);
    QFETCH(float, expected);
    const float value = Math::pow(x, n);
    QCOMPARE(value, expected);
    // 0.0 and -0.0 compare equal, so the sign bit needs its own check for the underflow row.
    QCOMPARE(std::signbit(value), std::signbit(expected));
}

void TestMath::factorials_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("5") << 5 << 120;
    QTest::newRow("12") << 12 << 479001600;
    // 6227020800 - 4294967296 = 1932053504, which still fits a positive int.
    QTest::newRow("13 wraps in 32 bits") << 13 << int(6227020800ull & 0xffffffffu);
    QTest::newRow("negative") << -1 << 0;
    // 34! holds 17 + 8 + 4 + 2 + 1 = 32 factors of two, so from there on the low 32 bits are all
    // 0.
    QTest::newRow("beyond 33 the wrapped product is 0") << 40 << 0;
}

void TestMath::factorials()
{
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(Math::factorial(n), expected);
    // Above 12 the int result wraps while the float one keeps growing, so the two overloads agree
    // only in this range.
    if (n >= 0 && n <= 12)
        QCOMPARE(Math::factorial(float(n)), float(expected));
}

void TestMath::floatFactorialRoundsEveryStep()
{
    // 15! rounded once is 1.30767441e12; rounded after every multiplication 1.30767428e12.
    QCOMPARE(Math::factorial(15.0f), 1.30767428e12f);
    // QCOMPARE accepts floats that differ by about one part in 100000, far more than the single
    // float step between the two roundings. Only this exact inequality tells them apart.
    QVERIFY(Math::factorial(15.0f) != float(1307674368000.0));
    QVERIFY(std::isfinite(Math::factorial(34.0f)));
    // 34! is about 2.95e38, just under the largest float of 3.4e38, and 35! passes it.
    QVERIFY(std::isinf(Math::factorial(35.0f)));
    QVERIFY(std::isinf(Math::factorial(1e9f)));
    QVERIFY(std::isnan(Math::factorial(-1.0f)));
    QVERIFY(std::isnan(Math::factorial(2.5f)));
}

void TestMath::plainHelpers()
{
    QCOMPARE(Math::abs(-2.5f), 2.5f);
    QCOMPARE(Math::min(1.0f, 2.0f), 1.0f);
    QCOMPARE(Math::max(1.0f, 2.0f), 2.0f);
    QCOMPARE(Math::trunc(2.7f), 2.0f);
    QCOMPARE(Math::trunc(-2.7f), -2.0f);
    // A value outside the int range and NaN both come back as the lowest int, unlike std::trunc,
    // which would return 3e9 unchanged.
    QCOMPARE(Math::trunc(3e9f), -2147483648.0f);
    QCOMPARE(Math::trunc(std::numeric_limits<float>::quiet_NaN()), -2147483648.0f);
    QCOMPARE(Math::toRadians(180), 3.1415927f);
    QCOMPARE(Math::e, 2.7182817f);
}

void TestMath::riemannSumTakesFiftySinglePrecisionSteps()
{
    // In double the running right end reaches 1 after 49 steps (0.4704).
    QVERIFY(std::fabs(Math::integrate(0.0f, 1.0f, identity) - 0.49f) < 1e-5f);
    // Reversed bounds give 0, not the negated integral of the usual convention.
    QCOMPARE(Math::integrate(1.0f, 0.0f, identity), 0.0f);
    QCOMPARE(Math::integrate(2.0f, 2.0f, identity), 0.0f);
    QVERIFY(std::fabs(Math::integrate(0.0f, 2.0f, one) - 2.0f) < 1e-5f);
    // A step below the resolution of the bounds would never move the right end.
    const float big = 1e8f;
    // Floats near 1e8 are 8 apart, so a fiftieth of this interval is 0.16 and adding it rounds
    // back to the same number. Returning at all is part of the check.
    QVERIFY(std::isfinite(Math::integrate(big, std::nextafter(big, 2e8f), one)));
    QCOMPARE(Math::integrate(0.0f, 1.0f, nullptr), 0.0f);
}

void TestMath::fftRoundTripAndSign()
{
    float re[8] = { 1, 2, 3, 4, -1, 0.5f, 7, 0 };
    float im[8] = { 0, 1, 0, -2, 0, 0, 3, 1 };
    float re0[8], im0[8];
    std::copy(re, re + 8, re0);
    std::copy(im, im + 8, im0);
    Math::fft(8, re, im);
    // The forward transform leaves an impulse at magnitude 1, so the division by 8 that restores
    // the input has to happen in the inverse.
    Math::inverseFft(8, re, im);
    for (int i = 0; i < 8; ++i) {
        QVERIFY(std::fabs(re[i] - re0[i]) < 1e-5f);
        QVERIFY(std::fabs(im[i] - im0[i]) < 1e-5f);
    }

    // The forward transform of an impulse at 1 is e^(+2πik/8).
    float impulseRe[8] = { 0, 1, 0, 0, 0, 0, 0, 0 };
    float impulseIm[8] = {};
    // For k = 2 the result is e^(iπ/2) = i, so the imaginary part must be +1; a kernel of the
    // opposite sign would give -1.
    Math::fft(8, impulseRe, impulseIm);
    for (int k = 0; k < 8; ++k) {
        const std::complex<double> w = std::polar(1.0, 2.0 * 3.14159265358979323846 * k / 8);
        QVERIFY(std::fabs(impulseRe[k] - w.real()) < 1e-5);
        QVERIFY(std::fabs(impulseIm[k] - w.imag()) < 1e-5);
    }

    float single = 3.5f, singleIm = -1.0f;
    Math::fft(1, &single, &singleIm);
    QCOMPARE(single, 3.5f);
    Math::inverseFft(1, &single, &singleIm);
    QCOMPARE(single, 3.5f);
    QCOMPARE(singleIm, -1.0f);
}

void TestMath::fftRefusesSizesThatAreNoPowerOfTwo_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("6") << 6;
    QTest::newRow("0") << 0;
    QTest::newRow("-8") << -8;
    QTest::newRow("7") << 7;
}

void TestMath::fftRefusesSizesThatAreNoPowerOfTwo()
{
    QFETCH(int, n);
    float re[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    float im[8] = {};
    // The arrays hold eight values, so sizes 6 and 7 would have room to work; finding every value
    // unchanged shows that both calls left the data alone.
    Math::fft(n, re, im);
    Math::inverseFft(n, re, im);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(re[i], float(i + 1));
        QCOMPARE(im[i], 0.0f);
    }
}

GW_TEST_MAIN_NOAPP(TestMath)
#include "tst_math.moc"
