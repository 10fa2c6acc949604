// The pack manifest: the text a pack is built from (docs/pack.md).
#pragma once

#include "packformat.h"

#include <stdexcept>
#include <string>
#include <vector>

// A failure inside the pack code, its message already in the form `file:line: error: ...`. It
// never leaves the functions these headers declare: they return false with the message.
struct PACKERROR : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// "file:line: error: message" (without the line when nLine is 0).
std::string PackMessage(const std::string& sFile, int nLine, const std::string& sMessage);
[[noreturn]] void PackFail(const std::string& sFile, int nLine, const std::string& sMessage);
// Runs f; false with the message when it fails with a PACKERROR.
template <class F> bool CatchPackError(std::string& sError, F&& f) {
    try {
        f();
        return true;
    } catch (const PACKERROR& e) {
        sError = e.what();
        return false;
    }
}

enum MANIFESTKIND { MANIFEST_SPRITE, MANIFEST_RAW, MANIFEST_ANI };

// A sprite number given by number or by the name of an entry of the paired sprite pack.
struct MANIFESTSPR {
    int nSpr = -1;
    std::string sName; // code page 949; used when nSpr is -1
};

struct MANIFESTPIECE {
    int nLine = 0;
    MANIFESTSPR spr;
    PACKPIECE piece; // nSpr filled in once the sprite is known
};

struct MANIFESTFRAME {
    int nLine = 0;
    PACKFRAME frame; // pieces filled in from aPiece
    std::vector<MANIFESTPIECE> aPiece;
};

struct MANIFESTENTRY {
    int nLine = 0;
    MANIFESTKIND nKind = MANIFEST_RAW;
    std::string sName; // code page 949
    std::string sPath; // sprite picture or raw file, resolved against the manifest's folder
    // Sprites: the transparent index of an indexed picture (-1: the picture's own transparent
    // palette entry, else 0), the alpha threshold and colour map of an RGBA picture.
    int nTransparent = -1;
    int nAlpha = 128;
    std::string sMap;
    int nMapLine = 0;
    // Animations.
    int nTicks = 1;
    BYTE bUnexamined = 0;
    std::vector<MANIFESTFRAME> aFrame;
};

struct MANIFESTHIT {
    int nLine = 0;
    MANIFESTSPR spr;
    HITBOX box{};
};

struct MANIFEST {
    std::string sPath; // as given
    std::string sDir;  // folder that relative paths start from, with a trailing '/'
    bool bAniPack = false;
    std::string sSprites; // the paired sprite pack or its manifest, resolved; may be empty
    int nSpritesLine = 0;
    std::vector<MANIFESTENTRY> aEntry;
    std::vector<MANIFESTHIT> aHit;
};

// Reads and checks a manifest file; false with a message naming the file and line.
bool ReadManifest(const std::string& sPath, MANIFEST& m, std::string& sError);
// The same for manifest text already in memory.
bool ParseManifest(const std::string& sPath, const std::string& sText, MANIFEST& m,
                   std::string& sError);
