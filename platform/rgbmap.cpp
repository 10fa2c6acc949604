// The colour map: 256 colours, their display palette, and the nearest-colour look-up.
#include "bitmap.h"
#include "display.h"
#include "libfile.h"
#include "rgbfile.h"

#include <cstddef>
#include <cstring>
#include <vector>

// Finds which of 256 palette colours is nearest to a given RGB value, and reads and writes the
// palette's file. Load decodes a file into aPal, then BuildLookup works out, for each cell of a
// grid over the colour cube, which entries can win there, so that Color has to search just one
// cell's list. Those lists fit only the colours they were built from, so a change to aPal must be
// followed by BuildLookup, and by SetEntries once GetDDPal has made the display palette.
static_assert(offsetof(CRGBMAP, aPal) == 0, "the game reads the colours at the map's start");

namespace {

constexpr BYTE kabMagic[4] = {'Q', 'R', 'G', 'B'};
constexpr unsigned kVersion = 1;
constexpr size_t kColorsAt = 8;
constexpr size_t kCrcAt = kColorsAt + 1024;

// The usual reflected CRC-32, one bit at a time. 0u - (c & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is mixed in without a branch.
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
    // The top byte is widened first, as shifting a byte of 0x80 or more by 24 would overflow a
    // signed int.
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
    // Taken last, as the checksum covers the header as well as the colours.
    uint32_t crc = Crc32(out.data(), kCrcAt);
    for (int i = 0; i < 4; ++i)
        out[kCrcAt + i] = static_cast<BYTE>(crc >> (8 * i));
    return out;
}

// pPal must have room for 256 entries and is written only after every check has passed; sError is
// set only on failure.
bool DecodeRgbMap(const std::vector<BYTE>& file, PALENTRY* pPal, std::string& sError) {
    if (file.size() < 8 || memcmp(file.data(), kabMagic, 4) != 0) {
        sError = "not a colour map";
        return false;
    }
    const unsigned nVersion = file[4] | (file[5] << 8);
    const unsigned nColors = file[6] | (file[7] << 8);
    // Tested before the size, so a file of another version is reported as that and not as too long
    // or cut short.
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
    // With all entries black, only index 0 is listed, so Color answers 0 for everything until a
    // map is loaded.
    BuildLookup();
}

CRGBMAP::~CRGBMAP() {
    if (pDDPal)
        pDDPal->Release();
    pDDPal = nullptr;
    delete[] pCellStart;
    pCellStart = nullptr;
    delete[] pCandidates;
    pCandidates = nullptr;
}

int CRGBMAP::Load(const char* pszName) {
    std::vector<BYTE> file;
    PALENTRY aNew[256];
    std::string sError;
    // Decoding goes into aNew, so a failed load leaves the old colours and their look-up in use.
    if (!ReadDataFile(pszName, file, kRgbFileSize + 1) || !DecodeRgbMap(file, aNew, sError))
        return 0;
    memcpy(aPal, aNew, sizeof(aPal));
    BuildLookup();
    // A palette already handed out is updated in place; one not yet made will take the new colours
    // in GetDDPal.
    if (pDDPal)
        pDDPal->SetEntries(0, 0, 256, aPal);
    return 1;
}

// Made on first use and kept. The map keeps its own reference and adds none for the caller.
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
    // Red varies slowest and blue fastest, the order in which BuildLookup numbers the cells.
    const int nCell = ((r >> kShift) * kGrid + (g >> kShift)) * kGrid + (b >> kShift);
    const BYTE* p = pCandidates + pCellStart[nCell];
    const BYTE* pEnd = pCandidates + pCellStart[nCell + 1];
    // Reading the first candidate needs a non-empty list. Each cell has one: the entry that sets
    // nWorst passes its own test.
    int nBest = *p;
    int nBestD = 1 << 30;
    for (; p < pEnd; ++p) {
        const PALENTRY& e = aPal[*p];
        const int dr = e.peRed - r;
        const int dg = e.peGreen - g;
        const int db = e.peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the earlier index wins a tie.
        if (d < nBestD) {
            nBestD = d;
            nBest = *p;
        }
    }
    return nBest;
}

// A palette entry can be nearest to some colour in a cell only if its least distance to the
// cell is within the greatest distance of the entry that is closest at worst; the candidates
// keep palette order, so ties go to the lowest index, and repeated colours are listed once.
void CRGBMAP::BuildLookup() {
    constexpr int kSide = 256 / kGrid;
    static_assert(kGrid * kSide == 256, "the grid divides the cube evenly");
    bool abDup[256];
    int nUnique = 0;
    int aUnique[256];
    for (int i = 0; i < 256; ++i) {
        abDup[i] = false;
        for (int j = 0; j < i && !abDup[i]; ++j)
            abDup[i] = aPal[j].peRed == aPal[i].peRed && aPal[j].peGreen == aPal[i].peGreen &&
                       aPal[j].peBlue == aPal[i].peBlue;
        if (!abDup[i])
            aUnique[nUnique++] = i;
    }
    // Per axis and cell, each unique entry's least and greatest squared distance.
    std::vector<int> aMin(3 * kGrid * nUnique);
    std::vector<int> aMax(3 * kGrid * nUnique);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kGrid; ++k)
            for (int u = 0; u < nUnique; ++u) {
                const PALENTRY& e = aPal[aUnique[u]];
                const int v = c == 0 ? e.peRed : c == 1 ? e.peGreen : e.peBlue;
                const int lo = k * kSide;
                const int hi = lo + kSide - 1;
                // For a cell side from 64 to 71, a value of 60 is at least 4 and at most 11 away;
                // 66 lies inside, so 0 and 5.
                const int dMin = v < lo ? lo - v : v > hi ? v - hi : 0;
                const int dMax = v - lo > hi - v ? v - lo : hi - v;
                aMin[(c * kGrid + k) * nUnique + u] = dMin * dMin;
                aMax[(c * kGrid + k) * nUnique + u] = dMax * dMax;
            }
    std::vector<DWORD> aStart(kGrid * kGrid * kGrid + 1);
    std::vector<BYTE> aCand;
    aCand.reserve(kGrid * kGrid * kGrid * 4);
    std::vector<int> aSum(nUnique);
    int nCell = 0;
    for (int ri = 0; ri < kGrid; ++ri)
        for (int gi = 0; gi < kGrid; ++gi)
            for (int bi = 0; bi < kGrid; ++bi) {
                const int* pMr = &aMax[(0 * kGrid + ri) * nUnique];
                const int* pMg = &aMax[(1 * kGrid + gi) * nUnique];
                const int* pMb = &aMax[(2 * kGrid + bi) * nUnique];
                int nWorst = 1 << 30;
                for (int u = 0; u < nUnique; ++u) {
                    // Squared distances add up over the axes, so three table look-ups give the
                    // bound for a whole cell.
                    const int d = pMr[u] + pMg[u] + pMb[u];
                    nWorst = d < nWorst ? d : nWorst;
                }
                const int* pNr = &aMin[(0 * kGrid + ri) * nUnique];
                const int* pNg = &aMin[(1 * kGrid + gi) * nUnique];
                const int* pNb = &aMin[(2 * kGrid + bi) * nUnique];
                aStart[nCell++] = static_cast<DWORD>(aCand.size());
                // The test must include equality: an entry whose least distance equals nWorst can
                // still tie and win by its lower index.
                for (int u = 0; u < nUnique; ++u)
                    if (pNr[u] + pNg[u] + pNb[u] <= nWorst)
                        aCand.push_back(static_cast<BYTE>(aUnique[u]));
            }
    // The extra start closes the last cell, since Color reads the start after its own cell as the
    // end.
    aStart[nCell] = static_cast<DWORD>(aCand.size());
    delete[] pCellStart;
    delete[] pCandidates;
    pCellStart = new DWORD[aStart.size()];
    memcpy(pCellStart, aStart.data(), aStart.size() * sizeof(DWORD));
    pCandidates = new BYTE[aCand.size()];
    memcpy(pCandidates, aCand.data(), aCand.size());
    nSerial = NextSerial();
}
