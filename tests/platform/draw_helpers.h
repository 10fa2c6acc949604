// Helpers for the drawing tests: sprites from pixel lists, and a plain per-pixel oracle.
#pragma once

#include "platform/bitmap.h"
#include "platform/core/sprite.h"

#include <algorithm>
#include <memory>
#include <vector>

struct SprDeleter {
    void operator()(tagSSPR* p) const { ReleaseSpr(p); }
};
using SprPtr = std::unique_ptr<tagSSPR, SprDeleter>;

inline SprPtr SpriteOf(int w, int h, const std::vector<BYTE>& px, int nTransparent = 0) {
    auto bytes = EncodeSprite(w, h, px.data(), nTransparent);
    return SprPtr(MakeSprite(bytes.data(), bytes.size()));
}

inline std::vector<BYTE> Pixels(const CBMP& bmp) {
    std::vector<BYTE> out;
    for (int y = 0; y < bmp.nH; ++y)
        out.insert(out.end(), bmp.ppLine[y], bmp.ppLine[y] + bmp.nW);
    return out;
}

// What drawing a w x h picture at (x, y) onto a bw-wide picture must give: fn(old, src) for
// every opaque pixel inside, the old pixel everywhere else.
template <class FN>
std::vector<BYTE> Expected(std::vector<BYTE> dst, int bw, int bh, int x, int y, int w, int h,
                           const std::vector<BYTE>& src, int nTransparent, FN fn) {
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            int dx = x + sx, dy = y + sy;
            BYTE s = src[sy * w + sx];
            if (dx < 0 || dy < 0 || dx >= bw || dy >= bh || s == nTransparent)
                continue;
            dst[dy * bw + dx] = fn(dst[dy * bw + dx], s);
        }
    return dst;
}

inline constexpr BYTE kGuard = 0xA5;
inline constexpr BYTE kGround = 0x11;

// A bitmap whose rows lie inside a larger buffer with guard bytes on all four sides, so any
// write outside the picture shows.
class GuardedBitmap {
  public:
    GuardedBitmap(int w, int h) : nW(w), nH(h), buf((w + 2 * kPad) * (h + 2 * kPad), kGuard) {
        for (int y = 0; y < h; ++y) {
            rows.push_back(&buf[(y + kPad) * Stride() + kPad]);
            std::fill(rows.back(), rows.back() + w, kGround);
        }
        bmp.ppLine = rows.data();
        bmp.nW = w;
        bmp.nH = h;
        bmp.nPitch = Stride();
    }
    ~GuardedBitmap() { bmp.ppLine = nullptr; }
    int Stride() const { return nW + 2 * kPad; }
    bool GuardsIntact() const {
        for (int y = 0; y < nH + 2 * kPad; ++y)
            for (int x = 0; x < Stride(); ++x) {
                bool bInside = x >= kPad && x < kPad + nW && y >= kPad && y < kPad + nH;
                if (!bInside && buf[y * Stride() + x] != kGuard)
                    return false;
            }
        return true;
    }
    static constexpr int kPad = 40;
    int nW, nH;
    std::vector<BYTE> buf;
    std::vector<BYTE*> rows;
    CBMP bmp;
};
