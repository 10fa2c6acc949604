// 8-bit bitmaps, sprites, the colour map, see-through drawers and the bitmap font.
#pragma once

#include "types.h"

class CDDPALETTE;

// A sprite: width and height, then the library's encoded pixels (see docs/formats.md).
struct tagSSPR {
    short nW;
    short nH;
};
void ReleaseSpr(tagSSPR* pSpr);

class CBMP {
  public:
    CBMP();
    CBMP(int nW, int nH);
    ~CBMP();
    CBMP(const CBMP&) = delete;
    CBMP& operator=(const CBMP&) = delete;

    int Create(int nW, int nH);
    void Clear(int nIndex);
    void Put(int x, int y, const tagSSPR* pSpr);                     // transparent, clipped
    void Put(int x, int y, const tagSSPR* pSpr, const BYTE* pTable); // pixels through a table
    void Put(int x, int y, const CBMP* pBmp);                        // whole bitmap, clipped
    // PCX pictures; LoadPcx makes a new palette object the caller releases.
    int LoadPcx(const char* pszName, CDDPALETTE*& pPal);
    int SavePcx(const char* pszName, CDDPALETTE*& pPal);

    BYTE** ppLine = nullptr; // row table: first byte of every row
    int nW = 0;
    int nH = 0;
    int nPitch = 0;
    BYTE* pBits = nullptr; // owned pixels, null for a screen's rows
};

// The colour map: its 256 colours come first, as 4-byte entries.
class CRGBMAP {
  public:
    CRGBMAP();
    ~CRGBMAP();
    CRGBMAP(const CRGBMAP&) = delete;
    CRGBMAP& operator=(const CRGBMAP&) = delete;

    int Load(const char* pszName);
    CDDPALETTE* GetDDPal(); // owned by the map
    int Color(int r, int g, int b) const;

    PALENTRY aPal[256];
    // Colour-cube look-up, derived on every load: the cube is cut into kGrid^3 cells and each
    // cell lists the only entries that can be nearest to a colour inside it.
    static constexpr int kGridBits = 5;
    static constexpr int kGrid = 1 << kGridBits;
    DWORD* pCellStart = nullptr; // kGrid^3 + 1 offsets into pCandidates
    BYTE* pCandidates = nullptr;
    CDDPALETTE* pDDPal = nullptr;
    DWORD nSerial = 0; // unique to each loaded state of every map

  private:
    void BuildLookup();
};

// Draws sprites and boxes at strength a/b over what is beneath.
class CTRANS {
  public:
    CTRANS();
    ~CTRANS();
    CTRANS(const CTRANS&) = delete;
    CTRANS& operator=(const CTRANS&) = delete;

    void Reset();
    int SetTrans(const CRGBMAP* pMap, int a, int b);
    void SetBmp(CBMP* pBmp);
    void Put(int x, int y, const tagSSPR* pSpr);
    void Bar(int x, int y, int w, int h, int nIndex);

    // The table in use and the one used before it: a drawer shared by two users at two
    // strengths (a panel and a sprite at the same level) swaps them instead of rebuilding.
    struct TABLE {
        BYTE* pTable = nullptr; // 256 x 256: [source][beneath]
        const CRGBMAP* pMap = nullptr;
        DWORD nMapSerial = 0;
        int nA = -1;
        int nB = -1;
    };
    BYTE* pTable = nullptr; // the table in use; null until a valid SetTrans
    const CRGBMAP* pMap = nullptr;
    DWORD nMapSerial = 0;
    int nA = -1;
    int nB = -1;
    TABLE spare;
    CBMP* pBmp = nullptr;
    long nRebuilds = 0; // how often a table was built, for tests and benchmarks

  private:
    void Build(const CRGBMAP* pMap, int a, int b);
};

// Code-page-949 text in 8-pixel cells.
class CFONT {
  public:
    CFONT();
    ~CFONT();
    CFONT(const CFONT&) = delete;
    CFONT& operator=(const CFONT&) = delete;

    void SetBmp(CBMP* pBmp);
    void SetColor(int nIndex);
    void PutsOutLine(int x, int y, const char* pszText, int nOutline);

    CBMP* pBmp = nullptr;
    int nColor = 15;
    BYTE* pGlyphs = nullptr; // loaded font data, see docs/formats.md
    long nGlyphBytes = 0;
};
