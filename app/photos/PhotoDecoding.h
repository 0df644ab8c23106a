#pragma once

// What the readers of the several photo formats share: for the readers
// only, not for their callers, who go through PhotoReading.

#include "photos/JpegDecoding.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>
#include <QtGlobal>

#include <cstring>

inline quint32 littleEndian32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

inline quint16 littleEndian16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Rows a photo-sized pass lays, copies or turns between two questions
// about a Stop: 8 MiB of a 16000-pixel-wide picture of 64 bits a pixel.
constexpr int rowsBetweenQuestions = 64;

// The caller's question whether the read is to end, remembering the first
// yes: every step after it sees the read ended without asking again.
class Cancellation {
public:
    explicit Cancellation(const DecodeCancelled& asked)
        : asked(asked)
    {
    }

    bool operator()()
    {
        if (!said && asked && asked())
            said = true;
        return said;
    }
    bool wasSaid() const { return said; }

private:
    const DecodeCancelled& asked;
    bool said = false;
};

// A photo's bytes as the device its image reader decodes from. The plug-ins
// that still decode (BMP, icons, PPM, XPM, animated WebP) read their data as
// they decode, and the GIF plug-in walks every frame of the file for its
// size; each gives up at the first read that fails: each read asks first
// whether the read is to end, so that a Stop or a quit ends them too, not
// only the decoders here, which ask themselves.
class CancellableBytes : public QIODevice {
public:
    CancellableBytes(const QByteArray& bytes, Cancellation& cancelled)
        : bytes(bytes)
        , cancelled(cancelled)
    {
        // Unbuffered, as a QBuffer is: every read the decoder makes is one
        // that asks.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Reads give `newStart` in place of the first `replaced` bytes: a
    // header the image plug-in reads in place of one it refuses, without a
    // copy of the rest.
    void replaceStart(const QByteArray& newStart, qint64 replaced)
    {
        start = newStart;
        startReplaces = replaced;
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return start.size() + bytes.size() - startReplaces; }
    bool seek(qint64 position) override
    {
        if (position < 0 || position > size() || !QIODevice::seek(position))
            return false;
        at = position;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 length) override
    {
        if (cancelled())
            return -1;
        qint64 count = 0;
        if (at < start.size()) {
            count = qMin(length, start.size() - at);
            std::memcpy(data, start.constData() + at, size_t(count));
            at += count;
        }
        const qint64 from = at - start.size() + startReplaces;
        const qint64 rest = qMin(length - count, bytes.size() - from);
        if (rest > 0) {
            std::memcpy(data + count, bytes.constData() + from, size_t(rest));
            at += rest;
            count += rest;
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& bytes;
    Cancellation& cancelled;
    QByteArray start;
    qint64 startReplaces = 0;
    qint64 at = 0;
};
