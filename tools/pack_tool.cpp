// quill pack: build a pack from its manifest, list what a pack holds, extract its entries.
#include "packbuild.h"
#include "packformat.h"
#include "png.h"
#include "quill.h"
#include "tools/paths.h"

#include "platform/core/backend.h"
#include "platform/bitmap.h"
#include "platform/pack.h"
#include "platform/core/sprite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const char kUsage[] = "usage: quill pack build MANIFEST -o PACK\n"
                      "       quill pack list PACK\n"
                      "       quill pack extract PACK DIR [--map FILE.RGB]\n"
                      "The manifest language and the pack format: docs/pack.md.\n";

// Prints the reason, if there is one, and the usage to stderr. The result 2 marks a wrong command
// line, apart from 1 for work that failed.
int Usage(const char* pszWhy) {
    if (pszWhy)
        fprintf(stderr, "quill pack: %s\n", pszWhy);
    fputs(kUsage, stderr);
    return 2;
}

// Words for the listing; a kind outside the four known ones still gets a word, so List can print
// such an entry.
const char* KindName(int nKind) {
    switch (nKind) {
    case PACK_RAW:
        return "raw";
    case PACK_SPRITE:
        return "sprite";
    case PACK_ANI:
        return "animation";
    case PACK_HITS:
        return "hit table";
    }
    return "unknown";
}

// A name for the manifest language: always quoted, so blanks and '#' survive.
std::string Quote(const std::string& sCp949) {
    std::string s = "\"";
    for (char c : Cp949ToUtf8(sCp949)) {
        // Escapes the two characters that LINEPARSER::Split treats specially inside quotes, so a
        // name holding a quote or a backslash is read back unchanged.
        if (c == '"' || c == '\\')
            s += '\\';
        s += c;
    }
    return s + "\"";
}

// Reads the stored bytes of entry k through the pack's own file handle, moving its position. A
// failed seek or a short read gives an empty vector rather than a partly filled one.
std::vector<BYTE> ReadEntryData(const CTDPL& pack, int k) {
    std::vector<BYTE> a(static_cast<size_t>(pack.GetSize(k)));
    HFILE h = pack.GetHandle();
    if (_llseek(h, pack.GetDataAddr(k), FILE_BEGIN) != pack.GetDataAddr(k) ||
        _lread(h, a.data(), static_cast<UINT>(a.size())) != a.size())
        a.clear();
    return a;
}

// Opens the pack or prints why not. The folder test comes first so that a folder gets its own
// message instead of being called a damaged pack.
bool OpenPack(CTDPL& pack, const std::string& sPath) {
    if (IsFolder(sPath)) {
        fprintf(stderr, "%s: error: cannot open: %s\n", sPath.c_str(), strerror(EISDIR));
        return false;
    }
    if (pack.Open(sPath.c_str()))
        return true;
    // Open reports only success or failure, so a second look at the path tells a missing file from
    // one with unusable content.
    if (!std::filesystem::exists(sPath))
        fprintf(stderr, "%s: error: cannot open: no such file\n", sPath.c_str());
    else
        fprintf(stderr, "%s: error: not a pack, or a truncated or damaged one\n", sPath.c_str());
    return false;
}

int Build(int argc, char** argv) {
    std::string sManifest, sOut;
    for (int i = 0; i < argc; ++i) {
        // An -o in last place has no value to take, so it falls through to the next test and is
        // reported as an unknown option. If -o is given more than once, the last one counts.
        if (!strcmp(argv[i], "-o") && i + 1 < argc)
            sOut = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1])
            return Usage((std::string("unknown option ") + argv[i]).c_str());
        else if (sManifest.empty())
            sManifest = argv[i];
        else
            return Usage("build takes one manifest");
    }
    if (sManifest.empty() || sOut.empty())
        return Usage("build needs a manifest and -o PACK");
    std::string sError;
    // The callback prints the messages BuildPackFile passes on while it works; the reason for a
    // failure arrives separately in sError.
    if (!BuildPackFile(
            sManifest, sOut, [](const std::string& s) { fprintf(stderr, "%s\n", s.c_str()); },
            sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    return 0;
}

// Prints each entry with its details to stdout and problems to stderr. A damaged entry is counted
// and the listing goes on, so one run shows all of them; the result is 1 if there was at least
// one.
int List(int argc, char** argv) {
    if (argc != 1)
        return Usage("list takes one pack");
    std::string sPath = argv[0];
    CTDPL pack;
    if (!OpenPack(pack, sPath))
        return 1;
    int nBad = 0;
    auto Bad = [&](int k, const std::string& s) {
        fprintf(stderr, "%s: error: entry %d: %s\n", sPath.c_str(), k, s.c_str());
        ++nBad;
    };
    printf("%s: %d entries\n", sPath.c_str(), pack.GetTDN());
    for (int k = 0; k < pack.GetTDN(); ++k) {
        int nKind = pack.GetKind(k);
        // The line is left open here, and each branch below ends it with the details of its kind
        // or with the word damaged.
        printf("entry %d: %s %s, offset %ld, %ld bytes", k, KindName(nKind),
               Quote(pack.GetName(k)).c_str(), pack.GetAddr(k), pack.GetSize(k));
        std::vector<BYTE> a = ReadEntryData(pack, k);
        std::string sError;
        if (nKind == PACK_SPRITE) {
            // Sprites go through the pack's own loader, so the listing judges them by what that
            // loader accepts; the bytes in a serve the animation and hit table decoders.
            tagSSPR* pSpr = pack.LoadSpr(k);
            if (pSpr)
                printf(", %dx%d\n", pSpr->nW, pSpr->nH);
            else
                printf(", damaged\n");
            if (!pSpr)
                Bad(k, "not a well-formed sprite");
            ReleaseSpr(pSpr);
        } else if (nKind == PACK_ANI) {
            PACKANI ani;
            if (!DecodeAni(a.data(), a.size(), ani, sError)) {
                printf(", damaged\n");
                Bad(k, sError);
                continue;
            }
            printf(", %zu frames, %d ticks per frame\n", ani.aFrame.size(), ani.nDelay);
            for (size_t f = 0; f < ani.aFrame.size(); ++f) {
                const PACKFRAME& fr = ani.aFrame[f];
                printf("  frame %zu: %zu pieces", f, fr.aPiece.size());
                if (!fr.sSound.empty())
                    printf(", sound %s", Quote(fr.sSound).c_str());
                if (fr.bSpare)
                    printf(", spare %d", fr.bSpare);
                printf("\n");
                for (size_t p = 0; p < fr.aPiece.size(); ++p) {
                    const PACKPIECE& pc = fr.aPiece[p];
                    printf("    piece %zu: sprite %d, x %d, y %d, trans %d\n", p, pc.nSpr, pc.x,
                           pc.y, pc.nTrans);
                }
            }
        } else if (nKind == PACK_HITS) {
            std::vector<HITBOX> aBox;
            if (!DecodeHitTable(a.data(), a.size(), aBox, sError)) {
                printf(", damaged\n");
                Bad(k, sError);
                continue;
            }
            printf(", %zu boxes\n", aBox.size());
            for (size_t i = 0; i < aBox.size(); ++i)
                printf("  box %zu: left %d, top %d, right %d, bottom %d\n", i, aBox[i].left,
                       aBox[i].top, aBox[i].right, aBox[i].bottom);
        } else {
            printf("\n");
        }
    }
    return nBad ? 1 : 0;
}

// A file name for an entry: its name without folders or control bytes, made unique.
std::string FileName(const std::string& sCp949, int k, const char* pszExt,
                     std::set<std::string>& used) {
    std::string s;
    // Bytes of 128 and above are negative where char is signed; the test c >= 0 keeps them from
    // being taken for control bytes, so UTF-8 letters survive. A name a/b becomes a_b.
    for (char c : Cp949ToUtf8(sCp949))
        s += (c == '/' || c == '\\' || (c >= 0 && c < 32) || c == '"') ? '_' : c;
    // These names would stand for nothing or for a folder, so entry 5 becomes entry5 plus the
    // extension.
    if (s.empty() || s == "." || s == "..")
        s = "entry" + std::to_string(k);
    std::string sFile = s + pszExt;
    // Names are compared in lower case because some file systems do not tell Hero.png from
    // hero.png; if entry 7 is the second of the two, it is written as hero-7.png.
    auto Lower = [](std::string t) {
        for (auto& c : t)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return t;
    };
    // pack.manifest is reserved for the manifest that Extract writes last into the same folder; a
    // raw entry of that name gets its number added.
    if (used.count(Lower(sFile)) || Lower(sFile) == "pack.manifest")
        sFile = s + "-" + std::to_string(k) + pszExt;
    used.insert(Lower(sFile));
    return sFile;
}

// Writes the entries as files and builds a manifest beside them. A sprite or raw entry gets its
// manifest line only after its file is written, so the manifest names no file that failed.
// Failures are counted and the remaining entries still handled.
int Extract(int argc, char** argv) {
    std::string sPath, sDir, sMap;
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "--map") && i + 1 < argc)
            sMap = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1])
            return Usage((std::string("unknown option ") + argv[i]).c_str());
        else if (sPath.empty())
            sPath = argv[i];
        else if (sDir.empty())
            sDir = argv[i];
        else
            return Usage("extract takes a pack and a folder");
    }
    if (sPath.empty() || sDir.empty())
        return Usage("extract needs a pack and a folder");
    PALENTRY aPal[256];
    // Without a colour map the PNGs get a grey ramp, index 100 showing as grey 100. The pixels are
    // indices either way, so the map changes how the picture looks and not the index data.
    for (int i = 0; i < 256; ++i)
        aPal[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    if (!sMap.empty()) {
        CRGBMAP map;
        if (!map.Load(sMap.c_str())) {
            fprintf(stderr, "%s: error: cannot load the colour map\n", sMap.c_str());
            return 1;
        }
        memcpy(aPal, map.aPal, sizeof(aPal));
    }
    CTDPL pack;
    if (!OpenPack(pack, sPath))
        return 1;
    std::error_code ec;
    // Done after the colour map and the pack have loaded, so a wrong path leaves no new folder
    // behind. A folder that already exists is no error.
    std::filesystem::create_directories(sDir, ec);
    if (ec) {
        fprintf(stderr, "%s: error: cannot make the folder: %s\n", sDir.c_str(),
                ec.message().c_str());
        return 1;
    }
    bool bAniPack = false;
    // One animation or hit table is enough to make it an animation pack. The manifest states the
    // kind outright, so the parser does not have to work it out from the entries.
    for (int k = 0; k < pack.GetTDN(); ++k)
        bAniPack = bAniPack || pack.GetKind(k) == PACK_ANI || pack.GetKind(k) == PACK_HITS;
    std::string sManifest = "# Extracted from " + sPath + " by quill pack extract.\n";
    sManifest += bAniPack ? "pack animations\n" : "pack sprites\n";
    // Hit lines are gathered apart and appended after all entries.
    std::string sHits;
    std::set<std::string> used;
    // Entries may carry the name of the pack or of the colour map: those are never written over.
    const std::vector<std::string> aInput = {sPath, sMap};
    int nBad = 0;
    auto Bad = [&](const std::string& s) {
        fprintf(stderr, "%s: error: %s\n", sPath.c_str(), s.c_str());
        ++nBad;
    };
    auto Warn = [&](int k, const std::string& s) {
        fprintf(stderr, "%s: warning: entry %d: %s\n", sPath.c_str(), k, s.c_str());
    };
    for (int k = 0; k < pack.GetTDN(); ++k) {
        int nKind = pack.GetKind(k);
        std::string sName = pack.GetName(k);
        std::vector<BYTE> a = ReadEntryData(pack, k);
        std::string sError;
        if (nKind == PACK_SPRITE) {
            tagSSPR* pSpr = pack.LoadSpr(k);
            std::vector<BYTE> aZero, aOne;
            // The sprite is decoded over background 0 and again over background 1. A drawn pixel
            // comes out the same both times, such as 5 and 5, while an undrawn one shows the
            // background, 0 and 1; comparing the two tells them apart even where the drawn colour
            // is 0 or 1.
            bool bOk = pSpr && DecodeSprite(pSpr, 0, aZero) && DecodeSprite(pSpr, 1, aOne);
            int nW = pSpr ? pSpr->nW : 0, nH = pSpr ? pSpr->nH : 0;
            // The size was copied just before, because pSpr may not be used after this line.
            ReleaseSpr(pSpr);
            if (!bOk) {
                Bad("entry " + std::to_string(k) + ": not a well-formed sprite");
                continue;
            }
            // Undrawn pixels get the first index no drawn pixel uses.
            std::vector<bool> aUsed(256);
            bool bClear = false;
            for (size_t i = 0; i < aZero.size(); ++i) {
                if (aZero[i] == aOne[i])
                    aUsed[aZero[i]] = true;
                else
                    bClear = true;
            }
            int nClear = 0;
            // If the drawn pixels use 0, 1 and 3, this stops at 2. It ends at 256 when each index
            // is drawn.
            while (nClear < 256 && aUsed[nClear])
                ++nClear;
            if (nClear == 256) {
                // A fully drawn sprite loses nothing here, so the warning is given only when there
                // are undrawn pixels to tell apart.
                if (bClear)
                    Warn(k, "every colour is drawn, so see-through pixels are written as 0");
                nClear = 0;
            }
            // aZero becomes the picture to write; it must be compared with aOne pixel by pixel
            // before its own value is replaced.
            for (size_t i = 0; i < aZero.size(); ++i)
                if (aZero[i] != aOne[i])
                    aZero[i] = static_cast<BYTE>(nClear);
            std::string sFile = FileName(sName, k, ".png", used);
            std::string sError2;
            // Both sides must be at least one pixel for a PNG, so such a sprite is counted as a
            // failure and gets no manifest line.
            if (nW == 0 || nH == 0) {
                Bad("entry " + std::to_string(k) + ": a sprite without pixels cannot be a PNG");
                continue;
            }
            if (OutputIsInput(sDir + "/" + sFile, aInput)) {
                ++nBad;
                continue;
            }
            if (!WritePngIndexed(sDir + "/" + sFile, nW, nH, aZero.data(), aPal, sError2, nClear)) {
                Bad(sError2);
                continue;
            }
            sManifest += "sprite " + Quote(sName) + " " + Quote(sFile) +
                         " transparent=" + std::to_string(nClear) + "\n";
        } else if (nKind == PACK_ANI) {
            PACKANI ani;
            if (!DecodeAni(a.data(), a.size(), ani, sError)) {
                Warn(k, "the animation is damaged (" + sError + "); written as a raw entry");
                // Changing the kind instead of skipping the entry sends it past the hit table test
                // to the raw branch below, which keeps its bytes.
                nKind = PACK_RAW;
            } else {
                if (ani.bUnexamined || !ani.aExtra.empty())
                    Warn(k, "header byte 4 and the extra block are not kept");
                // The manifest parser takes ticks from 1 to 255, so a stored 0 has to be pointed
                // out to the user.
                if (ani.nDelay == 0)
                    Warn(k, "0 ticks per frame; the manifest asks for 1 or more");
                sManifest +=
                    "animation " + Quote(sName) + " ticks=" + std::to_string(ani.nDelay) + "\n";
                for (const auto& f : ani.aFrame) {
                    sManifest += "  frame";
                    if (!f.sSound.empty())
                        sManifest += " sound=" + Quote(f.sSound);
                    if (f.bSpare)
                        sManifest += " spare=" + std::to_string(f.bSpare);
                    sManifest += "\n";
                    // Sprites are given by number, the form in which a decoded piece holds them;
                    // SpriteRef reads such an argument back as a number.
                    for (const auto& pc : f.aPiece)
                        sManifest += "    piece " + std::to_string(pc.nSpr) +
                                     " x=" + std::to_string(pc.x) + " y=" + std::to_string(pc.y) +
                                     " trans=" + std::to_string(pc.nTrans) + "\n";
                }
                continue;
            }
        }
        if (nKind == PACK_HITS) {
            std::vector<HITBOX> aBox;
            // A hit table is turned into hit lines only as the last entry. Anywhere else, or when
            // it does not decode, it stays a raw entry and so keeps its place among the others.
            if (k != pack.GetTDN() - 1 || !DecodeHitTable(a.data(), a.size(), aBox, sError)) {
                Warn(k, k != pack.GetTDN() - 1 ? "a hit table before the last entry"
                                               : "the hit table is damaged (" + sError + ")");
                Warn(k, "written as a raw entry");
                nKind = PACK_RAW;
            } else {
                // The position of a box in the table is its sprite number, so the third box
                // becomes a line starting with "hit 2".
                for (size_t i = 0; i < aBox.size(); ++i)
                    sHits += "hit " + std::to_string(i) + " " + std::to_string(aBox[i].left) + " " +
                             std::to_string(aBox[i].top) + " " + std::to_string(aBox[i].right) +
                             " " + std::to_string(aBox[i].bottom) + "\n";
                continue;
            }
        }
        // Reached by raw entries, unknown kinds, and the damaged or misplaced entries turned into
        // raw ones above. Those were already warned about, so only a kind still different from
        // PACK_RAW is reported here.
        if (nKind != PACK_SPRITE) {
            if (nKind != PACK_RAW)
                Warn(k, "unknown kind " + std::to_string(nKind) + "; written as a raw entry");
            // No extension is added: the entry's name is all that is known about its content.
            std::string sFile = FileName(sName, k, "", used);
            if (OutputIsInput(sDir + "/" + sFile, aInput)) {
                ++nBad;
                continue;
            }
            if (!WriteFileAtomically(sDir + "/" + sFile, a, sError)) {
                fprintf(stderr, "%s\n", sError.c_str());
                ++nBad;
                continue;
            }
            sManifest += "raw " + Quote(sName) + " " + Quote(sFile) + "\n";
        }
    }
    sManifest += sHits;
    if (OutputIsInput(sDir + "/pack.manifest", aInput))
        return 1;
    std::string sError;
    // Written last, when each line is settled, and also when some entries failed; the result is
    // then still 1.
    if (!WriteFileAtomically(sDir + "/pack.manifest",
                             std::vector<BYTE>(sManifest.begin(), sManifest.end()), sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    return nBad ? 1 : 0;
}

} // namespace

// Expects the subcommand in argv[1] and hands on the arguments after it. Help that was asked for
// goes to stdout with result 0, while a missing or unknown command prints the usage to stderr with
// result 2.
int QuillPack(int argc, char** argv) {
    if (argc < 2 || !strcmp(argv[1], "--help") || !strcmp(argv[1], "-h")) {
        if (argc >= 2) {
            fputs(kUsage, stdout);
            return 0;
        }
        return Usage(nullptr);
    }
    // Looked for before the dispatch, because Build and Extract would call --help an unknown
    // option and List would take it for the name of a pack.
    if (QuillAsksForHelp(argc - 2, argv + 2)) {
        fputs(kUsage, stdout);
        return 0;
    }
    std::string sCmd = argv[1];
    if (sCmd == "build")
        return Build(argc - 2, argv + 2);
    if (sCmd == "list")
        return List(argc - 2, argv + 2);
    if (sCmd == "extract")
        return Extract(argc - 2, argv + 2);
    return Usage(("unknown command '" + sCmd + "'").c_str());
}
