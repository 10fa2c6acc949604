// Library operations whose real bodies are still to come; each leaves the picture unchanged.
#include "bitmap.h"
#include "display.h"

int CBMP::LoadPcx(const char*, CDDPALETTE*& pPal) {
    pPal = nullptr;
    return 0;
}
int CBMP::SavePcx(const char*, CDDPALETTE*&) { return 0; }

CRGBMAP::CRGBMAP() {
    for (auto& e : aPal)
        e = PALENTRY{0, 0, 0, 0};
}
CRGBMAP::~CRGBMAP() {
    if (pDDPal)
        pDDPal->Release();
}
int CRGBMAP::Load(const char*) { return 0; }
CDDPALETTE* CRGBMAP::GetDDPal() {
    if (!pDDPal && lpDD)
        lpDD->CreatePalette(DDPCAPS_8BIT, aPal, &pDDPal, nullptr);
    return pDDPal;
}
int CRGBMAP::Color(int, int, int) const { return 0; }

CTRANS::CTRANS() = default;
CTRANS::~CTRANS() = default;
void CTRANS::Reset() {}
int CTRANS::SetTrans(const CRGBMAP*, int, int) { return 1; }
void CTRANS::SetBmp(CBMP* p) { pBmp = p; }
void CTRANS::Put(int, int, const tagSSPR*) {}
void CTRANS::Bar(int, int, int, int, int) {}

CFONT::CFONT() = default;
CFONT::~CFONT() = default;
void CFONT::SetBmp(CBMP* p) { pBmp = p; }
void CFONT::SetColor(int n) { nColor = n; }
void CFONT::PutsOutLine(int, int, const char*, int) {}
