// Drawing helpers of the demo's picture generator: palettes built from ramps, 8-bit canvases,
// deterministic noise. Everything is integer- or double-based and seeded, so the same build
// always paints the same bytes.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct RGB {
    int r, g, b;
};

RGB Mix(RGB a, RGB b, double t);

// A run of palette entries blending evenly from one colour to another.
struct RAMP {
    int nFirst = 0;
    int nCount = 1;
    // Entry for t in 0..1 (clamped).
    BYTE At(double t) const;
    // The same, ordered-dithered by the pixel position, so gradients show no bands.
    BYTE Dither(double t, int x, int y) const;
};

class PALETTE {
  public:
    PALETTE(); // entry 0 is black and stays the sprites' see-through index
    int Add(RGB c);
    void Set(int i, RGB c); // a fixed entry outside the running allocation
    RAMP Ramp(RGB from, RGB to, int nCount);
    // Ramp through several colours, evenly spaced.
    RAMP Ramp(const std::vector<RGB>& stops, int nCount);
    int Used() const { return nNext; }
    const PALENTRY* Entries() const { return a; }
    RGB Colour(int i) const { return {a[i].peRed, a[i].peGreen, a[i].peBlue}; }
    // Index of the nearest colour among the entries used (entry 0 excluded).
    BYTE Nearest(RGB c) const;

  private:
    PALENTRY a[256];
    int nNext = 1;
};

// 4x4 ordered-dither threshold in 0..1.
double Bayer(int x, int y);

class CANVAS {
  public:
    CANVAS(int nW, int nH, BYTE bFill = 0);
    int W() const { return nW; }
    int H() const { return nH; }
    BYTE Get(int x, int y) const;
    void Set(int x, int y, BYTE c); // clipped
    // Horizontal coordinates wrap around the width (for pictures that repeat endlessly).
    void SetWrap(int x, int y, BYTE c);
    void Fill(BYTE c);
    void Rect(int x, int y, int w, int h, BYTE c);
    void Frame(int x, int y, int w, int h, BYTE c);
    void Disc(double cx, double cy, double r, BYTE c, bool bWrap = false);
    void Line(int x0, int y0, int x1, int y1, BYTE c);
    // Copies the non-zero pixels of another canvas.
    void Blit(const CANVAS& src, int x, int y, bool bWrap = false);
    // Draws a 1-pixel outline of colour c around every non-zero pixel (on zero pixels only).
    void Outline(BYTE c);
    const std::vector<BYTE>& Pixels() const { return aPixels; }
    std::vector<BYTE>& Pixels() { return aPixels; }

  private:
    int nW, nH;
    std::vector<BYTE> aPixels;
};

// A canvas of one bit a pixel (a mask), for letters and silhouettes.
struct MASK {
    int nW = 0, nH = 0;
    std::vector<BYTE> a; // 0 or 1
    MASK() = default;
    MASK(int w, int h) : nW(w), nH(h), a(static_cast<size_t>(w) * h, 0) {}
    bool Get(int x, int y) const {
        return x >= 0 && y >= 0 && x < nW && y < nH && a[static_cast<size_t>(y) * nW + x];
    }
    void Set(int x, int y, bool b = true) {
        if (x >= 0 && y >= 0 && x < nW && y < nH)
            a[static_cast<size_t>(y) * nW + x] = b;
    }
};
// Doubles a mask with the EPX rule, which rounds off staircase edges.
MASK Epx(const MASK& m);
// Grows a mask by one pixel in the four directions.
MASK Grow(const MASK& m);

// Deterministic hashing and noise.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t nSeed);
double Hash01(uint32_t x, uint32_t y, uint32_t nSeed); // 0..1
// Smooth 1-D value noise in 0..1; repeats every nPeriod units when nPeriod > 0.
double Noise1(double x, double nCell, int nPeriod, uint32_t nSeed);
// Fractal sum of octaves of Noise1, in 0..1.
double Fractal1(double x, double nCell, int nOctaves, int nPeriod, uint32_t nSeed);
// Smooth 2-D value noise in 0..1, repeating every nPeriod units horizontally when nPeriod > 0.
double Noise2(double x, double y, double nCell, int nPeriod, uint32_t nSeed);
double Fractal2(double x, double y, double nCell, int nOctaves, int nPeriod, uint32_t nSeed);

// A small seeded generator (the same numbers on every machine).
class RANDOM {
  public:
    explicit RANDOM(uint32_t nSeed) : s(nSeed ? nSeed : 1) {}
    uint32_t Next();
    int Int(int nLo, int nHi); // nLo..nHi inclusive
    double Real();             // 0..1
  private:
    uint32_t s;
};

// Writes an indexed PNG with the palette; throws std::runtime_error on failure.
void SavePng(const std::string& sPath, const CANVAS& c, const PALETTE& pal);

} // namespace demo
