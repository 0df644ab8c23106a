#pragma once

#include <QtGlobal>

namespace MGraphX {

// Base of the planar image buffers: a pixel interface and raster drawing
// primitives built on nothing but that interface. Pixels outside the buffer
// are ignored by setPixel and read as 0, so shapes may extend past the edges.
//
// Spans exclude their end: drawHLine(a, b, y, c) sets a <= x < b.
class GraphX {
public:
    GraphX() = default;
    GraphX(const GraphX&) = default;
    GraphX& operator=(const GraphX&) = delete;
    virtual ~GraphX();

    virtual void setPixel(int x, int y, unsigned colour) = 0;
    virtual int pixel(int x, int y) const = 0;

    // Class-wide values, 0 for every buffer.
    virtual int classValue() const;
    virtual int classValue2() const;
    virtual quint8 classByte() const;

    // Extension points for subclasses; the buffers of this library leave the
    // hooks empty, and notify() hands its two values to notificationHook().
    virtual void notify();
    virtual void notificationHook(int first, int second);
    virtual void hook4(int a, int b, int c, int d);
    virtual void hook1(int a);
    virtual void hook1Second(int a);
    virtual void hook6(int a, int b, int c, int d, int e, int f);

    void drawLine(int x1, int y1, int x2, int y2, unsigned colour);
    void drawHLine(int x1, int x2, int y, unsigned colour);
    void drawVLine(int y1, int y2, int x, unsigned colour);
    void drawRect(int x, int y, int w, int h, unsigned colour);
    void fillRect(int x, int y, int w, int h, unsigned colour);
    void drawCircle(int cx, int cy, int r, unsigned colour);
    void fillCircle(int cx, int cy, int r, unsigned colour);
    void drawEllipse(int cx, int cy, int rx, int ry, unsigned colour);
    void fillEllipse(int cx, int cy, int rx, int ry, unsigned colour);
    // Fills the 4-connected area of pixels that read like the seed pixel.
    void floodFill(int x, int y, unsigned colour);

    // Size of the drawing area; the primitives skip work that would only
    // land outside it.
    virtual int width() const = 0;
    virtual int height() const = 0;

protected:
    // The value pixel(x, y) reads after setPixel(x, y, colour).
    virtual int pixelAfterSet(int x, int y, unsigned colour) const = 0;
};

} // namespace MGraphX
