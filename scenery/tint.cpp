// Tint tables: each colour turned into its grey level, shifted towards a tint and looked up.
#include "tint.h"
#include "palette.h"

#include <algorithm>

CTINT::CTINT() : pTable(new BYTE[256]) {
    // Until the first Build a sprite drawn through the table keeps its colours.
    for (int i = 0; i < 256; ++i)
        pTable[i] = static_cast<BYTE>(i);
}

CTINT::~CTINT() {
    delete[] pTable;
    pTable = nullptr;
}

void CTINT::Build(const CRGBMAP* pMap, int dr, int dg, int db) {
    if (!pMap)
        return;
    for (int i = 0; i < 256; ++i) {
        const PALENTRY& e = pMap->aPal[i];
        const int nGrey = GreyLevel(e.peRed, e.peGreen, e.peBlue);
        pTable[i] = static_cast<BYTE>(pMap->Color(
            std::min(nGrey + dr, 255), std::min(nGrey + dg, 255), std::min(nGrey + db, 255)));
    }
}
