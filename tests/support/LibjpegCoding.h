// JPEG files coded by libjpeg itself, for what the image plug-in cannot
// write: scan scripts of our choosing, restart markers, CMYK and YCCK,
// arithmetic coding, colour at full resolution. Shared by the tests and the
// benchmark programs.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace LibjpegCoding {

struct Options {
    // The scan script; libjpeg's own when empty (one baseline scan, or its
    // progressive script when `progressive`).
    std::vector<jpeg_scan_info> scans;
    bool progressive = false;
    // A restart marker after every so many MCUs; none when 0.
    int restartInterval = 0;
    // For CMYK and YCCK the image's red, green and blue are taken for cyan,
    // magenta and yellow, and black is made from them.
    J_COLOR_SPACE stored = JCS_YCbCr;
    // Colour at the resolution of the brightness (4:4:4) rather than half.
    bool fullChroma = false;
    bool arithmetic = false;
    int quality = 90;
};

inline QByteArray coded(const QImage& image, const Options& options = Options())
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const bool fourChannels = options.stored == JCS_CMYK || options.stored == JCS_YCCK;
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = fourChannels ? 4 : 3;
    info.in_color_space = fourChannels ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, options.stored);
    jpeg_set_quality(&info, options.quality, TRUE);
    if (options.fullChroma)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    if (!options.scans.empty()) {
        info.scan_info = options.scans.data();
        info.num_scans = int(options.scans.size());
    } else if (options.progressive) {
        jpeg_simple_progression(&info);
    }
    info.restart_interval = unsigned(options.restartInterval);
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<uchar> fourChannelRow(size_t(rgb.width()) * 4);
    while (info.next_scanline < info.image_height) {
        const uchar* in = rgb.constScanLine(int(info.next_scanline));
        JSAMPROW row = const_cast<uchar*>(in);
        if (fourChannels) {
            for (int x = 0; x < rgb.width(); ++x) {
                std::memcpy(&fourChannelRow[size_t(x) * 4], in + x * 3, 3);
                fourChannelRow[size_t(x) * 4 + 3] = uchar(in[x * 3] ^ in[x * 3 + 1]);
            }
            row = fourChannelRow.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(out), int(size));
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

} // namespace LibjpegCoding
