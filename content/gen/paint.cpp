/*
 * Builds indexed-colour pictures in memory and writes them out as PNG. Add and Ramp append colours
 * to a palette; At, Dither and Nearest turn a position along a ramp or a wanted colour into an
 * entry number, which the canvas methods then store per pixel. SavePng finally joins pixels and
 * palette. Index 0 doubles as "empty": reads outside a canvas return it, Blit skips it and Outline
 * fills it. The noise functions rest on Hash, which depends only on its arguments, so they give
 * the same values in whatever order they are called.
 */
#include "paint.h"

#include "tools/png.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace demo {

namespace {

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

} // namespace

RGB Mix(RGB a, RGB b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Rounds to the nearest entry: with 5 entries, t = 0.3 gives 1.2 + 0.5, cut to 1, so nFirst + 1.
BYTE RAMP::At(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<BYTE>(nFirst +
                             Clamp(static_cast<int>(t * (nCount - 1) + 0.5), 0, nCount - 1));
}

// Adds a threshold between 0 and 1 in place of At's fixed 0.5, so the fraction decides how many
// pixels move up. With 5 entries and t = 0.3 the value is 1.2, and 3 of the 16 thresholds lift it
// to entry 2.
BYTE RAMP::Dither(double t, int x, int y) const {
    t = std::clamp(t, 0.0, 1.0);
    double v = t * (nCount - 1) + Bayer(x, y);
    return static_cast<BYTE>(nFirst + Clamp(static_cast<int>(v), 0, nCount - 1));
}

PALETTE::PALETTE() {
    for (auto& e : a)
        e = {0, 0, 0, 0};
}

// Returns the index of the new entry. Components are clamped first, since a plain cast to BYTE
// would wrap 256 to 0.
int PALETTE::Add(RGB c) {
    if (nNext >= 256)
        throw std::runtime_error("palette full");
    a[nNext] = {static_cast<BYTE>(Clamp(c.r, 0, 255)), static_cast<BYTE>(Clamp(c.g, 0, 255)),
                static_cast<BYTE>(Clamp(c.b, 0, 255)), 0};
    return nNext++;
}

// Leaves nNext alone, so Nearest does not see an entry set at or past it, and a later Add can
// overwrite it. i must be in 0..255.
void PALETTE::Set(int i, RGB c) {
    a[i] = {static_cast<BYTE>(Clamp(c.r, 0, 255)), static_cast<BYTE>(Clamp(c.g, 0, 255)),
            static_cast<BYTE>(Clamp(c.b, 0, 255)), 0};
}

RAMP PALETTE::Ramp(RGB from, RGB to, int nCount) {
    return Ramp(std::vector<RGB>{from, to}, nCount);
}

// Needs at least two stops. The entries are consecutive because Add hands out indices in order.
// With 3 stops and 5 entries, i = 3 gives t = 0.75 and p = 1.5, halfway between stops 1 and 2.
RAMP PALETTE::Ramp(const std::vector<RGB>& stops, int nCount) {
    RAMP r;
    r.nFirst = nNext;
    r.nCount = nCount;
    for (int i = 0; i < nCount; ++i) {
        // A single entry takes the first stop; the division would be 0 / 0.
        double t = nCount > 1 ? static_cast<double>(i) / (nCount - 1) : 0.0;
        double p = t * (stops.size() - 1);
        // At t = 1, p lands on the last stop, which has no successor; the limit keeps the last
        // pair and mixes it at 1.
        size_t k = std::min(static_cast<size_t>(p), stops.size() - 2);
        Add(Mix(stops[k], stops[k + 1], p - k));
    }
    return r;
}

// Compares weighted squared distances, green counting most and blue least. On a tie the lower
// index wins, and with no entry added yet the result is 1.
BYTE PALETTE::Nearest(RGB c) const {
    int nBest = 1;
    long nBestD = -1;
    for (int i = 1; i < nNext; ++i) {
        long dr = a[i].peRed - c.r, dg = a[i].peGreen - c.g, db = a[i].peBlue - c.b;
        long d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (nBestD < 0 || d < nBestD) {
            nBestD = d;
            nBest = i;
        }
    }
    return static_cast<BYTE>(nBest);
}

double Bayer(int x, int y) {
    static const int k[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The half step centres the thresholds, so they run from 1/32 to 31/32 and reach neither 0 nor
    // 1.
    return (k[y & 3][x & 3] + 0.5) / 16.0;
}

CANVAS::CANVAS(int w, int h, BYTE bFill)
    : nW(w), nH(h), aPixels(static_cast<size_t>(w) * h, bFill) {}

BYTE CANVAS::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= nW || y >= nH)
        return 0;
    return aPixels[static_cast<size_t>(y) * nW + x];
}

void CANVAS::Set(int x, int y, BYTE c) {
    if (x >= 0 && y >= 0 && x < nW && y < nH)
        aPixels[static_cast<size_t>(y) * nW + x] = c;
}

void CANVAS::SetWrap(int x, int y, BYTE c) {
    // The remainder of a negative x is negative, so the width is added before a second remainder:
    // at width 320, x = -1 becomes 319. Rows are still clipped by Set.
    Set(((x % nW) + nW) % nW, y, c);
}

void CANVAS::Fill(BYTE c) {
    std::fill(aPixels.begin(), aPixels.end(), c);
}

void CANVAS::Rect(int x, int y, int w, int h, BYTE c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Set(i, j, c);
}

void CANVAS::Frame(int x, int y, int w, int h, BYTE c) {
    Rect(x, y, w, 1, c);
    Rect(x, y + h - 1, w, 1, c);
    Rect(x, y, 1, h, c);
    Rect(x + w - 1, y, 1, h, c);
}

// Tests pixel centres, hence the 0.5: radius 1 around (8, 8) fills the 2 by 2 block from (7, 7) to
// (8, 8).
void CANVAS::Disc(double cx, double cy, double r, BYTE c, bool bWrap) {
    int y0 = static_cast<int>(std::floor(cy - r)), y1 = static_cast<int>(std::ceil(cy + r));
    int x0 = static_cast<int>(std::floor(cx - r)), x1 = static_cast<int>(std::ceil(cx + r));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) {
                if (bWrap)
                    SetWrap(x, y, c);
                else
                    Set(x, y, c);
            }
        }
}

// Bresenham's algorithm for all directions, both end points included. dy is kept negative so that
// one error term serves both axes.
void CANVAS::Line(int x0, int y0, int x1, int y1, BYTE c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (true) {
        Set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests must use the error from before this step; when both pass, the move is
        // diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void CANVAS::Blit(const CANVAS& src, int x, int y, bool bWrap) {
    for (int j = 0; j < src.H(); ++j)
        for (int i = 0; i < src.W(); ++i) {
            BYTE c = src.Get(i, j);
            if (!c)
                continue;
            if (bWrap)
                SetWrap(x + i, y + j, c);
            else
                Set(x + i, y + j, c);
        }
}

void CANVAS::Outline(BYTE c) {
    // Results go into a copy while Get still reads the old pixels; otherwise a fresh outline pixel
    // would count as a neighbour and the outline would spread across the canvas.
    std::vector<BYTE> a = aPixels;
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x) {
            if (Get(x, y))
                continue;
            if (Get(x - 1, y) || Get(x + 1, y) || Get(x, y - 1) || Get(x, y + 1))
                a[static_cast<size_t>(y) * nW + x] = c;
        }
    aPixels = a;
}

// Each pixel becomes four, and a corner takes the value of its two adjoining neighbours when they
// agree and the other neighbours differ as tested. An empty pixel with only the upper (a) and left
// (c) neighbours set gets just its upper left quarter filled.
MASK Epx(const MASK& m) {
    MASK r(m.nW * 2, m.nH * 2);
    for (int y = 0; y < m.nH; ++y)
        for (int x = 0; x < m.nW; ++x) {
            bool p = m.Get(x, y);
            bool a = m.Get(x, y - 1), b = m.Get(x + 1, y), c = m.Get(x - 1, y), d = m.Get(x, y + 1);
            bool p1 = p, p2 = p, p3 = p, p4 = p;
            if (c == a && c != d && a != b)
                p1 = a;
            if (a == b && a != c && b != d)
                p2 = b;
            if (d == c && d != b && c != a)
                p3 = c;
            if (b == d && b != a && d != c)
                p4 = d;
            r.Set(2 * x, 2 * y, p1);
            r.Set(2 * x + 1, 2 * y, p2);
            r.Set(2 * x, 2 * y + 1, p3);
            r.Set(2 * x + 1, 2 * y + 1, p4);
        }
    return r;
}

MASK Grow(const MASK& m) {
    // Neighbours are read from m, not from r, so growth stops after one pixel. The size stays the
    // same, so growth beyond the edge is lost.
    MASK r = m;
    for (int y = 0; y < m.nH; ++y)
        for (int x = 0; x < m.nW; ++x)
            if (m.Get(x - 1, y) || m.Get(x + 1, y) || m.Get(x, y - 1) || m.Get(x, y + 1))
                r.Set(x, y);
    return r;
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t nSeed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ nSeed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double Hash01(uint32_t x, uint32_t y, uint32_t nSeed) {
    // The upper 24 bits over 2^24 give 0 up to just below 1.
    return (Hash(x, y, nSeed) >> 8) / static_cast<double>(1u << 24);
}

namespace {

// Wraps a grid index into 0..nPeriod-1, also for negative ones: -1 with period 8 gives 7. A period
// of 0 means no wrapping.
uint32_t Cell(long i, int nPeriod) {
    if (nPeriod > 0)
        i = ((i % nPeriod) + nPeriod) % nPeriod;
    return static_cast<uint32_t>(i);
}

} // namespace

double Noise1(double x, double nCell, int nPeriod, uint32_t nSeed) {
    double u = x / nCell;
    long i = static_cast<long>(std::floor(u));
    double f = Smooth(u - i);
    // The repeat is a whole number of cells, so nCell should divide nPeriod: 320 over 40 gives 8
    // cells, but 320 over 48 rounds to 7, which repeats after 336.
    int nCells = nPeriod > 0 ? std::max(1, static_cast<int>(std::lround(nPeriod / nCell))) : 0;
    double a = Hash01(Cell(i, nCells), 0, nSeed), b = Hash01(Cell(i + 1, nCells), 0, nSeed);
    return a + (b - a) * f;
}

// Each octave halves cell size and weight and shifts the seed, so the layers do not copy one
// another. Dividing by the summed weights keeps the result in range; nOctaves must be at least 1.
double Fractal1(double x, double nCell, int nOctaves, int nPeriod, uint32_t nSeed) {
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < nOctaves; ++o) {
        sum += amp * Noise1(x, nCell, nPeriod, nSeed + 101u * o);
        total += amp;
        amp *= 0.5;
        nCell /= 2;
        // Stops before cells become smaller than one unit: starting at 4, the cells 4, 2 and 1 are
        // used, however many octaves are asked for.
        if (nCell < 1)
            break;
    }
    return sum / total;
}

double Noise2(double x, double y, double nCell, int nPeriod, uint32_t nSeed) {
    double u = x / nCell, v = y / nCell;
    long i = static_cast<long>(std::floor(u)), j = static_cast<long>(std::floor(v));
    double fu = Smooth(u - i), fv = Smooth(v - j);
    int nCells = nPeriod > 0 ? std::max(1, static_cast<int>(std::lround(nPeriod / nCell))) : 0;
    uint32_t i0 = Cell(i, nCells), i1 = Cell(i + 1, nCells);
    // Rows are not wrapped, so the pattern repeats sideways only.
    uint32_t j0 = static_cast<uint32_t>(j), j1 = static_cast<uint32_t>(j + 1);
    double a = Hash01(i0, j0, nSeed), b = Hash01(i1, j0, nSeed);
    double c = Hash01(i0, j1, nSeed), d = Hash01(i1, j1, nSeed);
    double top = a + (b - a) * fu, bottom = c + (d - c) * fu;
    return top + (bottom - top) * fv;
}

double Fractal2(double x, double y, double nCell, int nOctaves, int nPeriod, uint32_t nSeed) {
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < nOctaves; ++o) {
        sum += amp * Noise2(x, y, nCell, nPeriod, nSeed + 131u * o);
        total += amp;
        amp *= 0.5;
        nCell /= 2;
        if (nCell < 1)
            break;
    }
    return sum / total;
}

// A state of 0 would stay 0 for good, which is why the constructor turns seed 0 into 1.
uint32_t RANDOM::Next() {
    // xorshift32
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Needs nLo <= nHi. Int(3, 7) takes the remainder by 5 and adds 3.
int RANDOM::Int(int nLo, int nHi) {
    return nLo + static_cast<int>(Next() % static_cast<uint32_t>(nHi - nLo + 1));
}

double RANDOM::Real() {
    return (Next() >> 8) / static_cast<double>(1u << 24);
}

void SavePng(const std::string& sPath, const CANVAS& c, const PALETTE& pal) {
    std::string sError;
    if (!WritePngIndexed(sPath, c.W(), c.H(), c.Pixels().data(), pal.Entries(), sError))
        throw std::runtime_error(sError);
}

} // namespace demo
