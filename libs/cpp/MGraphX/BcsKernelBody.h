// The wide row kernel of brightnessContrastSaturation, written once over
// `Lanes` and included by BcsKernels.cpp once per vector width, inside that
// width's target region and namespace (hence no include guard).
//
// Lanes::count pixels per step in double lanes: the same operations in the
// same order as the scalar pixel formula, each rounded as its scalar
// counterpart. Values are clamped to 255 before the truncating conversion,
// which turns NaN and large negative values into the integer indefinite
// value; the maximum with 0 then makes them 0.
void bcsRow(const uint32_t* in, uint32_t* out, int width, const BcsFactors& f)
{
    using Words = Lanes::Words;
    using Doubles = Lanes::Doubles;
    const Doubles wr = Lanes::doubles(double(0.299f)), wg = Lanes::doubles(double(0.587f));
    const Doubles wb = Lanes::doubles(double(0.114f));
    const Doubles sv = Lanes::doubles(f.saturation), bv = Lanes::doubles(f.brightness);
    const Doubles kv = Lanes::doubles(f.contrast), top = Lanes::doubles(255.0);
    const Words mask = Lanes::words(0xff), zero = Lanes::words(0);
    const Words alpha = Lanes::words(int(0xff000000u));
    int x = 0;
    for (; x + Lanes::count <= width; x += Lanes::count) {
        const Words words = Lanes::load(in + x);
        const Words r = Lanes::bitAnd(Lanes::shiftRight<16>(words), mask);
        const Words g = Lanes::bitAnd(Lanes::shiftRight<8>(words), mask);
        const Words b = Lanes::bitAnd(words, mask);
        const Doubles sum = Lanes::add(Lanes::add(Lanes::mul(Lanes::toDoubles(Lanes::squared(r)), wr),
                                           Lanes::mul(Lanes::toDoubles(Lanes::squared(g)), wg)),
            Lanes::mul(Lanes::toDoubles(Lanes::squared(b)), wb));
        const Doubles grey = Lanes::throughSingle(Lanes::sqrt(sum));
        Words channels[3] = { r, g, b };
        for (Words& c : channels) {
            const Doubles v = Lanes::mul(
                Lanes::add(Lanes::add(Lanes::mul(Lanes::sub(Lanes::toDoubles(c), grey), sv), grey), bv), kv);
            c = Lanes::max(Lanes::truncated(Lanes::min(top, v)), zero);
        }
        const Words packed
            = Lanes::bitOr(Lanes::bitOr(Lanes::bitAnd(words, alpha), Lanes::shiftLeft<16>(channels[0])),
                Lanes::bitOr(Lanes::shiftLeft<8>(channels[1]), channels[2]));
        Lanes::store(out + x, packed);
    }
    MGraphX::bcsRow(in + x, out + x, width - x, f);
}
