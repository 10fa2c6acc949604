// A tint table: every palette index mapped to a flat tinted colour.
#pragma once

#include "../platform/tavu.h"

class CTINT {
  public:
    CTINT();
    ~CTINT();
    CTINT(const CTINT&) = delete;
    CTINT& operator=(const CTINT&) = delete;

    void Build(const CRGBMAP* pMap, int dr, int dg, int db);
    BYTE* GetTable() { return pTable; }

    BYTE* pTable;
};
