#include "Math.h"

#include <climits>
#include <cmath>
#include <limits>

namespace MTools {

namespace {

// Class-wide state with constant initialisers, so that the global instance below
// finds it ready whatever the order of static initialisation.
float classPrecision = 1e-10f;
int classInstanceCount = 0;
float cosineTable[360] = {};
float sineTable[360] = {};

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

int tableIndex(int degrees)
{
    return ((degrees % 360) + 360) % 360;
}

// Adds terms until the partial sum stops changing in magnitude by more than the
// precision. A sum that turns infinite or NaN, or one that has not settled after
// Math::maxTerms terms, belongs to a series outside its range: NaN.
template <typename NextTerm> float sumSeries(NextTerm nextTerm)
{
    const double precision = classPrecision;
    double sum = 0.0;
    for (int k = 0; k < Math::maxTerms; ++k) {
        const double newSum = sum + nextTerm();
        if (!std::isfinite(newSum))
            return notANumber;
        if (std::fabs(std::fabs(newSum) - std::fabs(sum)) <= precision)
            return float(newSum);
        sum = newSum;
    }
    return notANumber;
}

// Heron's iteration from 1; a precision of 1 or more gives 1 at once.
double heron(double x)
{
    const double precision = classPrecision;
    if (precision >= 1.0)
        return 1.0;
    double r = 1.0;
    for (int i = 0; i < Math::maxTerms; ++i) {
        const double next = (r + x / r) / 2.0;
        if (!std::isfinite(next))
            return notANumber;
        if (std::fabs(next - r) <= precision)
            return next;
        r = next;
    }
    // Rounding can leave the iteration stepping between two neighbours.
    return r;
}

void transform(int n, float* re, float* im, bool inverse)
{
    if (n <= 0 || (n & (n - 1)) != 0 || !re || !im)
        return;
    if (n > 1) {
        for (int i = 0, j = 0; i < n; ++i) {
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
            int bit = n >> 1;
            while (bit >= 1 && j >= bit) {
                j -= bit;
                bit >>= 1;
            }
            j += bit;
        }
    }
    for (int length = 2; length <= n; length *= 2) {
        const int half = length / 2;
        const float angle = Math::pi / float(half);
        const double stepRe = Math::cos(angle);
        const double stepIm = inverse ? -double(Math::sin(angle)) : double(Math::sin(angle));
        double wRe = 1.0;
        double wIm = 0.0;
        for (int k = 0; k < half; ++k) {
            for (int start = 0; start < n; start += length) {
                const int a = start + k;
                const int b = a + half;
                const double tRe = wRe * re[b] - wIm * im[b];
                const double tIm = wRe * im[b] + wIm * re[b];
                re[b] = float(re[a] - tRe);
                im[b] = float(im[a] - tIm);
                re[a] = float(re[a] + tRe);
                im[a] = float(im[a] + tIm);
            }
            const double nextRe = wRe * stepRe - wIm * stepIm;
            wIm = wRe * stepIm + wIm * stepRe;
            wRe = nextRe;
        }
    }
    if (inverse) {
        const float count = float(n);
        for (int i = 0; i < n; ++i) {
            re[i] /= count;
            im[i] /= count;
        }
    }
}

} // namespace

// Built before main so that the degree tables are ready for everyone.
static Math globalMath(1e-10f);

Math::Math(const float& precision)
{
    if (classInstanceCount == 0) {
        classPrecision = precision;
        for (int i = 359; i >= 0; --i) {
            const float angle = float(i) * pi / 180.0f;
            sineTable[i] = sin(angle);
            cosineTable[i] = cos(angle);
        }
    }
    ++classInstanceCount;
}

Math::~Math() = default;

void Math::setPrecision(const float& precision)
{
    classPrecision = precision;
}

float Math::precision()
{
    return classPrecision;
}

int Math::instanceCount()
{
    return classInstanceCount;
}

// The powers grow by one multiplication per factor and the factorials by the float
// recursion's own steps (n · (n - 1)!), so running products give the same values as
// forming each term from scratch.

float Math::sin(const float& x)
{
    const double x2factor = x;
    double power = x; // x^(2k+1)
    float fact = 1.0f; // (2k+1)!
    float n = 1.0f;
    double sign = 1.0;
    bool first = true;
    return sumSeries([&] {
        if (!first) {
            n += 1.0f;
            fact = n * fact;
            power *= x2factor;
            n += 1.0f;
            fact = n * fact;
            power *= x2factor;
            sign = -sign;
        }
        first = false;
        return sign * power / fact;
    });
}

float Math::cos(const float& x)
{
    double power = 1.0; // x^(2k)
    float fact = 1.0f; // (2k)!
    float n = 0.0f;
    double sign = 1.0;
    bool first = true;
    return sumSeries([&] {
        if (!first) {
            n += 1.0f;
            fact = n * fact;
            power *= x;
            n += 1.0f;
            fact = n * fact;
            power *= x;
            sign = -sign;
        }
        first = false;
        return sign * power / fact;
    });
}

float Math::exp(const float& x)
{
    double power = 1.0;
    float fact = 1.0f;
    float n = 0.0f;
    bool first = true;
    return sumSeries([&] {
        if (!first) {
            n += 1.0f;
            fact = n * fact;
            power *= x;
        }
        first = false;
        return power / fact;
    });
}

float Math::arctan(const float& x)
{
    double power = x;
    double denominator = 1.0;
    double sign = 1.0;
    bool first = true;
    return sumSeries([&] {
        if (!first) {
            power *= x;
            power *= x;
            denominator += 2.0;
            sign = -sign;
        }
        first = false;
        return sign * power / denominator;
    });
}

float Math::arccos(const float& x)
{
    const double y = 1.0 - double(x) * double(x);
    if (std::isnan(y) || y < 0.0)
        return notANumber;
    if (y == 0.0)
        return x > 0.0f ? 0.0f : pi;
    const double r = heron(y);
    const double ratio = double(x) / r;
    if (std::fabs(ratio) < 0.99)
        return float(double(halfPi) - arctan(float(ratio)));
    // Near ±1 the quotient reaches the edge of the arctangent series, where it no
    // longer settles; the half-angle form keeps the argument below 1 up to x = ±1.
    return float(double(halfPi) - 2.0 * double(arctan(float(double(x) / (1.0 + r)))));
}

float Math::arctanPlusHalfPi(const float& x)
{
    return arctan(x) + halfPi;
}

float Math::ln(const float& x)
{
    const double y = double(x) - 1.0;
    double power = y;
    double denominator = 1.0;
    double sign = 1.0;
    bool first = true;
    return sumSeries([&] {
        if (!first) {
            power *= y;
            denominator += 1.0;
            sign = -sign;
        }
        first = false;
        return sign * power / denominator;
    });
}

float Math::power(const float& x, const float& a)
{
    const double y = double(x) - 1.0;
    double coefficient = 1.0;
    double power = 1.0;
    float fact = 1.0f;
    float k = 0.0f;
    bool first = true;
    return sumSeries([&] {
        if (!first) {
            coefficient *= double(a) - double(k);
            k += 1.0f;
            fact = k * fact;
            power *= y;
        }
        first = false;
        return coefficient * power / fact;
    });
}

float Math::sqrt(const float& x)
{
    if (std::isnan(x) || x < 0.0f)
        return notANumber;
    if (std::isinf(x))
        return x;
    return float(heron(x));
}

float Math::sec(const float& x)
{
    return 1.0f / cos(x);
}

float Math::pow(const float& x, const int& n)
{
    // Products of ±1 never change in size: only the sign needs the count.
    if (n > 0 && (x == 1.0f || x == -1.0f))
        return (x < 0.0f && n % 2 == 1) ? -1.0f : 1.0f;
    double result = 1.0;
    for (int i = 0; i < n; ++i) {
        result *= x;
        // Past zero, infinity or NaN further factors change nothing but the sign.
        if (result == 0.0 || !std::isfinite(result)) {
            if ((n - 1 - i) % 2 == 1 && x < 0.0f)
                result = -result;
            break;
        }
    }
    return float(result);
}

int Math::factorial(const int& n)
{
    if (n < 0)
        return 0;
    // Unsigned steps wrap like the 32-bit product does; once it is 0 it stays 0.
    unsigned result = 1;
    for (int i = 2; i <= n && result != 0; ++i)
        result *= unsigned(i);
    return int(result);
}

float Math::factorial(const float& x)
{
    if (std::isnan(x) || x < 0.0f || x != std::floor(x))
        return notANumber;
    if (x > 40.0f)
        return std::numeric_limits<float>::infinity();
    float result = 1.0f;
    for (float v = 1.0f; v <= x; v += 1.0f)
        result = v * result;
    return result;
}

float Math::abs(const float& x)
{
    return x < 0.0f ? -x : x;
}

float Math::min(const float& a, const float& b)
{
    return a < b ? a : b;
}

float Math::max(const float& a, const float& b)
{
    return a > b ? a : b;
}

float Math::trunc(const float& x)
{
    // Outside the 32-bit range (and for NaN) the conversion gives the integer
    // indefinite value, as the processor's own conversion does.
    if (!(x >= -2147483648.0f && x < 2147483648.0f))
        return float(INT_MIN);
    return float(int(x));
}

float Math::toRadians(const int& degrees)
{
    return float(double(degrees) * double(pi) / 180.0);
}

const float& Math::cosDegrees(const int& degrees)
{
    return cosineTable[tableIndex(degrees)];
}

const float& Math::sinDegrees(const int& degrees)
{
    return sineTable[tableIndex(degrees)];
}

float Math::tanDegrees(const int& degrees)
{
    const int i = tableIndex(degrees);
    return sineTable[i] / cosineTable[i];
}

float Math::integrate(const float& lower, const float& upper, float (*function)(float))
{
    if (!function)
        return 0.0f;
    const float step = (upper - lower) / 50.0f;
    float right = lower + step;
    double sum = 0.0;
    while (upper > right) {
        sum += double(function(right - step)) * double(step);
        const float next = right + step;
        // A step too small to move the right end would never reach the upper bound.
        if (!(next > right))
            break;
        right = next;
    }
    return float(sum);
}

void Math::fft(const int& n, float* re, float* im)
{
    transform(n, re, im, false);
}

void Math::inverseFft(const int& n, float* re, float* im)
{
    transform(n, re, im, true);
}

} // namespace MTools
