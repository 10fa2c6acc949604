// The sprite encoding: rows of opaque runs, so drawing touches only the pixels that show.
// Byte layout in docs/formats.md.
#include "sprite.h"
#include "spritecode.h"

#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILL_DENSE32 1
#endif

namespace {

// MakeSprite reads this when it lays out a sprite and PutDense reads it on each draw, so a change
// alters how existing sprites are drawn but not whether they hold a dense copy.
SPRDRAW geDraw = SPRDRAW_AUTO;

// A dense copy pays when the sprite has at least one run for every kDenseArea pixels of its
// area: a run costs a few nanoseconds to walk, a 32-pixel merge about one.
constexpr size_t kDenseArea = 64;

// Where the dense copy's flag word lies: after the encoded bytes, aligned to 8.
size_t DenseAt(size_t nSize) {
    // Rounds up to a multiple of 8: 21 gives 24, and 24 stays 24. MakeSprite writes the flag here
    // and SpriteDense looks for it here, so both must go through this function.
    return (nSize + 7) & ~static_cast<size_t>(7);
}

void PutU16(std::vector<BYTE>& out, size_t at, unsigned v) {
    out[at] = static_cast<BYTE>(v & 0xFF);
    out[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

void PutU32Raw(BYTE* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}

// Takes a position rather than a pointer because the vector moves its bytes as it grows; the bytes
// at that position must already exist.
void PutU32(std::vector<BYTE>& out, size_t at, uint32_t v) {
    PutU32Raw(&out[at], v);
}

unsigned GetU16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

// The top byte is widened to unsigned before its shift, since a value of 128 or more shifted by 24
// would not fit an int.
uint32_t GetU32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

// Each row becomes a run count, then for each run a skip from the previous run's end, a length and
// the pixels. With 0 transparent, the row 0 0 5 7 0 9 becomes: 2 runs; skip 2, length 2, 5 7; skip
// 1, length 1, 9. That is 13 bytes.
std::vector<BYTE> EncodeSprite(int nW, int nH, const BYTE* pPixels, int nTransparent) {
    if (nW < 0 || nH < 0 || nW > kSpriteMaxSide || nH > kSpriteMaxSide ||
        (!pPixels && nW > 0 && nH > 0))
        return {};
    const size_t nTable = kSpriteHeader + 4u * nH;
    std::vector<BYTE> out(nTable, 0);
    PutU16(out, 0, static_cast<unsigned>(nW));
    PutU16(out, 2, static_cast<unsigned>(nH));
    for (int y = 0; y < nH; ++y) {
        PutU32(out, kSpriteHeader + 4u * y, static_cast<uint32_t>(out.size()));
        const BYTE* pRow = pPixels + static_cast<size_t>(y) * nW;
        // The number of runs is known only after the row has been scanned, so two bytes are
        // reserved here and filled in below.
        const size_t nCountAt = out.size();
        out.resize(out.size() + 2);
        unsigned nRuns = 0;
        int x = 0;
        int nEnd = 0; // end of the previous run
        while (x < nW) {
            while (x < nW && pRow[x] == nTransparent)
                ++x;
            // Transparent pixels at the end of a row are not stored; an entirely transparent row
            // is just a run count of 0.
            if (x == nW)
                break;
            const int nStart = x;
            while (x < nW && pRow[x] != nTransparent)
                ++x;
            const size_t at = out.size();
            out.resize(at + 4);
            PutU16(out, at, static_cast<unsigned>(nStart - nEnd));
            PutU16(out, at + 2, static_cast<unsigned>(x - nStart));
            out.insert(out.end(), pRow + nStart, pRow + x);
            nEnd = x;
            ++nRuns;
        }
        PutU16(out, nCountAt, nRuns);
    }
    PutU32(out, 4, static_cast<uint32_t>(out.size()));
    return out;
}

// Every byte is accounted for: the header, the row table, and rows that follow one another
// exactly, each run inside the width. A sprite that passes can be drawn without further checks.
tagSSPR* MakeSprite(const BYTE* pData, size_t n) {
    // Works in two passes: the first walks the encoded bytes and checks them without allocating,
    // the second copies them and, if wanted, expands the runs into the dense copy. The result is
    // one block, owned by the caller.
    if (!pData || n < kSpriteHeader || n > 0x7FFFFFFFu)
        return nullptr;
    const int nW = static_cast<int16_t>(GetU16(pData));
    // Through int16_t a stored side above 32767 turns negative and is refused by the next test.
    const int nH = static_cast<int16_t>(GetU16(pData + 2));
    if (nW < 0 || nH < 0 || GetU32(pData + 4) != n)
        return nullptr;
    size_t at = kSpriteHeader + 4u * nH;
    if (at > n)
        return nullptr;
    size_t nAllRuns = 0;
    for (int y = 0; y < nH; ++y) {
        // The offset must be exactly where the previous row ended, which rules out gaps, overlaps
        // and pointers outside the data.
        if (GetU32(pData + kSpriteHeader + 4u * y) != at || at + 2 > n)
            return nullptr;
        unsigned nRuns = GetU16(pData + at);
        nAllRuns += nRuns;
        at += 2;
        long x = 0;
        for (unsigned r = 0; r < nRuns; ++r) {
            if (at + 4 > n)
                return nullptr;
            const unsigned nSkip = GetU16(pData + at);
            const unsigned nLen = GetU16(pData + at + 2);
            at += 4;
            x += nSkip;
            // An empty run is refused, so every run advances x by at least one pixel and a row
            // cannot hold more runs than it has pixels.
            if (nLen == 0 || x + nLen > nW || at + nLen > n)
                return nullptr;
            x += nLen;
            at += nLen;
        }
    }
    if (at != n)
        return nullptr;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const size_t nArea = static_cast<size_t>(nW) * nH;
    // A 64 x 64 sprite has 4096 pixels, so it gets a dense copy from 64 runs on, an average of one
    // a row.
    const bool bDense = geDraw == SPRDRAW_DENSE8 || geDraw == SPRDRAW_DENSE32 ||
                        (nArea > 0 && nAllRuns * kDenseArea >= nArea);
#else
    const bool bDense = false; // the masks are read as little-endian words
#endif
    const size_t nPitch = (static_cast<size_t>(nW) + 7) / 8;
    const size_t nFlag = DenseAt(n);
    // The 8 bytes for the flag are there even without a dense copy, because SpriteDense reads the
    // flag of any sprite. The last 8 bytes let MaskBits load a whole word from the end of the
    // mask.
    const size_t nTotal = nFlag + 8 + (bDense ? static_cast<size_t>(nW) * nH + nPitch * nH + 8 : 0);
    // The block starts zeroed, and the loops below rely on it: they set mask bits only for opaque
    // pixels and never clear any.
    BYTE* p = new BYTE[nTotal]();
    memcpy(p, pData, n);
    PutU32Raw(p + nFlag, bDense ? 1u : 0u);
    if (bDense) {
        BYTE* pPixels = p + nFlag + 8;
        BYTE* pMask = pPixels + static_cast<size_t>(nW) * nH;
        for (int y = 0; y < nH; ++y) {
            const BYTE* q = p + GetU32(p + kSpriteHeader + 4u * y);
            const unsigned nRuns = GetU16(q);
            q += 2;
            BYTE* pRow = pPixels + static_cast<size_t>(y) * nW;
            BYTE* pBits = pMask + nPitch * y;
            unsigned x = 0;
            for (unsigned r = 0; r < nRuns; ++r) {
                x += GetU16(q);
                const unsigned nLen = GetU16(q + 2);
                q += 4;
                memcpy(pRow + x, q, nLen);
                for (unsigned i = x; i < x + nLen; ++i)
                    pBits[i >> 3] |= static_cast<BYTE>(1u << (i & 7));
                x += nLen;
                q += nLen;
            }
        }
    }
    return reinterpret_cast<tagSSPR*>(p);
}

// Finds the dense copy from the size stored in the sprite's header, so the sprite must be a block
// made by MakeSprite; other encoded bytes have no flag after them.
tagSPRDENSE SpriteDense(const tagSSPR* pSpr) {
    tagSPRDENSE d;
    if (!pSpr)
        return d;
    const BYTE* pBase = reinterpret_cast<const BYTE*>(pSpr);
    const size_t nFlag = DenseAt(GetU32(pBase + 4));
    if (GetU32(pBase + nFlag) != 1)
        return d;
    d.pPixels = pBase + nFlag + 8;
    d.pMask = d.pPixels + static_cast<size_t>(pSpr->nW) * pSpr->nH;
    d.nMaskPitch = (pSpr->nW + 7) / 8;
    return d;
}

size_t SpriteDenseBytes(const tagSSPR* pSpr) {
    const tagSPRDENSE d = SpriteDense(pSpr);
    if (!d.pPixels)
        return 0;
    return static_cast<size_t>(pSpr->nW) * pSpr->nH + static_cast<size_t>(d.nMaskPitch) * pSpr->nH +
           8;
}

void SetSpriteDraw(SPRDRAW e) {
    geDraw = e;
}

bool HasDense32() {
#ifdef QUILL_DENSE32
    static const bool b = __builtin_cpu_supports("avx2");
    return b;
#else
    return false;
#endif
}

namespace {

// Bits sx and on of a row's mask, the lowest first; at least 57 of them are the row's.
inline uint64_t MaskBits(const BYTE* pMask, int sx) {
    uint64_t v;
    // For sx = 13 this loads from mask byte 1 and shifts by 5, leaving 59 bits. memcpy allows the
    // load to start at any address.
    memcpy(&v, pMask + (sx >> 3), 8);
    return v >> (sx & 7);
}

// 8 mask bits spread to 8 bytes: bit i to 0xFF in byte i (the low byte comes first in memory).
struct EXPAND {
    constexpr EXPAND() : a() {
        // Entry 5 (bits 0 and 2) is 0xFF00FF: bytes 0 and 2 are taken from the sprite, the others
        // kept.
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned i = 0; i < 8; ++i)
                if (b & (1u << i))
                    a[b] |= 0xFFull << (8 * i);
    }
    uint64_t a[256];
};
constexpr EXPAND kExpand;

// n pixels of a dense row from sprite column sx: 8-byte merges, then one pixel at a time.
void DenseRow8(BYTE* pDst, const BYTE* pSrc, const BYTE* pMask, int sx, int n) {
    // pSrc and pDst already point at the first pixel to draw, but pMask points at the start of the
    // row, because a column may begin in the middle of a mask byte; hence sx is added for the mask
    // alone.
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const unsigned b = static_cast<unsigned>(MaskBits(pMask, sx + i) & 0xFF);
        if (b == 0)
            continue;
        const uint64_t m = kExpand.a[b];
        uint64_t s, d;
        memcpy(&s, pSrc + i, 8);
        memcpy(&d, pDst + i, 8);
        d = (d & ~m) | (s & m);
        memcpy(pDst + i, &d, 8);
    }
    if (i == n)
        return;
    // Fewer than 8 pixels are left, so one load holds all their bits. They go one at a time
    // because an 8-byte store would reach past the clipped end of the row.
    uint64_t b = MaskBits(pMask, sx + i);
    for (; i < n; ++i, b >>= 1)
        if (b & 1)
            pDst[i] = pSrc[i];
}

#ifdef QUILL_DENSE32
// The same in 32-byte merges where the processor has AVX2; the rest as above.
__attribute__((target("avx2"))) void DenseRow32(BYTE* pDst, const BYTE* pSrc, const BYTE* pMask,
                                                int sx, int n) {
    // Byte j of the 32 takes mask byte j / 8 and keeps its bit j % 8.
    const __m256i shuffle = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    // Byte k of each 8 holds only bit k. Pixel 13 of the 32 thus gets mask byte 1 from the shuffle
    // and tests it with 0x20, bit 5.
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const uint32_t b = static_cast<uint32_t>(MaskBits(pMask, sx + i));
        if (b == 0)
            continue;
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pSrc + i));
        // When all 32 pixels are opaque the destination need not be read or blended.
        if (b != 0xFFFFFFFFu) {
            // The shuffle picks bytes only within each 128-bit half, so the four mask bytes are
            // first repeated across the register to put bytes 2 and 3 within reach of the upper
            // half.
            const __m256i spread =
                _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(b)), shuffle);
            const __m256i m = _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pDst + i));
            s = _mm256_blendv_epi8(d, s, m);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pDst + i), s);
    }
    DenseRow8(pDst + i, pSrc + i, pMask, sx + i, n - i);
}
#endif

} // namespace

bool PutDense(BYTE* const* ppLine, int w, int h, int x, int y, const tagSSPR* pSpr) {
    if (!pSpr || !ppLine || geDraw == SPRDRAW_RUNS)
        return false;
    const tagSPRDENSE d = SpriteDense(pSpr);
    if (!d.pPixels)
        return false;
    const int nW = pSpr->nW;
    const int nH = pSpr->nH;
    // A sprite wholly outside counts as drawn: true here means that nothing is left to do.
    if (x >= w || y >= h || x + nW <= 0 || y + nH <= 0)
        return true;
    // The visible part in sprite coordinates, ends excluded. A sprite 20 wide at x = -5 on a
    // bitmap 10 wide gives x0 = 5 and x1 = 15: ten columns, the first landing on bitmap column 0.
    const int y0 = y < 0 ? -y : 0;
    const int y1 = y + nH > h ? h - y : nH;
    const int x0 = x < 0 ? -x : 0;
    const int x1 = x + nW > w ? w - x : nW;
    void (*pfnRow)(BYTE*, const BYTE*, const BYTE*, int, int) = DenseRow8;
#ifdef QUILL_DENSE32
    // Without AVX2, a forced SPRDRAW_DENSE32 still draws, by the 8-byte way.
    if (geDraw != SPRDRAW_DENSE8 && HasDense32())
        pfnRow = DenseRow32;
#endif
    for (int sy = y0; sy < y1; ++sy)
        pfnRow(ppLine[y + sy] + x + x0, d.pPixels + static_cast<size_t>(sy) * nW + x0,
               d.pMask + static_cast<size_t>(sy) * d.nMaskPitch, x0, x1 - x0);
    return true;
}

// MakeSprite allocates the block as a BYTE array, so it has to be deleted as one; null is allowed.
void ReleaseSpr(tagSSPR* pSpr) {
    delete[] reinterpret_cast<BYTE*>(pSpr);
}

// Walks the encoded runs, not the dense copy, and does not check them again, so the sprite must
// come from MakeSprite. On false, pixels is left empty.
bool DecodeSprite(const tagSSPR* pSpr, int nTransparent, std::vector<BYTE>& pixels) {
    pixels.clear();
    if (!pSpr || pSpr->nW < 0 || pSpr->nH < 0)
        return false;
    const int nW = pSpr->nW;
    const int nH = pSpr->nH;
    pixels.assign(static_cast<size_t>(nW) * nH, static_cast<BYTE>(nTransparent & 0xFF));
    const BYTE* pBase = reinterpret_cast<const BYTE*>(pSpr);
    for (int y = 0; y < nH; ++y) {
        const BYTE* p = pBase + GetU32(pBase + kSpriteHeader + 4u * y);
        unsigned nRuns = GetU16(p);
        p += 2;
        BYTE* pOut = pixels.data() + static_cast<size_t>(y) * nW;
        int x = 0;
        for (unsigned r = 0; r < nRuns; ++r) {
            x += GetU16(p);
            const unsigned nLen = GetU16(p + 2);
            p += 4;
            memcpy(pOut + x, p, nLen);
            x += nLen;
            p += nLen;
        }
    }
    return true;
}
