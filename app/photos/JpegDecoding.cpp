#include "photos/JpegDecoding.h"

#include "ImageLimits.h"

#include <QColorSpace>
#include <QString>
#include <QtMath>

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

struct DecodingErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf exit;
    int cutShortWarnings;
    bool endedEarly; // the file ended before the decoder met an end marker
};

DecodingErrors& errorsOf(j_common_ptr info)
{
    return *reinterpret_cast<DecodingErrors*>(info->err);
}

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    std::longjmp(errorsOf(info).exit, 1);
}

void countMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    ++info->err->num_warnings;
    if (info->err->msg_code == JWRN_HIT_MARKER)
        ++errorsOf(info).cutShortWarnings;
    else if (info->err->msg_code == JWRN_JPEG_EOF)
        errorsOf(info).endedEarly = true;
}

void keepQuiet(j_common_ptr)
{
}

struct DecodingProgress {
    jpeg_progress_mgr manager; // first, as for the errors
    const DecodeCancelled* cancelled;
    JpegVerdict stop; // why the decode was left, when it was
};

// Called by the decoder once per row of blocks coming in or going out, and
// once per scan header: the decode leaves, as on an error, by longjmp.
void watchProgress(j_common_ptr common)
{
    auto& progress = *reinterpret_cast<DecodingProgress*>(common->progress);
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > maximumJpegScans)
        progress.stop = JpegVerdict::TooManyScans;
    else if (*progress.cancelled && (*progress.cancelled)())
        progress.stop = JpegVerdict::Cancelled;
    else
        return;
    leaveOnError(common);
}

// The texts of the comment segments, as pairs of key and value: "Key: value"
// or, without such a key, the whole comment as the description.
void addComment(QImage& image, const jpeg_saved_marker_ptr marker)
{
    const QString comment
        = QString::fromUtf8(reinterpret_cast<const char*>(marker->data), int(marker->data_length));
    const int colon = comment.indexOf(QLatin1String(": "));
    if (colon == -1 || comment.indexOf(QLatin1Char(' ')) < colon)
        image.setText(QStringLiteral("Description"), comment);
    else
        image.setText(comment.left(colon), comment.mid(colon + 2));
}

void addMetadata(QImage& image, const jpeg_decompress_struct& info)
{
    QByteArray profile;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker == JPEG_COM)
            addComment(image, marker);
        else if (marker->marker == JPEG_APP0 + 2 && marker->data_length > 128 + 4 + 14
            && std::strcmp(reinterpret_cast<const char*>(marker->data), "ICC_PROFILE") == 0)
            profile.append(reinterpret_cast<const char*>(marker->data) + 14, int(marker->data_length) - 14);
    }
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

// Nothing here may need a destructor: an error leaves by longjmp. The
// picture is decoded into `image`, made before.
JpegVerdict runDecoder(jpeg_decompress_struct& info, DecodingErrors& errors, DecodingProgress& progress,
    const QByteArray& data, const QSize& scaledSize, QImage& image)
{
    if (setjmp(errors.exit))
        return progress.stop;
    jpeg_create_decompress(&info);
    info.progress = &progress.manager;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&info, JPEG_COM, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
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
    addMetadata(image, info);
    // A frame of one scan that reached its last pixel had all its data, end
    // marker or not. Where more scans may follow, a file that simply stops
    // cannot be told from one cut between two scans: the picture is whole
    // only when the end marker says no scan is missing.
    const bool scansMissing = errors.endedEarly && multipleScans;
    return errors.cutShortWarnings > 0 || scansMissing ? JpegVerdict::CutShort : JpegVerdict::Whole;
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
    DecodingProgress progress {};
    progress.manager.progress_monitor = watchProgress;
    progress.cancelled = &cancelled;
    progress.stop = JpegVerdict::Broken;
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
