#pragma once

#include <QIODevice>
#include <QSize>
#include <QVector>
#include <QtGlobal>

// What a JPEG's header says before its first scan, read by walking its
// segments once: each one's length is read and the segment skipped, so a
// file of tens of thousands of comments costs no more than its bytes, and
// only the frame header, the first scan's header and the Exif segments are
// read at all. The image plug-in's reader (and libjpeg's marker saving)
// keeps every comment in a list it walks to the end for each one added,
// which takes minutes for such a file.
struct JpegHeader {
    struct Component {
        int horizontalSampling = 1;
        int verticalSampling = 1;
    };

    // False unless the stream starts as a JPEG does and reaches a frame
    // header and a scan header that the decoder accepts.
    bool valid = false;
    QSize size;
    QVector<Component> components;
    bool progressive = false;
    bool arithmetic = false;
    // The frame comes in several scans (progressive, or its first scan
    // leaves components out): the decoder then keeps every coefficient of
    // the whole frame until the last scan.
    bool multipleScans = false;
    // The Exif orientation (1 to 8), read as the image reader reads it
    // from the application segments of Exif's marker, taken together; 0
    // when there is none or it cannot be read.
    int orientation = 0;
};

// The header of the JPEG stream `device` holds from its current position,
// which it leaves somewhere after the header; reads at most the header's
// bytes.
JpegHeader readJpegHeader(QIODevice& device);

// The bytes the decoder's coefficient buffer takes for a frame of several
// scans (0 for one of one scan, which is decoded a row of blocks at a
// time): every block of every component, rounded up to whole units of the
// component's sampling, 64 coefficients of 2 bytes, at any scale.
qint64 jpegCoefficientBytes(const JpegHeader& header);
