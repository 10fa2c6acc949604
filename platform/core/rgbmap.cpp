// The colour map: 256 colours, their display palette, and the nearest-colour look-up.
#include "../bitmap.h"
#include "../display.h"
#include "libfile.h"
#include "rgbfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

static_assert(offsetof(CRGBMAP, aPal) == 0, "the game reads the colours at the map's start");

namespace {

constexpr BYTE kabMagic[4] = {'Q', 'R', 'G', 'B'};
constexpr unsigned kVersion = 1;
constexpr size_t kColorsAt = 8;
constexpr size_t kCrcAt = kColorsAt + 1024;

uint32_t Crc32(const BYTE* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

uint32_t GetU32(const BYTE* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

DWORD NextSerial() {
    static DWORD n = 0;
    return ++n;
}

int Clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

std::vector<BYTE> EncodeRgbMap(const PALENTRY* pPal) {
    std::vector<BYTE> out(kRgbFileSize, 0);
    memcpy(out.data(), kabMagic, 4);
    out[4] = kVersion & 0xFF;
    out[5] = kVersion >> 8;
    out[6] = 0x00; // 256 colours
    out[7] = 0x01;
    for (int i = 0; i < 256; ++i) {
        BYTE* p = out.data() + kColorsAt + 4 * i;
        p[0] = pPal[i].peRed;
        p[1] = pPal[i].peGreen;
        p[2] = pPal[i].peBlue;
        p[3] = pPal[i].peFlags;
    }
    uint32_t crc = Crc32(out.data(), kCrcAt);
    for (int i = 0; i < 4; ++i)
        out[kCrcAt + i] = static_cast<BYTE>(crc >> (8 * i));
    return out;
}

bool DecodeRgbMap(const std::vector<BYTE>& file, PALENTRY* pPal, std::string& sError) {
    if (file.size() < 8 || memcmp(file.data(), kabMagic, 4) != 0) {
        sError = "not a colour map";
        return false;
    }
    const unsigned nVersion = file[4] | (file[5] << 8);
    const unsigned nColors = file[6] | (file[7] << 8);
    if (nVersion != kVersion) {
        sError = "colour map version " + std::to_string(nVersion) + " is not known";
        return false;
    }
    if (nColors != 256) {
        sError = "colour map of " + std::to_string(nColors) + " colours, not 256";
        return false;
    }
    if (file.size() != kRgbFileSize) {
        sError = file.size() < kRgbFileSize ? "colour map cut short" : "colour map too long";
        return false;
    }
    if (GetU32(file.data() + kCrcAt) != Crc32(file.data(), kCrcAt)) {
        sError = "colour map damaged (checksum)";
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const BYTE* p = file.data() + kColorsAt + 4 * i;
        pPal[i] = PALENTRY{p[0], p[1], p[2], p[3]};
    }
    return true;
}

CRGBMAP::CRGBMAP() {
    for (auto& e : aPal)
        e = PALENTRY{0, 0, 0, 0};
    BuildLookup();
}

CRGBMAP::~CRGBMAP() {
    if (pDDPal)
        pDDPal->Release();
    pDDPal = nullptr;
    delete[] pCellStart;
    pCellStart = nullptr;
    free(pCandidates);
    pCandidates = nullptr;
}

int CRGBMAP::Load(const char* pszName) {
    std::vector<BYTE> file;
    PALENTRY aNew[256];
    std::string sError;
    if (!ReadDataFile(pszName, file, kRgbFileSize + 1) || !DecodeRgbMap(file, aNew, sError))
        return 0;
    memcpy(aPal, aNew, sizeof(aPal));
    BuildLookup();
    if (pDDPal)
        pDDPal->SetEntries(0, 0, 256, aPal);
    return 1;
}

CDDPALETTE* CRGBMAP::GetDDPal() {
    if (!pDDPal) {
        if (!lpDD ||
            lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, aPal, &pDDPal, nullptr) != DD_OK ||
            !pDDPal) {
            pDDPal = new CDDPALETTE;
            memcpy(pDDPal->aEntry, aPal, sizeof(pDDPal->aEntry));
        }
    }
    return pDDPal;
}

int CRGBMAP::Color(int r, int g, int b) const {
    r = Clamp255(r);
    g = Clamp255(g);
    b = Clamp255(b);
    constexpr int kShift = 8 - kGridBits;
    const int nCell = ((r >> kShift) * kGrid + (g >> kShift)) * kGrid + (b >> kShift);
    const BYTE* p = pCandidates + pCellStart[nCell];
    const BYTE* pEnd = pCandidates + pCellStart[nCell + 1];
    int nBest = *p;
    int nBestD = 1 << 30;
    for (; p < pEnd; ++p) {
        const PALENTRY& e = aPal[*p];
        const int dr = e.peRed - r;
        const int dg = e.peGreen - g;
        const int db = e.peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < nBestD) {
            nBestD = d;
            nBest = *p;
        }
    }
    return nBest;
}

namespace {

struct BOX {
    int lo[3];
    int hi[3];
};

// The entries of pIn that can be nearest to some colour in the box: an entry whose least
// distance to the box exceeds the greatest distance of another can never win there. They are
// written to pOut (room for nIn) in their order; returns how many.
size_t Prune(const PALENTRY* pPal, const BYTE* pIn, size_t nIn, const BOX& box, BYTE* pOut) {
    int aV[3][256];
    for (size_t i = 0; i < nIn; ++i) {
        aV[0][i] = pPal[pIn[i]].peRed;
        aV[1][i] = pPal[pIn[i]].peGreen;
        aV[2][i] = pPal[pIn[i]].peBlue;
    }
    // Branch-free, so the compiler can run the loops on vectors.
    int aMin[256] = {};
    int aMax[256] = {};
    for (int c = 0; c < 3; ++c) {
        const int lo = box.lo[c], hi = box.hi[c];
        const int* pV = aV[c];
        for (size_t i = 0; i < nIn; ++i) {
            const int v = pV[i];
            const int n = std::max(lo - v, 0) + std::max(v - hi, 0);
            const int x = std::max(v - lo, hi - v);
            aMin[i] += n * n;
            aMax[i] += x * x;
        }
    }
    int nWorst = 1 << 30;
    for (size_t i = 0; i < nIn; ++i)
        nWorst = std::min(nWorst, aMax[i]);
    size_t nOut = 0;
    for (size_t i = 0; i < nIn; ++i)
        if (aMin[i] <= nWorst)
            pOut[nOut++] = pIn[i];
    return nOut;
}

} // namespace

// Candidate lists are refined from coarse cells to fine ones, each cell starting from its
// parent's list; they keep palette order, so ties go to the lowest index, and a repeated colour
// is listed only at its first index. The old look-up goes first, and the finest level, the
// largest by far, is written where it stays, so that a load between stages costs little more
// memory than the look-up it leaves.
void CRGBMAP::BuildLookup() {
    delete[] pCellStart;
    pCellStart = nullptr;
    free(pCandidates);
    pCandidates = nullptr;
    std::vector<BYTE> aLevel; // candidates of the current level, cell after cell
    std::vector<DWORD> aStart;
    for (int i = 0; i < 256; ++i) {
        bool bDup = false;
        for (int j = 0; j < i && !bDup; ++j)
            bDup = aPal[j].peRed == aPal[i].peRed && aPal[j].peGreen == aPal[i].peGreen &&
                   aPal[j].peBlue == aPal[i].peBlue;
        if (!bDup)
            aLevel.push_back(static_cast<BYTE>(i));
    }
    aStart = {0, static_cast<DWORD>(aLevel.size())};
    BYTE aCell[256];
    // Runs f(nCell, box, parent's list, its length) over the cells of the level with nBits a side.
    auto forCells = [&](int nBits, auto f) {
        const int nGrid = 1 << nBits;
        const int nSide = 256 >> nBits;
        const int nHalf = nGrid / 2;
        int nCell = 0;
        for (int ri = 0; ri < nGrid; ++ri)
            for (int gi = 0; gi < nGrid; ++gi)
                for (int bi = 0; bi < nGrid; ++bi, ++nCell) {
                    const size_t nParent =
                        (static_cast<size_t>(ri / 2) * nHalf + gi / 2) * nHalf + bi / 2;
                    BOX box = {
                        {ri * nSide, gi * nSide, bi * nSide},
                        {ri * nSide + nSide - 1, gi * nSide + nSide - 1, bi * nSide + nSide - 1}};
                    f(nCell, box, aLevel.data() + aStart[nParent],
                      static_cast<size_t>(aStart[nParent + 1] - aStart[nParent]));
                }
    };
    for (int nBits = 1; nBits < kGridBits; ++nBits) {
        std::vector<BYTE> aNext;
        std::vector<DWORD> aNextStart;
        aNextStart.reserve((size_t{1} << (3 * nBits)) + 1);
        forCells(nBits, [&](int, const BOX& box, const BYTE* pIn, size_t nIn) {
            aNextStart.push_back(static_cast<DWORD>(aNext.size()));
            size_t n = Prune(aPal, pIn, nIn, box, aCell);
            aNext.insert(aNext.end(), aCell, aCell + n);
        });
        aNextStart.push_back(static_cast<DWORD>(aNext.size()));
        aLevel.swap(aNext);
        aStart.swap(aNextStart);
    }
    // The finest level is written into memory grown in place (realloc moves no pages of a large
    // block), and cut to its length at the end.
    constexpr size_t kCells = size_t{1} << (3 * kGridBits);
    pCellStart = new DWORD[kCells + 1];
    size_t nAll = 0, nRoom = 0;
    BYTE* pList = nullptr;
    forCells(kGridBits, [&](int nCell, const BOX& box, const BYTE* pIn, size_t nIn) {
        pCellStart[nCell] = static_cast<DWORD>(nAll);
        if (nAll + nIn > nRoom) {
            nRoom = std::max(nAll + 256, nRoom * 2);
            BYTE* pMore = static_cast<BYTE*>(realloc(pList, nRoom));
            if (!pMore)
                throw std::bad_alloc();
            pList = pMore;
        }
        nAll += Prune(aPal, pIn, nIn, box, pList + nAll);
    });
    pCellStart[kCells] = static_cast<DWORD>(nAll);
    BYTE* pCut = static_cast<BYTE*>(realloc(pList, std::max<size_t>(nAll, 1)));
    pCandidates = pCut ? pCut : pList;
    nSerial = NextSerial();
}
