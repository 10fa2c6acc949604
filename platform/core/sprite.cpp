// The sprite encoding: rows of opaque runs, so drawing touches only the pixels that show.
// Byte layout in docs/formats.md.
#include "sprite.h"
#include "spritecode.h"

#include <cstring>

namespace {

void PutU16(std::vector<BYTE>& out, size_t at, unsigned v) {
    out[at] = static_cast<BYTE>(v & 0xFF);
    out[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

void PutU32(std::vector<BYTE>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}

unsigned GetU16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

uint32_t GetU32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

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
        const size_t nCountAt = out.size();
        out.resize(out.size() + 2);
        unsigned nRuns = 0;
        int x = 0;
        int nEnd = 0; // end of the previous run
        while (x < nW) {
            while (x < nW && pRow[x] == nTransparent)
                ++x;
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
    if (!pData || n < kSpriteHeader || n > 0x7FFFFFFFu)
        return nullptr;
    const int nW = static_cast<int16_t>(GetU16(pData));
    const int nH = static_cast<int16_t>(GetU16(pData + 2));
    if (nW < 0 || nH < 0 || GetU32(pData + 4) != n)
        return nullptr;
    size_t at = kSpriteHeader + 4u * nH;
    if (at > n)
        return nullptr;
    for (int y = 0; y < nH; ++y) {
        if (GetU32(pData + kSpriteHeader + 4u * y) != at || at + 2 > n)
            return nullptr;
        unsigned nRuns = GetU16(pData + at);
        at += 2;
        long x = 0;
        for (unsigned r = 0; r < nRuns; ++r) {
            if (at + 4 > n)
                return nullptr;
            const unsigned nSkip = GetU16(pData + at);
            const unsigned nLen = GetU16(pData + at + 2);
            at += 4;
            x += nSkip;
            if (nLen == 0 || x + nLen > nW || at + nLen > n)
                return nullptr;
            x += nLen;
            at += nLen;
        }
    }
    if (at != n)
        return nullptr;
    BYTE* p = new BYTE[n];
    memcpy(p, pData, n);
    return reinterpret_cast<tagSSPR*>(p);
}

void ReleaseSpr(tagSSPR* pSpr) {
    delete[] reinterpret_cast<BYTE*>(pSpr);
}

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
