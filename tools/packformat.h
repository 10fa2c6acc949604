// The entries of animation packs as bytes: "ANI" animations with their frame and piece records,
// and the hit-box table. The pack builder writes them and `quill pack list` reads them back.
#pragma once

#include "platform/types.h"
#include "sprite/hitbox.h"

#include <cstddef>
#include <string>
#include <vector>

struct PACKPIECE {
    int nSpr = 0;
    short x = 0;
    short y = 0;
    BYTE nTrans = 15;
};

struct PACKFRAME {
    std::string sSound; // code-page-949 bytes, at most 255
    BYTE bSpare = 0;
    std::vector<PACKPIECE> aPiece; // at most 5
};

struct PACKANI {
    BYTE nDelay = 1;          // ticks per frame
    BYTE bUnexamined = 0;     // header byte 4, which the game does not look at
    std::vector<BYTE> aExtra; // the extra block, at most 255 bytes
    std::vector<PACKFRAME> aFrame;
};

constexpr int kMaxPieces = 5;
constexpr int kAniHeaderSize = 16;
constexpr int kPieceRecordSize = 9;
constexpr int kHitRecordSize = 12;

std::vector<BYTE> EncodeAni(const PACKANI& ani);
// Reads "ANI" entry data of n bytes; false with the reason when they are not a whole animation.
bool DecodeAni(const BYTE* p, size_t n, PACKANI& ani, std::string& sError);

// Each box's record carries its sprite number in the four bytes the game skips.
std::vector<BYTE> EncodeHitTable(const std::vector<HITBOX>& aBox);
bool DecodeHitTable(const BYTE* p, size_t n, std::vector<HITBOX>& aBox, std::string& sError);

// Little-endian stores and loads.
void AppendU16(std::vector<BYTE>& a, unsigned n);
void AppendU32(std::vector<BYTE>& a, DWORD n);
inline unsigned LoadU16(const BYTE* p) {
    return p[0] | p[1] << 8;
}
inline DWORD LoadU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
           static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
}
