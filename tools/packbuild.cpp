/*
 * Turns a manifest into a finished pack file: pictures and raw files become entry bytes, and an
 * animation pack also gets its frames encoded and a hit table. BuildPackFile reads the manifest,
 * refuses an output that is one of the inputs it names, has BuildPackEntries build the entries in
 * memory and only then encodes and writes them. Sprite numbers must be settled before animations
 * can be encoded, so HitTableEntry runs between the two passes over the entries. The helpers
 * report errors through PackFail, which does not return to them; CatchPackError at the top turns
 * that into false and a message.
 */
#include "packbuild.h"

#include "platform/core/backend.h"
#include "platform/bitmap.h"
#include "platform/pack.h"
#include "platform/core/sprite.h"
#include "png.h"
#include "tools/paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

// A nested message "path: error: text" reads better after our own "file:line: error:".
std::string Nested(const std::string& s) {
    std::string r = s;
    // Only the first marker goes: "a.png: error: bad" becomes "a.png: bad", and text without a
    // marker stays as it is.
    size_t i = r.find(": error: ");
    if (i != std::string::npos)
        r.replace(i, 9, ": ");
    return r;
}

std::vector<BYTE> ReadWholeFile(const std::string& sPath, const std::string& sFrom, int nLine) {
    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        PackFail(sFrom, nLine, sPath + ": cannot open: " + strerror(errno));
    // A folder opens, but reading it fails.
    if (IsFolder(sPath))
        PackFail(sFrom, nLine, sPath + ": cannot read: " + strerror(EISDIR));
    std::vector<BYTE> a((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        PackFail(sFrom, nLine, sPath + ": cannot read");
    return a;
}

// Loads each colour map once per path, so that many pictures can share it. The maps sit behind
// unique_ptr and are never removed, so a reference from Get stays good as long as the cache lives.
// A map that fails to load is not stored, because PackFail leaves Get before the emplace.
class MAPCACHE {
  public:
    const CRGBMAP& Get(const std::string& sPath, const std::string& sFrom, int nLine) {
        auto it = maps.find(sPath);
        if (it != maps.end())
            return *it->second;
        auto p = std::make_unique<CRGBMAP>();
        if (!p->Load(sPath.c_str()))
            PackFail(sFrom, nLine, sPath + ": cannot load the colour map");
        return *maps.emplace(sPath, std::move(p)).first->second;
    }

  private:
    std::map<std::string, std::unique_ptr<CRGBMAP>> maps;
};

// Gives both the plain pixels and their encoding: the encoding goes into a pack, while info serves
// the names and hit boxes of an animation pack. Pixels that do not draw are told apart by a single
// index, the marker, which EncodeSprite gets along with the indices.
BUILTSPRITE BuildSprite(const MANIFEST& m, const MANIFESTENTRY& e, MAPCACHE& maps) {
    PNGPICTURE pic;
    std::string sError;
    if (!ReadPng(e.sPath, pic, sError))
        PackFail(m.sPath, e.nLine, Nested(sError));
    BUILTSPRITE b;
    b.info.sName = e.sName;
    b.info.bSprite = true;
    b.info.nW = pic.nW;
    b.info.nH = pic.nH;
    // Widened before the multiplication, so that a large picture does not overflow int.
    size_t nPixels = static_cast<size_t>(pic.nW) * pic.nH;
    b.info.aIndex.resize(nPixels);
    b.info.aOpaque.resize(nPixels);
    int nMarker = 0;
    if (pic.bIndexed) {
        // The manifest's index first, then the picture's own see-through palette entry.
        nMarker = e.nTransparent;
        // With alphas 255, 0, 0 the marker becomes 1, the first clear entry. The nMarker < 0 test
        // ends the search there, and skips it altogether when the manifest gave an index.
        for (size_t i = 0; nMarker < 0 && i < pic.aAlpha.size(); ++i)
            if (pic.aAlpha[i] == 0)
                nMarker = static_cast<int>(i);
        if (nMarker < 0)
            nMarker = kSpriteTransparent;
        for (size_t i = 0; i < nPixels; ++i) {
            b.info.aIndex[i] = pic.aPixels[i];
            b.info.aOpaque[i] = pic.aPixels[i] != nMarker;
        }
    } else {
        if (e.sMap.empty())
            PackFail(m.sPath, e.nLine,
                     e.sPath + ": an RGBA picture needs a colour map ('map' line or map=)");
        const CRGBMAP& map = maps.Get(e.sMap, m.sPath, e.nMapLine);
        // Remembers the map's answer for each exact colour. The key has red in the low byte: red
        // 255, green 128, blue 0 gives 0x0080FF. Different colours may share one index.
        std::map<DWORD, BYTE> colours;
        bool bAnyClear = false;
        for (size_t i = 0; i < nPixels; ++i) {
            const BYTE* p = &pic.aPixels[4 * i];
            // With nAlpha 128, an alpha of 127 is see-through and 128 draws. A see-through pixel's
            // colour neither counts towards the 256 nor reaches the map.
            if (p[3] < e.nAlpha) {
                bAnyClear = true;
                continue;
            }
            DWORD c = p[0] | p[1] << 8 | p[2] << 16;
            if (!colours.count(c)) {
                if (colours.size() == 256)
                    PackFail(m.sPath, e.nLine,
                             e.sPath + ": the picture has more colours than the colour map's 256");
                colours[c] = static_cast<BYTE>(map.Color(p[0], p[1], p[2]) & 0xFF);
            }
            b.info.aIndex[i] = colours[c];
            b.info.aOpaque[i] = 1;
        }
        // See-through pixels need an index that no drawn pixel uses.
        std::set<int> used;
        for (auto& c : colours)
            used.insert(c.second);
        nMarker = -1;
        // Starts at kSpriteTransparent and wraps round at 256, taking the first index that is
        // free. What counts is the mapped indices, not the source colours, so colours that fall
        // together leave more room.
        for (int k = 0; k < 256 && nMarker < 0; ++k)
            if (!used.count((kSpriteTransparent + k) % 256))
                nMarker = (kSpriteTransparent + k) % 256;
        if (nMarker < 0 && bAnyClear)
            PackFail(m.sPath, e.nLine,
                     e.sPath + ": the picture uses all 256 colours of the map and transparency");
        // All 256 indices are drawn and no pixel is clear. A marker of 256 equals no byte, so no
        // pixel is mistaken for a see-through one.
        if (nMarker < 0)
            nMarker = 256;
        // Skipped pixels still hold the 0 from resize, which may be the index of a drawn colour.
        for (size_t i = 0; i < nPixels; ++i)
            if (!b.info.aOpaque[i])
                b.info.aIndex[i] = static_cast<BYTE>(nMarker);
    }
    b.aEncoded = EncodeSprite(pic.nW, pic.nH, b.info.aIndex.data(), nMarker);
    if (b.aEncoded.empty())
        PackFail(m.sPath, e.nLine, e.sPath + ": the picture cannot be made a sprite");
    return b;
}

// Where a sprite is first shown: the offset its computed hit box takes, and the line that messages
// name.
struct PIECEUSE {
    int x;
    int y;
    int nLine;
};

// Works in three steps: gives each piece its sprite number, gathers the 'hit' lines, then picks
// one box per number. The pieces in aEntry are changed in place, and the animations are later
// encoded from the numbers written here. Box k belongs to sprite k, so the table runs without gaps
// from 0 to the end of the source or, without one, to the highest number in use.
PACKENTRYDATA HitTableEntry(const MANIFEST& m, std::vector<MANIFESTENTRY>& aEntry,
                            const std::vector<SPRITEINFO>& aSource, bool bSource,
                            const PACKWARN& warn) {
    std::string sSource = bSource ? m.sSprites : std::string();
    // A number of zero or more is taken as it stands and checked only if there is a source; a
    // negative one means that the sprite goes by its name. If a name occurs twice, the first
    // sprite in the source wins.
    auto Resolve = [&](const MANIFESTSPR& s, int nLine) {
        if (s.nSpr >= 0) {
            if (bSource &&
                (static_cast<size_t>(s.nSpr) >= aSource.size() || !aSource[s.nSpr].bSprite))
                PackFail(m.sPath, nLine,
                         "sprite " + std::to_string(s.nSpr) + " is not a sprite of " + sSource);
            return s.nSpr;
        }
        if (!bSource)
            PackFail(m.sPath, nLine,
                     "sprite '" + Cp949ToUtf8(s.sName) +
                         "' is named, but no sprite pack is given ('sprites' line)");
        for (size_t i = 0; i < aSource.size(); ++i)
            if (aSource[i].bSprite && aSource[i].sName == s.sName)
                return static_cast<int>(i);
        PackFail(m.sPath, nLine, "no sprite '" + Cp949ToUtf8(s.sName) + "' in " + sSource);
    };
    std::map<int, PIECEUSE> firstUse;
    // Sprites already reported: insert says true only the first time, so a sprite shown at many
    // offsets gives one warning.
    std::set<int> warned;
    int nCount = bSource ? static_cast<int>(aSource.size()) : 0;
    for (auto& e : aEntry)
        for (auto& f : e.aFrame)
            for (auto& pc : f.aPiece) {
                pc.piece.nSpr = Resolve(pc.spr, pc.nLine);
                nCount = std::max(nCount, pc.piece.nSpr + 1);
                auto it = firstUse.find(pc.piece.nSpr);
                if (it == firstUse.end()) {
                    firstUse[pc.piece.nSpr] = {pc.piece.x, pc.piece.y, pc.nLine};
                } else if ((it->second.x != pc.piece.x || it->second.y != pc.piece.y) &&
                           warned.insert(pc.piece.nSpr).second) {
                    warn(m.sPath + ":" + std::to_string(pc.nLine) + ": warning: sprite " +
                         std::to_string(pc.piece.nSpr) + " is shown at another offset than on " +
                         "line " + std::to_string(it->second.nLine) +
                         "; its hit box follows that line");
                }
            }
    std::map<int, const MANIFESTHIT*> given;
    for (const auto& h : m.aHit) {
        int k = Resolve(h.spr, h.nLine);
        auto it = given.find(k);
        if (it != given.end())
            PackFail(m.sPath, h.nLine,
                     "the hit box of sprite " + std::to_string(k) + " is already given on line " +
                         std::to_string(it->second->nLine));
        given[k] = &h;
        nCount = std::max(nCount, k + 1);
    }
    // Numbers that nobody uses keep this empty box, with right less than left. With no source, and
    // pieces and 'hit' lines for sprites 0 and 3 only, nCount is 4 and boxes 1 and 2 stay like
    // this.
    std::vector<HITBOX> aBox(static_cast<size_t>(nCount), HITBOX{0, 0, -1, -1});
    for (int k = 0; k < nCount; ++k) {
        auto g = given.find(k);
        auto u = firstUse.find(k);
        if (g != given.end()) {
            // A 'hit' line goes before the computed box and is taken as given, without adding the
            // offset of a piece.
            aBox[k] = g->second->box;
        } else if (bSource && static_cast<size_t>(k) < aSource.size() && aSource[k].bSprite) {
            // A source sprite that no piece shows still gets a box, at offset 0, 0; if that fails,
            // the message names the 'sprites' line for want of a piece.
            int x = u != firstUse.end() ? u->second.x : 0;
            int y = u != firstUse.end() ? u->second.y : 0;
            if (!OpaqueBounds(aSource[k], x, y, aBox[k]))
                PackFail(m.sPath, u != firstUse.end() ? u->second.nLine : m.nSpritesLine,
                         "the hit box of sprite " + std::to_string(k) +
                             " does not fit 16-bit coordinates");
        } else if (u != firstUse.end()) {
            // Reached only without a source: with one, Resolve lets through nothing but its
            // sprites, and the branch above handles those.
            PackFail(m.sPath, u->second.nLine,
                     "no hit box for sprite " + std::to_string(k) +
                         ": give its sprite pack ('sprites' line) or a 'hit' line");
        }
    }
    PACKENTRYDATA d;
    d.sName = "hits";
    d.bKind = PACK_HITS;
    d.aData = EncodeHitTable(aBox);
    return d;
}

// Also false for a folder, a missing file or one shorter than four bytes. ReadSpriteSource then
// goes on to ReadWholeFile, which reports the first two.
bool StartsWithPackMagic(const std::string& sPath) {
    if (IsFolder(sPath))
        return false;
    std::ifstream in(sPath, std::ios::binary);
    char a[4] = {};
    return in.read(a, 4) && memcmp(a, kabPackMagic, 4) == 0;
}

} // namespace

// The right and bottom edges are inclusive: opaque pixels in columns 1 to 2 of row 3, moved by
// (-2, -3), give left -1, top 0, right 0, bottom 0. When the result is false, box is left
// untouched.
bool OpaqueBounds(const SPRITEINFO& s, int x, int y, HITBOX& box) {
    int nLeft = INT_MAX, nTop = INT_MAX, nRight = INT_MIN, nBottom = INT_MIN;
    for (int py = 0; py < s.nH; ++py)
        for (int px = 0; px < s.nW; ++px)
            if (s.aOpaque[static_cast<size_t>(py) * s.nW + px]) {
                nLeft = std::min(nLeft, px);
                nRight = std::max(nRight, px);
                nTop = std::min(nTop, py);
                nBottom = std::max(nBottom, py);
            }
    // Without an opaque pixel the start values are still in place, and they would fail the 16-bit
    // check below.
    if (nRight < nLeft) {
        nLeft = nTop = 0;
        nRight = nBottom = -1;
    }
    long a[4] = {static_cast<long>(nLeft) + x, static_cast<long>(nTop) + y,
                 static_cast<long>(nRight) + x, static_cast<long>(nBottom) + y};
    for (long v : a)
        if (v < SHRT_MIN || v > SHRT_MAX)
            return false;
    box = {static_cast<short>(a[0]), static_cast<short>(a[1]), static_cast<short>(a[2]),
           static_cast<short>(a[3])};
    return true;
}

namespace {

// The sprites of a built pack, or of a sprite pack's manifest.
std::vector<SPRITEINFO> ReadSpriteSource(const std::string& sPath, const std::string& sFrom,
                                         int nLine) {
    std::vector<SPRITEINFO> a;
    // Both ways keep one element per entry, in order, because the position in the result is the
    // sprite number. An entry that is not a sprite holds its place with bSprite false.
    if (!StartsWithPackMagic(sPath)) {
        std::vector<BYTE> aText = ReadWholeFile(sPath, sFrom, nLine);
        // A manifest is text: a file with zero bytes is neither a manifest nor one of our packs.
        if (std::find(aText.begin(), aText.end(), 0) != aText.end())
            PackFail(sFrom, nLine, sPath + ": neither a pack nor a manifest");
        MANIFEST m;
        std::string sError;
        // The parser's message is passed on as it is, without sFrom and nLine.
        if (!ParseManifest(sPath, std::string(aText.begin(), aText.end()), m, sError))
            throw PACKERROR(sError);
        // With animation packs refused, a source manifest never leads on to a further sprite
        // source.
        if (m.bAniPack)
            PackFail(sFrom, nLine, sPath + ": builds an animation pack, not a sprite pack");
        MAPCACHE maps;
        for (const auto& e : m.aEntry) {
            if (e.nKind == MANIFEST_SPRITE) {
                a.push_back(BuildSprite(m, e, maps).info);
            } else {
                SPRITEINFO s;
                s.sName = e.sName;
                a.push_back(s);
            }
        }
        return a;
    }
    CTDPL pack;
    if (!pack.Open(sPath.c_str()))
        PackFail(sFrom, nLine, sPath + ": not a readable pack");
    for (int k = 0; k < pack.GetTDN(); ++k) {
        SPRITEINFO s;
        s.sName = pack.GetName(k);
        if (pack.GetKind(k) == PACK_SPRITE) {
            tagSSPR* pSpr = pack.LoadSpr(k);
            std::vector<BYTE> aZero, aOne;
            // Decoded twice with different fills: a pixel that changes is not drawn.
            bool bOk = pSpr && DecodeSprite(pSpr, 0, aZero) && DecodeSprite(pSpr, 1, aOne);
            if (bOk) {
                s.bSprite = true;
                s.nW = pSpr->nW;
                s.nH = pSpr->nH;
                s.aIndex = aZero;
                s.aOpaque.resize(aZero.size());
                for (size_t i = 0; i < aZero.size(); ++i)
                    s.aOpaque[i] = aZero[i] == aOne[i];
            }
            // The size and pixels are copied by now. Releasing before the check frees the sprite
            // on the failing path too.
            ReleaseSpr(pSpr);
            if (!bOk)
                PackFail(sFrom, nLine,
                         sPath + ": entry " + std::to_string(k) + " is not a well-formed sprite");
        }
        a.push_back(std::move(s));
    }
    return a;
}

// The entries of the pack a manifest describes, the hit table last for an animation pack.
std::vector<PACKENTRYDATA> BuildPackEntries(const MANIFEST& mIn, const PACKWARN& warn) {
    // A copy, because HitTableEntry writes sprite numbers into the pieces and the caller's
    // manifest is const.
    MANIFEST m = mIn;
    std::vector<PACKENTRYDATA> aOut;
    MAPCACHE maps;
    // Makes one output entry per manifest entry, in the same order: the second pass relies on
    // aOut[i] matching m.aEntry[i]. Animations get just their name and kind here.
    for (const auto& e : m.aEntry) {
        PACKENTRYDATA d;
        d.sName = e.sName;
        if (e.nKind == MANIFEST_SPRITE) {
            d.bKind = PACK_SPRITE;
            d.aData = BuildSprite(m, e, maps).aEncoded;
        } else if (e.nKind == MANIFEST_RAW) {
            d.bKind = PACK_RAW;
            d.aData = ReadWholeFile(e.sPath, m.sPath, e.nLine);
        } else {
            d.bKind = PACK_ANI;
        }
        aOut.push_back(std::move(d));
    }
    if (!m.bAniPack)
        return aOut;
    std::vector<SPRITEINFO> aSource;
    bool bSource = !m.sSprites.empty();
    if (bSource)
        aSource = ReadSpriteSource(m.sSprites, m.sPath, m.nSpritesLine);
    // m goes in twice: its entries are changed through the second argument while the rest is read
    // through the first.
    PACKENTRYDATA hits = HitTableEntry(m, m.aEntry, aSource, bSource, warn);
    // The pieces now carry their sprite numbers: write the animations.
    for (size_t i = 0; i < m.aEntry.size(); ++i) {
        const MANIFESTENTRY& e = m.aEntry[i];
        if (e.nKind != MANIFEST_ANI)
            continue;
        PACKANI ani;
        ani.nDelay = static_cast<BYTE>(e.nTicks);
        ani.bUnexamined = e.bUnexamined;
        for (const auto& f : e.aFrame) {
            PACKFRAME pf = f.frame;
            // The frame's other settings are kept, but its pieces are rebuilt from f.aPiece, where
            // the resolved numbers are.
            pf.aPiece.clear();
            for (const auto& pc : f.aPiece)
                pf.aPiece.push_back(pc.piece);
            ani.aFrame.push_back(std::move(pf));
        }
        aOut[i].aData = EncodeAni(ani);
    }
    aOut.push_back(std::move(hits));
    return aOut;
}

} // namespace

bool BuildPackFile(const std::string& sManifest, const std::string& sOut, const PACKWARN& warn,
                   std::string& sError) {
    MANIFEST m;
    if (!ReadManifest(sManifest, m, sError))
        return false;
    // Writing the pack over one of its own sources would lose that source.
    std::vector<std::string> aInput = {sManifest, m.sSprites};
    for (const auto& e : m.aEntry) {
        aInput.push_back(e.sPath);
        aInput.push_back(e.sMap);
    }
    // An empty path stands for something the manifest does not use, such as a colour map or a
    // sprite pack.
    for (const auto& sIn : aInput)
        if (!sIn.empty() && SameFile(sOut, sIn)) {
            sError = PackMessage(sOut, 0, "would replace the input " + sIn);
            return false;
        }
    std::vector<PACKENTRYDATA> aEntry;
    std::vector<BYTE> aBytes;
    // The order matters: the file is touched only after every entry is built and the whole pack is
    // encoded in memory.
    return CatchPackError(sError, [&] { aEntry = BuildPackEntries(m, warn); }) &&
           EncodePack(aEntry, sOut, aBytes, sError) && WriteFileAtomically(sOut, aBytes, sError);
}
