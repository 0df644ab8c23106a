// The vector kernels of the blur, written once over `Lanes` and included by
// FilterOperations.cpp once per vector width, inside that width's namespace
// (and target region, for the wider ones; hence no include guard). Lanes are
// 16-bit, Lanes::count to a vector; a pixel takes four of them (B, G, R, A).

// The step of the recurrence on every lane. The accumulator (at most 4080)
// and the difference (within +-4080) fit 16 bits; the product does not, so
// it is formed as its two 16-bit halves, divided by 16 (floor) from them,
// and moved up by one where the product is negative and not a multiple of 16.
inline Lanes::Vector blurStepVector(Lanes::Vector accumulator, Lanes::Vector values, Lanes::Vector strengths)
{
    using Vector = Lanes::Vector;
    const Vector difference = Lanes::sub(Lanes::shiftLeft<4>(values), accumulator);
    const Vector low = Lanes::mulLow(difference, strengths);
    const Vector high = Lanes::mulHigh(difference, strengths);
    const Vector floorQuotient = Lanes::bitOr(Lanes::shiftLeft<12>(high), Lanes::shiftRight<4>(low));
    const Vector exact = Lanes::equal(Lanes::bitAnd(low, Lanes::lanes(15)), Lanes::lanes(0));
    const Vector towardZero = Lanes::andNot(exact, Lanes::shiftRightSigned<15>(high));
    return Lanes::add(accumulator, Lanes::sub(floorQuotient, towardZero));
}

// One line of a column pass from byte `begin` of the row on, as far as whole
// steps of 2 x Lanes::count bytes reach; returns where it stopped.
inline int blurColumnsOfRow(
    uchar* row, int16_t* accumulators, int begin, int count, const LaneStrengths& strengths)
{
    using Vector = Lanes::Vector;
    const Vector strengthVector = Lanes::strengths(strengths);
    int i = begin;
    for (; i + 2 * Lanes::count <= count; i += 2 * Lanes::count) {
        Vector low, high;
        Lanes::loadBytes(row + i, low, high);
        low = blurStepVector(Lanes::load(accumulators + i), low, strengthVector);
        high = blurStepVector(Lanes::load(accumulators + i + Lanes::count), high, strengthVector);
        Lanes::store(accumulators + i, low);
        Lanes::store(accumulators + i + Lanes::count, high);
        Lanes::storeBytes(row + i, Lanes::shiftRight<4>(low), Lanes::shiftRight<4>(high));
    }
    return i;
}

// Eight rows at once: each step of a row depends on the one before, so the
// rows are interleaved (Lanes::count / 4 to a vector) to keep the processor busy.
inline void blurEightRows(const BlurArea& area, int y, const LaneStrengths& strengths, bool rightward)
{
    using Vector = Lanes::Vector;
    constexpr int rowsPerVector = Lanes::count / 4;
    constexpr int vectors = 8 / rowsPerVector;
    const int length = area.right - area.left + 1;
    const qsizetype step = rightward ? 4 : -4;
    const int startX = rightward ? area.left : area.right;
    std::array<uchar*, 8> rows;
    for (int i = 0; i < 8; ++i)
        rows[size_t(i)] = area.pixelAt(startX, y + i);
    const Vector strengthVector = Lanes::strengths(strengths);
    // Unrolled, so that the accumulators and the row pointers stay in registers.
    Vector acc[vectors];
#pragma GCC unroll 8
    for (int v = 0; v < vectors; ++v)
        acc[v] = Lanes::shiftLeft<4>(Lanes::loadPixels(&rows[size_t(v * rowsPerVector)], 0));
    for (int k = 1; k < length; ++k) {
        const qsizetype offset = k * step;
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v)
            acc[v] = blurStepVector(
                acc[v], Lanes::loadPixels(&rows[size_t(v * rowsPerVector)], offset), strengthVector);
#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v)
            Lanes::storePixels(&rows[size_t(v * rowsPerVector)], offset, Lanes::shiftRight<4>(acc[v]));
    }
}
