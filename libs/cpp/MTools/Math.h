#pragma once

namespace MTools {

// Elementary functions by power series up to a class-wide precision, sine and
// cosine tables for whole degrees and a few plain helpers. The precision and the
// tables are process-wide; the global instance fills the tables before main runs.
//
// Every series stops when its partial sum changes in magnitude by no more than the
// precision. Where a series does not settle (an argument outside the range in
// which it converges) the result is NaN instead of an endless loop: the partial sum
// turning infinite or NaN ends it, and so does an upper bound on the number of terms.
class Math {
public:
    explicit Math(const float& precision);
    virtual ~Math();

    static constexpr float e = 2.7182817f;
    static constexpr float halfPi = 1.5707964f;
    static constexpr float pi = 3.1415927f;

    static void setPrecision(const float& precision);
    static float precision();
    static int instanceCount();

    static float sin(const float& x);
    static float cos(const float& x);
    static float exp(const float& x);
    static float arctan(const float& x);
    static float arccos(const float& x);
    static float arctanPlusHalfPi(const float& x);
    static float ln(const float& x);
    static float power(const float& x, const float& a);
    static float sqrt(const float& x);
    static float sec(const float& x);

    static float pow(const float& x, const int& n);
    static int factorial(const int& n);
    static float factorial(const float& x);
    static float abs(const float& x);
    static float min(const float& a, const float& b);
    static float max(const float& a, const float& b);
    static float trunc(const float& x);
    static float toRadians(const int& degrees);

    static const float& cosDegrees(const int& degrees);
    static const float& sinDegrees(const int& degrees);
    static float tanDegrees(const int& degrees);

    static float integrate(const float& lower, const float& upper, float (*function)(float));

    // In-place transforms of n complex values; n must be a power of two, any other
    // n leaves the arrays as they are. fft uses the kernel e^(+2πi·jk/n), inverseFft
    // e^(-2πi·jk/n) and divides by n.
    static void fft(const int& n, float* re, float* im);
    static void inverseFft(const int& n, float* re, float* im);

    // The most terms a series or iteration may take before it counts as unsettled.
    static constexpr int maxTerms = 1000000;
};

} // namespace MTools
