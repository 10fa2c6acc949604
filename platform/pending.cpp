// Library operations whose real bodies are still to come; each leaves the picture unchanged.
#include "bitmap.h"
#include "display.h"

CFONT::CFONT() = default;
CFONT::~CFONT() = default;
void CFONT::SetBmp(CBMP* p) { pBmp = p; }
void CFONT::SetColor(int n) { nColor = n; }
void CFONT::PutsOutLine(int, int, const char*, int) {}
