#include "photos/JpegVerdict.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace {

struct VerdictErrors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it is one to the whole
    std::jmp_buf exit;
    int cutShortWarnings;
};

VerdictErrors& errorsOf(j_common_ptr info)
{
    return *reinterpret_cast<VerdictErrors*>(info->err);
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
}

void keepQuiet(j_common_ptr)
{
}

// Nothing here may need a destructor: an error leaves by longjmp.
JpegVerdict runDecoder(jpeg_decompress_struct& info, VerdictErrors& errors, const QByteArray& data)
{
    if (setjmp(errors.exit))
        return JpegVerdict::Broken;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
        return JpegVerdict::Broken;
    // Scaled to an eighth, each block's output is its mean: no transform
    // to speak of, and grey output spares the colour components theirs.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    if (info.jpeg_color_space == JCS_YCbCr)
        info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    // What follows the last scan is markers only: the scans were read.
    return errors.cutShortWarnings > 0 ? JpegVerdict::CutShort : JpegVerdict::Whole;
}

} // namespace

JpegVerdict jpegVerdict(const QByteArray& data)
{
    if (data.isEmpty())
        return JpegVerdict::Broken;
    jpeg_decompress_struct info {};
    VerdictErrors errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveOnError;
    errors.manager.emit_message = countMessage;
    errors.manager.output_message = keepQuiet;
    const JpegVerdict verdict = runDecoder(info, errors, data);
    jpeg_destroy_decompress(&info);
    return verdict;
}
