// Building a pack from its manifest (docs/pack.md).
#pragma once

#include "manifest.h"
#include "packwriter.h"

#include <functional>
#include <string>
#include <vector>

// One entry of a sprite pack as the hit boxes and sprite names of an animation pack need it.
struct SPRITEINFO {
    std::string sName; // code page 949
    bool bSprite = false;
    int nW = 0;
    int nH = 0;
    std::vector<BYTE> aIndex;  // w x h palette indices
    std::vector<BYTE> aOpaque; // w x h, 1 where the sprite draws
};

// A picture turned into a sprite: its palette indices, which pixels draw, and the encoding.
struct BUILTSPRITE {
    SPRITEINFO info;
    std::vector<BYTE> aEncoded;
};

// Called with every warning, already in the form `file:line: warning: ...`.
using PACKWARN = std::function<void(const std::string&)>;

// Reads the manifest, builds the pack and writes it to sOut; nothing is written on failure,
// which returns false with a message naming the file and line.
bool BuildPackFile(const std::string& sManifest, const std::string& sOut, const PACKWARN& warn,
                   std::string& sError);

// The smallest box holding a sprite's opaque pixels, moved by (x, y); an empty box
// (right < left) at (x, y) when nothing is opaque. False when it does not fit 16 bits.
bool OpaqueBounds(const SPRITEINFO& s, int x, int y, HITBOX& box);
