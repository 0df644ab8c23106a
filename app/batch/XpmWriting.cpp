#include "batch/XpmWriting.h"

#include <QIODevice>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr char xpmAlphabet[] = ".#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The most colours a picture of the export can hold: every opaque colour and
// the transparent one.
constexpr qint64 opaqueColours = qint64(1) << 24;
// The colour every fully transparent pixel counts as.
constexpr quint32 clearColour = 0;
// Pictures of this many pixels or more number their colours in a table with
// a place for every colour: 64 MiB, less than the open table may take for
// their colours, and no hashing.
constexpr qint64 directTablePixels = qint64(1) << 20;
// Palette entries and pixel rows are handed to the device in pieces of
// about this many bytes, a Stop heard between two.
constexpr int pieceBytes = 1 << 16;

// The characters that name colour `index` with `cpp` characters, as Qt
// names them: base 64, most significant first, where the two digits that
// hold index 0 and 64 * 44 + 21 trade places.
void xpmColourName(int cpp, qint64 index, char* name)
{
    constexpr qint64 swapped = 64 * 44 + 21;
    for (int digit = cpp - 1; digit >= 2; --digit) {
        name[digit] = xpmAlphabet[index % 64];
        index /= 64;
    }
    if (cpp > 1) {
        if (index == 0)
            index = swapped;
        else if (index == swapped)
            index = 0;
        name[1] = xpmAlphabet[index % 64];
        index /= 64;
    }
    name[0] = xpmAlphabet[index];
}

// The most colours an XPM file may name: readers refuse more (Qt's own
// among them), though XPM names colours with any number of characters.
constexpr qint64 mostColours = qint64(64) * 64 * 64 * 64;

// Characters a pixel for `count` colours, as Qt takes them.
int charactersPerPixel(qint64 count)
{
    int cpp = 1;
    for (qint64 names = 64; count > names; names *= 64)
        ++cpp;
    return cpp;
}

// Whether every pixel of `image` is opaque, or fully transparent black where
// the format holds transparency: the pictures whose colours a table with a
// place for each opaque colour can number. False once `cancelled` says yes.
bool opaqueOrClear(const QImage& image, bool transparency, const EncodeCancelled& cancelled, bool* stopped)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        bool all = true;
        for (int x = 0; x < image.width(); ++x)
            all &= row[x] >= 0xff000000u || (transparency && row[x] == clearColour);
        if (!all)
            return false;
        if (cancelled && y % 64 == 63 && cancelled()) {
            *stopped = true;
            return false;
        }
    }
    return true;
}

// Colour values to their numbers: an open table probed in line, several
// times faster than std::unordered_map for the colours of a small picture.
class ColourTable {
public:
    // The number of `colour`, `next` if it had none (it has it then).
    int find(quint32 colour, int next)
    {
        if (2 * (count + 1) > int(numbers.size()))
            grow();
        quint32 at = slot(colour);
        while (numbers[at] >= 0) {
            if (colours[at] == colour)
                return numbers[at];
            at = (at + 1) & mask;
        }
        colours[at] = colour;
        numbers[at] = next;
        ++count;
        return next;
    }

    // The most bytes it holds for `colours` colours, while it grows too.
    static qint64 bytesFor(qint64 colours)
    {
        qint64 places = 512;
        while (2 * (colours + 1) > places)
            places *= 2;
        return (places + places / 2) * qint64(sizeof(quint32) + sizeof(int));
    }

private:
    quint32 slot(quint32 colour) const { return (colour * 0x9e3779b1u) >> shift; }
    void grow()
    {
        std::vector<quint32> oldColours = std::move(colours);
        std::vector<int> oldNumbers = std::move(numbers);
        const int bits = 32 - int(shift) + 1;
        shift = quint32(32 - bits);
        mask = (quint32(1) << bits) - 1;
        colours.assign(size_t(mask) + 1, 0);
        numbers.assign(size_t(mask) + 1, -1);
        for (size_t i = 0; i < oldNumbers.size(); ++i) {
            if (oldNumbers[i] < 0)
                continue;
            quint32 at = slot(oldColours[i]);
            while (numbers[at] >= 0)
                at = (at + 1) & mask;
            colours[at] = oldColours[i];
            numbers[at] = oldNumbers[i];
        }
    }

    std::vector<quint32> colours;
    std::vector<int> numbers;
    quint32 shift = 32 - 9;
    quint32 mask = 0;
    int count = 0;
};

// The numbers of a picture's colours, each the order in which it was first
// seen, and the colours in the order of their values, as the palette lists
// them.
class ColourNumbers {
public:
    // `direct`: the picture's pixels are all opaque or clearColour.
    explicit ColourNumbers(bool direct)
        : direct(direct)
    {
        if (direct)
            opaque.assign(size_t(opaqueColours), -1);
    }

    int count() const { return counted; }

    // Numbers `colour` if it has none yet.
    void see(quint32 colour)
    {
        if (direct) {
            int& number = colour == clearColour ? clear : opaque[colour & 0xffffffu];
            if (number < 0)
                number = counted++;
        } else if (table.find(colour, counted) == counted) {
            sorted.push_back(colour);
            ++counted;
        }
    }

    int number(quint32 colour)
    {
        if (direct)
            return colour == clearColour ? clear : opaque[colour & 0xffffffu];
        return table.find(colour, -1);
    }

    // Calls `entry(colour, number)` for every colour in the order of the
    // colour values, until it returns false.
    template <typename Entry> bool inOrder(const Entry& entry)
    {
        if (!direct) {
            std::sort(sorted.begin(), sorted.end());
            for (const quint32 colour : sorted)
                if (!entry(colour, table.find(colour, -1)))
                    return false;
            return true;
        }
        if (clear >= 0 && !entry(clearColour, clear))
            return false;
        for (quint32 rgb = 0; rgb < quint32(opaqueColours); ++rgb)
            if (opaque[rgb] >= 0 && !entry(0xff000000u | rgb, opaque[rgb]))
                return false;
        return true;
    }

    static qint64 bytesFor(qint64 pixels, bool direct)
    {
        if (direct)
            return opaqueColours * qint64(sizeof(int));
        return ColourTable::bytesFor(pixels) + 2 * pixels * qint64(sizeof(quint32));
    }

private:
    const bool direct;
    int counted = 0;
    // Direct: each opaque colour's number by its red, green and blue, and
    // that of the transparent one.
    std::vector<int> opaque;
    int clear = -1;
    // Otherwise.
    ColourTable table;
    std::vector<quint32> sorted;
};

// Writes the device's text piece by piece, a Stop heard between two.
class PieceWriter {
public:
    PieceWriter(QIODevice& device, const EncodeCancelled& cancelled)
        : device(device)
        , cancelled(cancelled)
    {
        piece.reserve(pieceBytes + 1024);
    }

    QByteArray& text() { return piece; }

    // Hands the piece over once it is large enough, or whatever it holds
    // when `now`; false once the device failed or a Stop came.
    bool pass(bool now = false)
    {
        if (!now && piece.size() < pieceBytes)
            return true;
        if (device.write(piece) != piece.size() || (cancelled && cancelled()))
            return false;
        piece.clear();
        return true;
    }

private:
    QIODevice& device;
    const EncodeCancelled& cancelled;
    QByteArray piece;
};

} // namespace

bool writeXpm(QIODevice& device, const QImage& source, const EncodeCancelled& cancelled)
{
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            || source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return false;
    const int width = image.width();
    const int height = image.height();
    const bool transparency = image.format() != QImage::Format_RGB32;

    bool stopped = false;
    const bool direct = qint64(width) * height >= directTablePixels
        && opaqueOrClear(image, transparency, cancelled, &stopped);
    if (stopped)
        return false;
    ColourNumbers numbers(direct);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32 previous = 0;
        bool known = false;
        for (int x = 0; x < width; ++x) {
            if (known && row[x] == previous)
                continue;
            previous = row[x];
            known = true;
            numbers.see(previous);
            if (numbers.count() > mostColours)
                return false;
        }
        if (cancelled && cancelled())
            return false;
    }
    const int count = numbers.count();
    const int cpp = charactersPerPixel(count);

    PieceWriter writer(device, cancelled);
    QByteArray& text = writer.text();
    text = "/* XPM */\nstatic char *dummy[]={\n\"" + QByteArray::number(width) + ' '
        + QByteArray::number(height) + ' ' + QByteArray::number(count) + ' ' + QByteArray::number(cpp) + '"';
    char name[8];
    char entry[32];
    const bool palette = numbers.inOrder([&](quint32 colour, int number) {
        xpmColourName(cpp, number, name);
        text += ",\n\"";
        text.append(name, cpp);
        if (transparency && qAlpha(colour) == 0)
            text += " c None\"";
        else {
            std::snprintf(
                entry, sizeof entry, " c #%02x%02x%02x\"", qRed(colour), qGreen(colour), qBlue(colour));
            text += entry;
        }
        return writer.pass();
    });
    if (!palette)
        return false;

    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        text += ",\n\"";
        quint32 previous = 0;
        bool known = false;
        for (int x = 0; x < width; ++x) {
            if (!known || row[x] != previous) {
                previous = row[x];
                known = true;
                xpmColourName(cpp, numbers.number(previous), name);
            }
            text.append(name, cpp);
        }
        text += '"';
        if (!writer.pass())
            return false;
    }
    text += "};\n";
    return writer.pass(true);
}

qint64 xpmEncodingBytes(const QSize& picture)
{
    const qint64 pixels = qint64(std::max(picture.width(), 0)) * std::max(picture.height(), 0);
    const qint64 colours = std::min(pixels, mostColours);
    const qint64 cpp = charactersPerPixel(colours);
    // The header, each palette entry (",\n\"", the name, " c #rrggbb\""),
    // each row (",\n\"", the names, '"') and the end.
    const qint64 output = 64 + colours * (cpp + 14) + pixels * cpp + qint64(picture.height()) * 4 + 3;
    return ColourNumbers::bytesFor(pixels, pixels >= directTablePixels) + output + pieceBytes + 1024
        + qint64(std::max(picture.width(), 0)) * cpp;
}
