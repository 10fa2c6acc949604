// ZSoft PCX pictures: palette files, the screenshot, and pictures from other tools.
#include "pcx.h"
#include "../bitmap.h"
#include "../display.h"
#include "libfile.h"

#include <cstring>

namespace {

constexpr size_t kHeader = 128;
constexpr BYTE kPaletteMarker = 0x0C;
constexpr int kMaxSide = 16384;
constexpr size_t kMaxFile = 64u << 20;

// PCX stores its 16-bit numbers low byte first: 40 01 gives 320.
unsigned U16(const BYTE* p) {
    return p[0] | (p[1] << 8);
}

void PutU16(BYTE* p, unsigned v) {
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>(v >> 8);
}

// The colours the header carries for pictures of 16 colours or fewer.
void HeaderPalette(const BYTE* pHead, int nBits, PCXPICTURE& pic) {
    // One bit gives 2 colours and four bits give 16, which just fill the header's 48 bytes.
    pic.nColors = 1 << nBits;
    bool bAllZero = true;
    for (int i = 0; i < 48; ++i)
        bAllZero = bAllZero && pHead[16 + i] == 0;
    for (int i = 0; i < pic.nColors; ++i) {
        const BYTE* p = pHead + 16 + 3 * i;
        pic.aPal[i] = PALENTRY{p[0], p[1], p[2], 0};
    }
    // Many writers leave a black-and-white picture's header colours empty.
    if (nBits == 1 && bAllZero)
        pic.aPal[1] = PALENTRY{255, 255, 255, 0};
}

} // namespace

// Works in stages: check the header, expand the data into raw lines, turn those into one byte a
// pixel, then find the colours. pic is reset at the start, but a missing 256-colour palette is
// noticed last, so after false it may already hold pixels.
bool DecodePcx(const std::vector<BYTE>& file, PCXPICTURE& pic, std::string& sError) {
    pic = PCXPICTURE();
    if (file.size() < kHeader) {
        sError = "shorter than a PCX header";
        return false;
    }
    const BYTE* h = file.data();
    if (h[0] != 0x0A) {
        sError = "not a PCX picture";
        return false;
    }
    if (h[2] > 1) {
        sError = "unknown PCX encoding " + std::to_string(h[2]);
        return false;
    }
    const int nBpp = h[3];
    const int nPlanes = h[65];
    // Packed pictures keep a pixel's bits together in one byte; planar ones spread them over 2 to
    // 4 planes of one bit each.
    const bool bPacked = nPlanes == 1 && (nBpp == 1 || nBpp == 2 || nBpp == 4 || nBpp == 8);
    const bool bPlanar = nBpp == 1 && nPlanes >= 2 && nPlanes <= 4;
    if (!bPacked && !bPlanar) {
        sError = "PCX with " + std::to_string(nBpp) + " bits in " + std::to_string(nPlanes) +
                 " planes is not a palette picture";
        return false;
    }
    const int x0 = static_cast<int>(U16(h + 4));
    const int y0 = static_cast<int>(U16(h + 6));
    const int x1 = static_cast<int>(U16(h + 8));
    const int y1 = static_cast<int>(U16(h + 10));
    // The corners are inclusive: 0 to 319 is 320 pixels. Swapped corners give a size of 0 or less
    // and are refused below.
    const int nW = x1 - x0 + 1;
    const int nH = y1 - y0 + 1;
    if (nW <= 0 || nH <= 0 || nW > kMaxSide || nH > kMaxSide) {
        sError = "bad picture size";
        return false;
    }
    const size_t nBpl = U16(h + 66);
    // Rounded up to whole bytes: 10 pixels of 1 bit need (10 + 7) / 8 = 2. Without this check the
    // loops below could read past a line.
    if (nBpl < (static_cast<size_t>(nW) * nBpp + 7) / 8) {
        sError =
            "bytes per line (" + std::to_string(nBpl) + ") too few for width " + std::to_string(nW);
        return false;
    }
    // The planes of a line lie one after another, nBpl bytes each.
    const size_t nLine = nBpl * nPlanes;
    const size_t nTotal = nLine * nH;
    // Each run of at most 63 bytes takes two bytes: a file too short for that is cut.
    const size_t nData = file.size() - kHeader;
    // Checked before raw is allocated, so a tiny file cannot claim a huge picture. For 64000
    // bytes, (64000 + 62) / 63 = 1016 runs, so at least 2032 bytes must be there.
    if ((h[2] == 1 && nData < (nTotal + 62) / 63 * 2) || (h[2] == 0 && nData < nTotal)) {
        sError = "picture data cut short";
        return false;
    }

    std::vector<BYTE> raw(nTotal);
    size_t at = kHeader;
    size_t nOut = 0;
    if (h[2] == 0) {
        memcpy(raw.data(), h + at, nTotal);
        at += nTotal;
    } else {
        // The data is one stream of runs, so a run may cross the end of a line.
        while (nOut < nTotal) {
            if (at >= file.size()) {
                sError = "picture data cut short";
                return false;
            }
            BYTE b = file[at++];
            size_t n = 1;
            // Two top bits set mark a run, with its length in the lower six: C5 07 gives five
            // bytes of 7. C0 has length 0 and writes nothing, but at still moves on, so the loop
            // ends.
            if ((b & 0xC0) == 0xC0) {
                n = b & 0x3F;
                if (at >= file.size()) {
                    sError = "picture data cut short";
                    return false;
                }
                b = file[at++];
            }
            // Some writers let the last run spill past the picture; the surplus is dropped.
            if (n > nTotal - nOut)
                n = nTotal - nOut;
            memset(raw.data() + nOut, b, n);
            nOut += n;
        }
    }

    pic.nW = nW;
    pic.nH = nH;
    pic.aPixels.assign(static_cast<size_t>(nW) * nH, 0);
    // Lines in raw are nLine bytes apart and those in aPixels nW apart, which drops the padding.
    for (int y = 0; y < nH; ++y) {
        const BYTE* pLine = raw.data() + nLine * y;
        BYTE* pOut = pic.aPixels.data() + static_cast<size_t>(nW) * y;
        if (nBpp == 8) {
            memcpy(pOut, pLine, nW);
        } else if (bPlanar) {
            for (int x = 0; x < nW; ++x) {
                int v = 0;
                // Plane p supplies bit p of the index, and the leftmost pixel is the top bit of
                // its byte. A pixel set in planes 0 and 2 only gets 1 | 4 = 5.
                for (int p = 0; p < nPlanes; ++p)
                    v |= ((pLine[nBpl * p + x / 8] >> (7 - x % 8)) & 1) << p;
                pOut[x] = static_cast<BYTE>(v);
            }
        } else {
            const int nPerByte = 8 / nBpp;
            const int nMask = (1 << nBpp) - 1;
            for (int x = 0; x < nW; ++x) {
                // The first pixel sits in the highest bits: with 2 bits a pixel, x = 1 gives a
                // shift of 8 - 2 * 2 = 4.
                int nShift = 8 - nBpp * (x % nPerByte + 1);
                pOut[x] = static_cast<BYTE>((pLine[x / nPerByte] >> nShift) & nMask);
            }
        }
    }

    if (nBpp * nPlanes < 8) {
        HeaderPalette(h, nBpp * nPlanes, pic);
        return true;
    }
    // The 256 colours follow a marker byte at the very end; some writers put them right after
    // the picture data with more bytes behind.
    size_t nPal = 0;
    // 769 is the marker and 256 colours of three bytes. Adding kHeader keeps the palette from
    // being looked for inside the header. The second place relies on at still pointing just behind
    // the picture data.
    if (file.size() >= kHeader + 769 && file[file.size() - 769] == kPaletteMarker)
        nPal = file.size() - 768;
    else if (file.size() >= at + 769 && file[at] == kPaletteMarker)
        nPal = at + 1;
    if (!nPal) {
        sError = "no 256-colour palette at the end";
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const BYTE* p = file.data() + nPal + 3 * i;
        pic.aPal[i] = PALENTRY{p[0], p[1], p[2], 0};
    }
    pic.nColors = 256;
    return true;
}

// Writes one plane of 8 bits a pixel, run-length coded. An empty result means the arguments were
// refused. pPal must point to 256 colours, and nPitch is the distance between lines in pPixels.
std::vector<BYTE> EncodePcx(int nW, int nH, const BYTE* pPixels, int nPitch, const PALENTRY* pPal) {
    if (nW <= 0 || nH <= 0 || nW > 65535 || nH > 65535 || !pPixels)
        return {};
    // Rounded up to an even count: width 5 takes 6 bytes. The extra byte in line stays 0, as
    // memcpy writes only nW.
    const int nBpl = (nW + 1) & ~1;
    std::vector<BYTE> out(kHeader, 0);
    BYTE* h = out.data();
    h[0] = 0x0A;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    PutU16(h + 8, static_cast<unsigned>(nW - 1));
    PutU16(h + 10, static_cast<unsigned>(nH - 1));
    PutU16(h + 12, 72);
    PutU16(h + 14, 72);
    for (int i = 0; i < 16; ++i) {
        h[16 + 3 * i] = pPal[i].peRed;
        h[17 + 3 * i] = pPal[i].peGreen;
        h[18 + 3 * i] = pPal[i].peBlue;
    }
    h[65] = 1;
    PutU16(h + 66, static_cast<unsigned>(nBpl));
    PutU16(h + 68, 1);
    out.reserve(kHeader + static_cast<size_t>(nBpl) * nH + 769);
    std::vector<BYTE> line(nBpl, 0);
    for (int y = 0; y < nH; ++y) {
        memcpy(line.data(), pPixels + static_cast<size_t>(nPitch) * y, nW);
        // Runs stop at the end of each line, as readers expect.
        for (int x = 0; x < nBpl;) {
            const BYTE b = line[x];
            int n = 1;
            while (x + n < nBpl && n < 63 && line[x + n] == b)
                ++n;
            // A single byte of C0 or more needs a run of one, or a reader would take it for a run
            // length: C8 is written as C1 C8.
            if (n > 1 || (b & 0xC0) == 0xC0)
                out.push_back(static_cast<BYTE>(0xC0 | n));
            out.push_back(b);
            x += n;
        }
    }
    out.push_back(kPaletteMarker);
    for (int i = 0; i < 256; ++i) {
        out.push_back(pPal[i].peRed);
        out.push_back(pPal[i].peGreen);
        out.push_back(pPal[i].peBlue);
    }
    return out;
}

// pPal is null whenever this returns 0. On success it is a new palette object, handed to the
// caller.
int CBMP::LoadPcx(const char* pszName, CDDPALETTE*& pPal) {
    pPal = nullptr;
    std::vector<BYTE> file;
    if (!ReadDataFile(pszName, file, kMaxFile))
        return 0;
    PCXPICTURE pic;
    std::string sError;
    if (!DecodePcx(file, pic, sError) || !Create(pic.nW, pic.nH))
        return 0;
    // nW and nH are the bitmap's own here, set through Create. Rows are copied one by one, each to
    // its pointer in ppLine.
    for (int y = 0; y < nH; ++y)
        memcpy(ppLine[y], pic.aPixels.data() + static_cast<size_t>(nW) * y, nW);
    // With a display object the palette is made through it; without one it is built directly, so
    // loading works either way.
    if (lpDD) {
        if (lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, pic.aPal, &pPal, nullptr) != DD_OK)
            pPal = nullptr;
    } else {
        pPal = new CDDPALETTE;
        memcpy(pPal->aEntry, pic.aPal, sizeof(pPal->aEntry));
    }
    return pPal ? 1 : 0;
}

// Returns 1 when the file is written. The palette is only read, though it comes as a reference.
int CBMP::SavePcx(const char* pszName, CDDPALETTE*& pPal) {
    if (!pszName || !*pszName || !ppLine)
        return 0;
    PALENTRY aPal[256];
    if (pPal) {
        memcpy(aPal, pPal->aEntry, sizeof(aPal));
    } else {
        // Without a palette the indices are kept as grey levels.
        for (int i = 0; i < 256; ++i)
            aPal[i] = PALENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    // The rows are gathered into one block, since EncodePcx expects lines at a fixed distance,
    // here nW.
    std::vector<BYTE> pixels(static_cast<size_t>(nW) * nH);
    for (int y = 0; y < nH; ++y)
        memcpy(pixels.data() + static_cast<size_t>(nW) * y, ppLine[y], nW);
    std::string sPath(pszName);
    // Names may use backslashes between folders, which are no separators on this platform.
    for (auto& c : sPath)
        if (c == '\\')
            c = '/';
    std::vector<BYTE> file = EncodePcx(nW, nH, pixels.data(), nW, aPal);
    // When encoding is refused, nothing is written and an existing file stays as it was.
    return !file.empty() && WriteFileAtomic(sPath, file) ? 1 : 0;
}
