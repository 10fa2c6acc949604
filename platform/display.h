// The display: mode, the screens of the flipping chain, the visible surface and palettes.
#pragma once

#include "bitmap.h"
#include "types.h"

constexpr LONG DD_OK = 0;
constexpr LONG DDERR_SURFACELOST = static_cast<LONG>(0x887601C2u);
constexpr DWORD DDPCAPS_8BIT = 0x00000004u;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040u;

// A display palette of 256 entries, reference counted.
class CDDPALETTE {
  public:
    LONG GetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwCount, PALENTRY* pEntries);
    LONG SetEntries(DWORD dwFlags, DWORD dwBase, DWORD dwCount, const PALENTRY* pEntries);
    DWORD AddRef();
    DWORD Release(); // frees the object when the last reference goes
    PALENTRY aEntry[256];
    DWORD nRef = 1;
};

// The display object: makes palettes.
class CDDRAW {
  public:
    LONG CreatePalette(DWORD dwFlags, const PALENTRY* pEntries, CDDPALETTE** ppPalette,
                       void* pOuter);
};

// The visible surface: it can be lost (focus change) and must then be restored.
class CDDSURFACE {
  public:
    LONG IsLost();
    LONG Restore();
};

// A bitmap on a display surface; its rows are valid between Lock and Unlock.
class CBMPSCR : public CBMP {
  public:
    int Lock();
    int Unlock();
    int nScreen = 0; // which buffer of the flipping chain
    int nLock = 0;
};

int InitDDraw(HWND hWnd, int nWidth, int nHeight, int nBits, int nBackScreens);
void CloseDDraw();
// Shows the back screen and rotates the flipping chain.
int Flip();
// Makes the palette the display palette (the display takes its own reference).
int SetPalette(CDDPALETTE* pPalette);

extern CBMPSCR* CBmpScrA; // back screen, shown by Flip
extern CBMPSCR* CBmpScrV; // visible screen, drawing shows at once
extern CDDSURFACE* lpDDS1;
extern CDDRAW* lpDD;
