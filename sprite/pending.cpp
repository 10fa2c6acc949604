// Pack pairs before their loading arrives.
#include "anipack.h"

CANIPACK::CANIPACK() : pSprPack(nullptr), pAniPack(nullptr), pHitTable(nullptr), apAni{} {}
CANIPACK::~CANIPACK() {}
int CANIPACK::OpenSpr(const char*) { return 0; }
int CANIPACK::OpenAni(const char*) { return 0; }
HITTABLE* ReadHitTable(CTDPL*, int) { return nullptr; }
