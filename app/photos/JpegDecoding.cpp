#include "photos/JpegDecoding.h"

#include "ImageLimits.h"
#include "LargePages.h"

#include <QColorSpace>
#include <QString>
#include <QtMath>

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
// After jpeglib.h: which warnings it lists hangs on the library's version.
#include <jerror.h>
}

namespace {

struct DecodingErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf exit;
    int cutShortWarnings;
    int damageWarnings;
    bool endedEarly; // the file ended before the decoder met an end marker
    bool skippedBeforeRestart; // the decoder skipped coded data to reach a restart marker
};

DecodingErrors& errorsOf(j_common_ptr info)
{
    return *reinterpret_cast<DecodingErrors*>(info->err);
}

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    std::longjmp(errorsOf(info).exit, 1);
}

bool isRestartMarker(int marker)
{
    return marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7;
}

// The most coded data an encoder may leave after the last block of a scan or
// of a restart interval that its decoder need not read. libjpeg (cjpeg,
// jpegtran, Qt's writer), ImageMagick and vips leave none (see
// bench_jpegverdict); encoders that pad their output to a boundary of their
// own, as some cameras' do, leave a few bytes. A decoder thrown out of step
// by a changed byte mostly leaves hundreds.
constexpr int encoderPaddingBytes = 16;

void countMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    ++info->err->num_warnings;
    DecodingErrors& errors = errorsOf(info);
    switch (info->err->msg_code) {
    case JWRN_HIT_MARKER:
        // A restart marker ends an interval, not the file: one met before
        // the interval's last block says that its data are short or that the
        // interval the file states is not the one it was coded with.
        if (isRestartMarker(reinterpret_cast<j_decompress_ptr>(info)->unread_marker))
            ++errors.damageWarnings;
        else
            ++errors.cutShortWarnings;
        break;
    case JWRN_EXTRANEOUS_DATA:
        // Bytes the decoder skipped to reach a marker, more than an
        // encoder's padding: coded data it did not read before a restart
        // marker or a scan's end (what it decoded was not what was coded),
        // or a segment, a scan header, whose length no longer fits, whose
        // rest was skipped as junk with whatever it held. A few stray bytes
        // between segments are harmless.
        if (info->err->msg_parm.i[0] > encoderPaddingBytes)
            ++errors.damageWarnings;
        if (isRestartMarker(info->err->msg_parm.i[1]))
            errors.skippedBeforeRestart = true;
        break;
    case JWRN_JPEG_EOF:
        errors.endedEarly = true;
        break;
    // The decoder goes on past these with values of its own: a code that
    // means nothing, a scan refining values that were never sent.
    case JWRN_HUFF_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
        ++errors.damageWarnings;
        break;
    case JWRN_ARITH_BAD_CODE: {
        // Codes read from the zeros that stand in for data past the end of
        // a scan are no damage: the data ran out, which is told apart. (The
        // Huffman decoder reads no codes once its data ran out.)
        const int marker = reinterpret_cast<j_decompress_ptr>(info)->unread_marker;
        if (!errors.endedEarly && (!marker || isRestartMarker(marker)))
            ++errors.damageWarnings;
        break;
    }
    case JWRN_MUST_RESYNC:
        // A restart marker out of its order, or bytes that are no marker
        // (below the first frame marker, 0xC0): the blocks between are lost
        // or put in the wrong place. A marker that may follow coded data
        // says that the data ended early, which the Huffman decoder warns
        // of as it meets it. The arithmetic decoder never warns: it reads
        // zeros up to the end of its interval, as its encoder may leave an
        // interval's last zero bytes out, and only here, where a restart
        // marker should follow, does it show that the data hold fewer
        // intervals than the interval stated divides the scan into: cut
        // with its end marker put back, or, where it skipped data before
        // earlier markers, coded with another interval.
        if (isRestartMarker(info->err->msg_parm.i[0]) || info->err->msg_parm.i[0] < 0xC0)
            ++errors.damageWarnings;
        else if (reinterpret_cast<j_decompress_ptr>(info)->arith_code)
            ++(errors.skippedBeforeRestart ? errors.damageWarnings : errors.cutShortWarnings);
        break;
    default: // bytes between segments, unusual scan parameters: the pixels are whole
        break;
    }
}

void keepQuiet(j_common_ptr)
{
}

struct DecodingProgress {
    jpeg_progress_mgr manager; // first, as for the errors
    const DecodeCancelled* cancelled;
    JpegVerdict stop; // why the decode was left, when it was
    unsigned componentsWithDc; // a bit for each component some scan gave its first coefficient
    int scan; // the scan the decoder was in at the last call
    bool scanSeen; // what follows its last row was looked at
    bool dataLeft; // a scan decoded its last row with coded data still ahead
};

// The bytes of coded data from where the decoder stands to the marker after
// them (restart markers and the stuffing belong to the data), or to the end
// of the file when none follows; -1 when the decoder has met that marker.
// `restartAhead` tells whether a restart marker lies among them.
qint64 codedBytesAhead(
    const jpeg_decompress_struct& info, bool* markerFollows = nullptr, bool* restartAhead = nullptr)
{
    if (markerFollows)
        *markerFollows = info.unread_marker != 0;
    // A restart marker the decoder has met and no restart took.
    if (restartAhead)
        *restartAhead = isRestartMarker(info.unread_marker);
    if (info.unread_marker)
        return -1;
    const JOCTET* const start = info.src->next_input_byte;
    const JOCTET* const end = start + info.src->bytes_in_buffer;
    const JOCTET* at = start;
    for (; at + 1 < end; ++at) {
        if (at[0] != 0xFF || at[1] == 0)
            continue;
        if (isRestartMarker(at[1])) {
            if (restartAhead)
                *restartAhead = true;
            continue;
        }
        // Fill bytes may stand before a marker.
        const JOCTET* marker = at;
        while (marker + 1 < end && marker[1] == 0xFF)
            ++marker;
        if (marker + 1 < end) {
            if (markerFollows)
                *markerFollows = true;
            return at - start;
        }
    }
    return end - start;
}

// The start of libjpeg's Huffman decoders, baseline and progressive alike:
// the public part of the entropy decoder, then the bit buffer holding the
// bytes read ahead of the bits decoded. libjpeg counts the whole bytes in it
// with the bytes it skips before a restart marker, as coded data left over;
// at the end of a scan it drops them uncounted.
struct HuffmanDecoderStart {
    void (*startPass)(j_decompress_ptr);
    boolean (*decodeMcu)(j_decompress_ptr, JBLOCKROW*);
    boolean insufficientData;
    size_t bitBuffer;
    int bitsLeft;
};

// The whole bytes of coded data the Huffman decoder has read but not
// decoded, as libjpeg counts them before a restart marker; 0 for the
// arithmetic decoder, which reads a byte at a time as it needs it.
qint64 bytesReadAhead(const jpeg_decompress_struct& info)
{
    if (info.arith_code || !info.entropy)
        return 0;
    const int bits = reinterpret_cast<const HuffmanDecoderStart*>(info.entropy)->bitsLeft;
    // A bit buffer holds at most 64 bits; anything else is no such buffer.
    return bits >= 0 && bits <= 64 ? bits / 8 : 0;
}

// Called by the decoder before each row of blocks comes in or goes out, and
// once after each scan header: the decode leaves, as on an error, by
// longjmp.
void watchProgress(j_common_ptr common)
{
    auto& progress = *reinterpret_cast<DecodingProgress*>(common->progress);
    const auto& info = *reinterpret_cast<j_decompress_ptr>(common);
    if (info.input_scan_number > maximumJpegScans)
        progress.stop = JpegVerdict::TooManyScans;
    else if (*progress.cancelled && (*progress.cancelled)())
        progress.stop = JpegVerdict::Cancelled;
    if (progress.stop != JpegVerdict::Broken)
        leaveOnError(common);

    if (info.input_scan_number != progress.scan) {
        progress.scan = info.input_scan_number;
        progress.scanSeen = false;
        // A sequential scan gives all of its components' coefficients,
        // whatever range it states.
        if (info.Ss == 0 || !info.progressive_mode)
            for (int i = 0; i < info.comps_in_scan; ++i)
                progress.componentsWithDc |= 1u << info.cur_comp_info[i]->component_index;
    }
    if (progress.scanSeen || info.input_iMCU_row < info.total_iMCU_rows)
        return;
    // Every row decoded with coded data still ahead, more than an encoder's
    // padding: the decoder read something else than what was coded, as a
    // Huffman decoder thrown out of step by a changed byte does, and where
    // no scan follows no warning comes of it. An arithmetic scan may meet
    // its marker well before its last row, which is no sign of a cut: its
    // encoder leaves out the zero bytes that a flat area codes to, so a
    // whole scan whose last rows are one colour ends early, and a cut with
    // its end marker put back cannot be told from it.
    // Measured as libjpeg measures before a restart marker, with what the
    // decoder read ahead. A restart marker after the last row says the
    // data hold more intervals than the interval stated divides the scan
    // into: for arithmetic data, which may meet their marker early without
    // a warning, the one sign of an interval stated longer than coded.
    progress.scanSeen = true;
    bool restartAhead = false;
    const qint64 ahead = qMax<qint64>(0, codedBytesAhead(info, nullptr, &restartAhead));
    if (restartAhead || ahead + bytesReadAhead(info) > encoderPaddingBytes)
        progress.dataLeft = true;
}

// As many zero bytes at the end of coded data as no encoder writes there:
// Huffman data is padded with one bits, arithmetic data leaves its final
// zero bytes out. A file that ends in them was cut and filled in with
// zeros, as a download written into space set aside for it or a failing
// card leaves it; zero bits are valid codes, decoded without a warning.
constexpr int zeroFillBytes = 4;

bool endsInZeroFill(const QByteArray& data)
{
    return data.size() >= zeroFillBytes && data.endsWith(QByteArray(zeroFillBytes, 0));
}

// Whether Huffman-coded data that stop without their end marker end in the
// fill of a file cut a few bytes before its end: three zero bytes, the
// stuffing zero after 0xFF not counted. Where only the end marker was lost
// to the fill, two zeros stand in its place and every pixel is the file's;
// from the third on, the zeros stand where coded data were, and the decoder
// takes zero bits for codes like any other.
constexpr int huffmanZeroFillBytes = 3;

bool huffmanDataEndInZeroFill(const QByteArray& data)
{
    qsizetype zeros = 0;
    while (zeros < data.size() && data.at(data.size() - 1 - zeros) == 0)
        ++zeros;
    if (zeros > 0 && zeros < data.size() && quint8(data.at(data.size() - 1 - zeros)) == 0xFF)
        --zeros;
    return zeros >= huffmanZeroFillBytes;
}

// The segments the picture's texts and colour profile come from, read as
// the decoder meets them. libjpeg's own way to keep segments walks the whole
// list of those kept for each one it adds: thousands of comments held a
// decode for seconds, a hundred thousand for minutes.
struct SavedSegments {
    QByteArrayList comments; // at most maximumJpegComments
    QByteArray profile; // the chunks of the colour profile, in the order met
    bool profileTooLong;
};

// The most bytes kept of a colour profile: 255 chunks, as many as its chunk
// numbers count, each as long as a segment can be.
constexpr int maximumProfileBytes = 255 * (0xFFFF - 2 - 14);

// The payload of the segment whose marker the decoder has just read, as
// far as the data hold it, with the source moved past it; empty and at the
// end of the data when it runs past them.
QByteArray::size_type segmentPayload(j_decompress_ptr info, const JOCTET** payload)
{
    jpeg_source_mgr& source = *info->src;
    // The source holds all the data at once (jpeg_mem_src).
    if (source.bytes_in_buffer < 2) {
        source.next_input_byte += source.bytes_in_buffer;
        source.bytes_in_buffer = 0;
        return 0;
    }
    const size_t length = size_t(source.next_input_byte[0]) << 8 | source.next_input_byte[1];
    const size_t bytes = length < 2 ? 0 : length - 2;
    source.next_input_byte += 2;
    source.bytes_in_buffer -= 2;
    const size_t held = qMin(bytes, source.bytes_in_buffer);
    if (held == bytes)
        *payload = source.next_input_byte;
    source.next_input_byte += held;
    source.bytes_in_buffer -= held;
    return held == bytes ? QByteArray::size_type(bytes) : 0;
}

boolean saveComment(j_decompress_ptr info)
{
    auto& saved = *static_cast<SavedSegments*>(info->client_data);
    const JOCTET* payload = nullptr;
    const auto bytes = segmentPayload(info, &payload);
    if (payload && saved.comments.size() < maximumJpegComments)
        saved.comments.append(QByteArray(reinterpret_cast<const char*>(payload), bytes));
    return TRUE;
}

boolean saveProfileChunk(j_decompress_ptr info)
{
    auto& saved = *static_cast<SavedSegments*>(info->client_data);
    const JOCTET* payload = nullptr;
    const auto bytes = segmentPayload(info, &payload);
    // A signature, a chunk's number and the count of chunks, then a part
    // of the profile; what is shorter than a profile's header is no chunk.
    if (!payload || bytes <= 128 + 4 + 14 || std::memcmp(payload, "ICC_PROFILE", 12) != 0)
        return TRUE;
    if (saved.profile.size() + bytes - 14 > maximumProfileBytes)
        saved.profileTooLong = true;
    else
        saved.profile.append(reinterpret_cast<const char*>(payload) + 14, bytes - 14);
    return TRUE;
}

// The texts of the comment segments, as pairs of key and value: "Key: value"
// or, without such a key, the whole comment as the description.
void addComment(QImage& image, const QByteArray& bytes)
{
    const QString comment = QString::fromUtf8(bytes);
    const int colon = comment.indexOf(QLatin1String(": "));
    if (colon == -1 || comment.indexOf(QLatin1Char(' ')) < colon)
        image.setText(QStringLiteral("Description"), comment);
    else
        image.setText(comment.left(colon), comment.mid(colon + 2));
}

void addMetadata(QImage& image, const jpeg_decompress_struct& info, const SavedSegments& saved)
{
    for (const QByteArray& comment : saved.comments)
        addComment(image, comment);
    if (!saved.profile.isEmpty() && !saved.profileTooLong)
        image.setColorSpace(QColorSpace::fromIccProfile(saved.profile));
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

// Errors libjpeg stops at for segments that contradict themselves or
// each other (a table's length or index, a table or frame a scan needs and
// never got, a marker where none can stand): damage, where others (no
// memory, a coding it was built without) leave the photo unread.
bool isDamageError(int code)
{
    switch (code) {
    case JERR_BAD_LENGTH:
    case JERR_BAD_HUFF_TABLE:
    case JERR_DHT_INDEX:
    case JERR_DQT_INDEX:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
    case JERR_NO_HUFF_TABLE:
    case JERR_NO_QUANT_TABLE:
    case JERR_NO_ARITH_TABLE:
    case JERR_BAD_COMPONENT_ID:
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_DCT_COEF:
    case JERR_SOS_NO_SOF:
    case JERR_SOF_DUPLICATE:
    case JERR_SOF_NO_SOS:
    case JERR_UNKNOWN_MARKER:
    case JERR_EOI_EXPECTED:
        return true;
    default:
        return false;
    }
}

// Nothing here may need a destructor: an error leaves by longjmp. The
// picture is decoded into `image`, made before.
JpegVerdict runDecoder(jpeg_decompress_struct& info, DecodingErrors& errors, DecodingProgress& progress,
    const QByteArray& data, const QSize& scaledSize, QImage& image)
{
    if (setjmp(errors.exit))
        return progress.stop == JpegVerdict::Broken && isDamageError(errors.manager.msg_code)
            ? JpegVerdict::Damaged
            : progress.stop;
    jpeg_create_decompress(&info);
    info.progress = &progress.manager;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long>(data.size()));
    jpeg_set_marker_processor(&info, JPEG_COM, saveComment);
    jpeg_set_marker_processor(&info, JPEG_APP0 + 2, saveProfileChunk);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return JpegVerdict::Broken;
    const bool multipleScans = jpeg_has_multiple_scans(&info);
    // The decoder's buffers follow the stored size, whatever the scale.
    if (qint64(info.image_width) * info.image_height > MGraphX::maximumImagePixels)
        return JpegVerdict::Broken;
    if (scaledSize.isValid() && !scaledSize.isEmpty() && info.image_width && info.image_height) {
        const double factor = qMin(
            double(info.image_width) / scaledSize.width(), double(info.image_height) / scaledSize.height());
        info.scale_num = unsigned(qBound(1, qCeil(8 / factor), 8));
        info.scale_denom = 8;
    }
    info.dct_method = JDCT_ISLOW;
    info.do_fancy_upsampling = TRUE;
    // Colour comes out as the 32-bit pixels of the image, straight into its
    // rows; only CMYK goes through a row of its own to be turned into RGB.
    const bool colour = info.out_color_space == JCS_RGB;
    if (colour)
        info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    jpeg_calc_output_dimensions(&info);
    const bool grey = info.output_components == 1;
    if (!grey && !colour && !cmyk)
        return JpegVerdict::Broken;
    image = QImage(int(info.output_width), int(info.output_height),
        grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return JpegVerdict::Broken;
    // Before a row is written: a Stop waits for the picture to be freed.
    MTools::adviseLargePages(image.bits(), image.sizeInBytes());
    JSAMPARRAY cmykRow = cmyk
        ? info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, info.output_width * 4, 1)
        : nullptr;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    while (info.output_scanline < info.output_height) {
        uchar* out = image.scanLine(int(info.output_scanline));
        if (!cmyk) {
            jpeg_read_scanlines(&info, &out, 1);
            continue;
        }
        jpeg_read_scanlines(&info, cmykRow, 1);
        const uchar* in = cmykRow[0];
        auto* pixels = reinterpret_cast<QRgb*>(out);
        // Stored inverted, as Adobe writes it.
        for (int x = 0; x < width; ++x, in += 4)
            pixels[x] = qRgb(in[3] * in[0] / 255, in[3] * in[1] / 255, in[3] * in[2] / 255);
    }
    // Called before each row went out: once more for what the last ones
    // brought in.
    watchProgress(reinterpret_cast<j_common_ptr>(&info));
    addMetadata(image, info, *static_cast<const SavedSegments*>(info.client_data));
    // A frame of one scan that reached its last pixel had all its data, end
    // marker or not, unless what it read last was zero fill. Where more
    // scans may follow, a file that simply stops cannot be told from one
    // cut between two scans: the picture is whole only when the end marker
    // says no scan is missing.
    const bool scansMissing = errors.endedEarly && multipleScans;
    // Arithmetic data decodes from the zeros read past the end of the file
    // without a warning, whatever was lost. With the end marker there, it
    // is read: a whole scan may end as early (see watchProgress).
    const bool arithmeticEnd = errors.endedEarly && info.arith_code;
    // A frame of several scans was read to its end marker or to the end of
    // the file; one of one scan only to its last pixel.
    bool markerFollows = multipleScans;
    if (!multipleScans)
        codedBytesAhead(info, &markerFollows);
    const bool noEndMarker = errors.endedEarly || !markerFollows;
    const bool zeroFilled = noEndMarker
        && (endsInZeroFill(data) || (!multipleScans && !info.arith_code && huffmanDataEndInZeroFill(data)));
    // Each component needs a scan that gives its first coefficient; those
    // of a progressive frame may stop there, as a legal script can.
    const unsigned allComponents = (1u << info.num_components) - 1;
    const bool componentMissing = (progress.componentsWithDc & allComponents) != allComponents;
    // Zero fill decodes to anything, codes that mean nothing among them.
    // Otherwise damage first: pixels made up in place of what was there can
    // leave the decoder short of data too.
    if (zeroFilled)
        return JpegVerdict::CutShort;
    if (errors.damageWarnings > 0 || progress.dataLeft)
        return JpegVerdict::Damaged;
    if (errors.cutShortWarnings > 0 || scansMissing || arithmeticEnd || componentMissing)
        return JpegVerdict::CutShort;
    return JpegVerdict::Whole;
}

} // namespace

JpegDecoding decodeJpeg(const QByteArray& data, const QSize& scaledSize, const DecodeCancelled& cancelled)
{
    JpegDecoding result;
    if (data.isEmpty())
        return result;
    jpeg_decompress_struct info {};
    DecodingErrors errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveOnError;
    errors.manager.emit_message = countMessage;
    errors.manager.output_message = keepQuiet;
    SavedSegments saved {};
    info.client_data = &saved;
    DecodingProgress progress {};
    progress.manager.progress_monitor = watchProgress;
    progress.cancelled = &cancelled;
    progress.stop = JpegVerdict::Broken;
    progress.scan = -1;
    result.verdict = runDecoder(info, errors, progress, data, scaledSize, result.image);
    jpeg_destroy_decompress(&info);
    if (result.verdict != JpegVerdict::Whole) {
        result.image = QImage();
        return result;
    }
    if (scaledSize.isValid() && !scaledSize.isEmpty() && scaledSize != result.image.size())
        result.image = result.image.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return result;
}
