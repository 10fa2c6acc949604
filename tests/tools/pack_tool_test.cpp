// quill pack build, list and extract, run as the real program on manifests and pictures written
// here; the packs are read back with the library's pack reader and the game's animation code.
#include "platform/core/backend.h"
#include "platform/pack.h"
#include "platform/core/rgbfile.h"
#include "platform/core/sprite.h"
#include "sprite/ani.h"
#include "sprite/aniframe.h"
#include "sprite/anipack.h"
#include "sprite/anipiece.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "tools/png.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <set>
#include <sys/stat.h>

namespace {

// LoadSpr hands out a sprite that has to go back through ReleaseSpr, not plain delete. As the
// deleter of a unique_ptr this happens on whichever path leaves Drawn.
struct SPRITEDELETER {
    void operator()(tagSSPR* p) const { ReleaseSpr(p); }
};
using SPRITEPTR = std::unique_ptr<tagSSPR, SPRITEDELETER>;

// Reads two bytes, low byte first. The casts to BYTE matter where char is signed: without them a
// byte such as 0xFC would be widened to a negative int and its high bits would spoil the sum. The
// index is not checked, so at + 1 must lie inside the string.
unsigned U16(const std::string& s, size_t at) {
    return static_cast<BYTE>(s[at]) | static_cast<BYTE>(s[at + 1]) << 8;
}
// The same two bytes taken as signed: FC FF reads as 65532 through U16 and becomes -4 here, which
// is how negative offsets and box edges are compared.
short I16(const std::string& s, size_t at) {
    return static_cast<short>(U16(s, at));
}
// The low word comes first. U16 returns unsigned, so a high word of 0x8000 or more can be shifted
// by 16 without running into a sign bit.
DWORD U32(const std::string& s, size_t at) {
    return U16(s, at) | U16(s, at + 2) << 16;
}

// Pixels of a sprite as drawn: fill where nothing is drawn (fill is an index no test uses).
constexpr int kClear = 222;
// Filling with kClear instead of 0 lets a test tell a pixel that is not drawn from one drawn with
// index 0. The checks are EXPECT because the ASSERT macros need a function that returns void. pW
// and pH are optional.
std::vector<BYTE> Drawn(CTDPL& pack, int k, int* pW = nullptr, int* pH = nullptr) {
    SPRITEPTR spr(pack.LoadSpr(k));
    EXPECT_TRUE(spr) << "entry " << k;
    std::vector<BYTE> px;
    // An entry that fails to load gives an empty vector, so the caller's comparison fails as well
    // and the run goes on without touching a null sprite.
    if (!spr)
        return px;
    EXPECT_TRUE(DecodeSprite(spr.get(), kClear, px));
    if (pW)
        *pW = spr->nW;
    if (pH)
        *pH = spr->nH;
    return px;
}

// Collects the paths of files and folders at every depth. A directory walk has no fixed order; the
// set sorts the paths, so two snapshots can be compared with ==.
std::set<std::string> Files(const std::string& sDir) {
    std::set<std::string> s;
    for (auto& e : std::filesystem::recursive_directory_iterator(sDir))
        s.insert(e.path().string());
    return s;
}

// An 8-bit grey PNG, which the builder reads as indexed with the grey level as the index.
void WriteGreyPicture(const std::string& sPath, int nW, int nH, const std::vector<BYTE>& px) {
    // Written with libpng directly, as a grey PNG has no palette and so is a different input from
    // the indexed pictures the other helpers make.
    FILE* f = fopen(sPath.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, nW, nH, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding, so row y starts at y * nW and px has to hold nW * nH bytes.
    for (int y = 0; y < nH; ++y)
        png_write_row(png, const_cast<BYTE*>(px.data() + y * nW));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

// A colour map: 0 black, 1 red, 2 green, 3 blue, 4 white, the rest a mid grey.
void WriteMap(const std::string& sPath) {
    PALENTRY a[256];
    // The whole table is filled first and the five named colours are set after it. Indices 5 to
    // 255 stay equal, and the tests expect a greyish pixel to get 5, the lowest of them.
    for (auto& e : a)
        e = {128, 128, 128, 0};
    a[0] = {0, 0, 0, 0};
    a[1] = {255, 0, 0, 0};
    a[2] = {0, 255, 0, 0};
    a[3] = {0, 0, 255, 0};
    a[4] = {255, 255, 255, 0};
    std::vector<BYTE> bytes = EncodeRgbMap(a);
    std::ofstream(sPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Googletest makes a new fixture object for every TEST_F, so each test works in a folder of its
// own and can reuse names such as b.tdp or out.
class PackToolTest : public HeadlessTest {
  protected:
    // A sprite pack of three entries and its animation pack: the fixture most tests share.
    void MakeHeroPacks() {
        // The assertions here leave only this function. They mark the running test as failed but
        // do not end it.
        ASSERT_EQ(mkdir((dir / "pics").c_str(), 0755), 0);
        // stand: opaque from (1,1) to (2,2); swing: opaque at (0,0) and (3,1).
        WriteIndexedPicture(dir / "pics/stand.png", 4, 3, {0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 7, 0});
        WriteIndexedPicture(dir / "pics/swing.png", 4, 2, {9, 0, 0, 0, 0, 0, 0, 9});
        dir.Write("note.txt", "hello");
        // This pack has to exist before hero.ani is built, since that manifest names it. A raw
        // entry takes a number like a sprite does: stand is 0, note is 1 and swing is 2, which is
        // why swing can be called "piece 2" below.
        sSprites = MakePack(dir, "hero.spr",
                            "pack sprites\n"
                            "sprite stand pics/stand.png\n"
                            "raw note note.txt\n"
                            "sprite swing pics/swing.png\n");
        // stand is shown twice at the same offset, so its hit box is not in doubt. Its opaque area
        // (1,1) to (2,2) moved by (-10,-20) gives the box -9, -19, -8, -18. The swing piece gives
        // 3, -4, 6, -3.
        sAnims = MakePack(dir, "hero.ani",
                          "sprites hero.spr\n"
                          "animation walk ticks=4\n"
                          "  frame sound=step.wav spare=6\n"
                          "    piece stand x=-10 y=-20\n"
                          "    piece 2 x=3 y=-4 trans=8\n"
                          "  frame\n"
                          "animation idle\n"
                          "  frame\n"
                          "    piece 0 x=-10 y=-20\n");
    }

    TempDir dir;
    std::string sSprites;
    std::string sAnims;
};

TEST_F(PackToolTest, ListShowsEntriesFramesPiecesSoundsAndHitTable) {
    MakeHeroPacks();
    // Failure checks in these tests append the program's output, so a mismatch shows what was
    // really printed.
    RUNRESULT r = RunQuill({"pack", "list", sSprites});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_NE(r.sOut.find("3 entries"), std::string::npos) << r.sOut;
    EXPECT_NE(r.sOut.find("entry 0: sprite \"stand\""), std::string::npos) << r.sOut;
    EXPECT_NE(r.sOut.find(", 4x3\n"), std::string::npos) << r.sOut;
    EXPECT_NE(r.sOut.find("entry 1: raw \"note\""), std::string::npos) << r.sOut;
    EXPECT_NE(r.sOut.find(", 5 bytes\n"), std::string::npos) << r.sOut;
    EXPECT_NE(r.sOut.find("entry 2: sprite \"swing\""), std::string::npos) << r.sOut;

    r = RunQuill({"pack", "list", sAnims});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // Several of these values are in no manifest line: trans 15 and 1 tick per frame are the
    // defaults, and the hit table "hits" is added by the builder as the last entry. It has 3 boxes
    // because the raw entry gets one too.
    for (const char* psz : {"entry 0: animation \"walk\"", "2 frames, 4 ticks per frame",
                            "  frame 0: 2 pieces, sound \"step.wav\", spare 6\n",
                            "    piece 0: sprite 0, x -10, y -20, trans 15\n",
                            "    piece 1: sprite 2, x 3, y -4, trans 8\n", "  frame 1: 0 pieces\n",
                            "entry 1: animation \"idle\"", "1 frames, 1 ticks per frame",
                            "entry 2: hit table \"hits\"", "3 boxes",
                            "  box 0: left -9, top -19, right -8, bottom -18\n"})
        EXPECT_NE(r.sOut.find(psz), std::string::npos) << psz << "\n" << r.sOut;
}

TEST_F(PackToolTest, ListOfADamagedPackFails) {
    // Twelve bytes are a bare header: the count at offset 8 says 5 entries, but the file ends
    // before the first offset. The length is passed because the text holds zero bytes and would
    // otherwise be cut at the first of them.
    dir.Write("junk.tdp", std::string("TDPL\x01\x00\x00\x00\x05\x00\x00\x00", 12));
    RUNRESULT r = RunQuill({"pack", "list", dir / "junk.tdp"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find(dir / "junk.tdp" + ": error:"), std::string::npos) << r.sErr;
    // A file that does not exist ends with the same exit code as a damaged one; only the message
    // differs.
    r = RunQuill({"pack", "list", dir / "none.tdp"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("none.tdp: error: cannot open"), std::string::npos) << r.sErr;
}

TEST_F(PackToolTest, ListOfAPackWithOneDamagedEntryShowsItAndFails) {
    dir.Write("b.bin", "raw bytes");
    std::string sPack = MakePack(dir, "b.tdp", "pack sprites\nraw blob b.bin\n");
    // The raw entry's kind byte (after the header, one offset and the name) made a sprite's.
    std::string s = ReadFile(sPack);
    // The header takes 12 bytes and the single offset 4, so the entry starts at 16: length byte at
    // 16, "blob" at 17 to 20, kind byte at 21. The literal is split because "\x04b" would be read
    // as one hex escape, and the length 6 keeps the closing zero, which is the raw kind.
    ASSERT_EQ(s.substr(16, 6), std::string("\x04"
                                           "blob\0",
                                           6));
    s[21] = 1;
    dir.Write("b.tdp", s);
    // The damage does not stop the listing: the entry still appears on standard output with its
    // offset and size, while the reason goes to standard error and the exit code becomes 1.
    RUNRESULT r = RunQuill({"pack", "list", sPack});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sOut,
              sPack + ": 1 entries\nentry 0: sprite \"blob\", offset 16, 9 bytes, damaged\n");
    EXPECT_EQ(r.sErr, sPack + ": error: entry 0: not a well-formed sprite\n");
    // The same entry made an animation's.
    s[21] = 2;
    // s still holds the whole pack, so only the kind byte differs from the file tested above. The
    // reason in the message changes with the kind that the entry claims to be.
    dir.Write("b.tdp", s);
    r = RunQuill({"pack", "list", sPack});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sOut,
              sPack + ": 1 entries\nentry 0: animation \"blob\", offset 16, 9 bytes, damaged\n");
    EXPECT_EQ(r.sErr, sPack + ": error: entry 0: not an ANI header\n");
}

TEST_F(PackToolTest, ExtractWritesADamagedAnimationAsARawEntryWithOneWarning) {
    dir.Write("b.bin", "raw bytes");
    std::string sPack = MakePack(dir, "b.tdp", "pack sprites\nraw blob b.bin\n");
    std::string s = ReadFile(sPack);
    // The nine bytes of text stay as they are, so the entry claims to be an animation but does not
    // begin with an ANI header.
    s[21] = 2; // the kind byte of the only entry: an animation
    dir.Write("b.tdp", s);
    RUNRESULT r = RunQuill({"pack", "extract", sPack, dir / "out"});
    // Unlike list, extract treats this damage as a warning and ends with 0, because the bytes can
    // still be saved unchanged.
    EXPECT_EQ(r.nExit, 0);
    EXPECT_EQ(r.sErr, sPack + ": warning: entry 0: the animation is damaged (not an ANI header); "
                              "written as a raw entry\n");
    EXPECT_EQ(ReadFile(dir / "out/blob"), "raw bytes");
    // The manifest is headed "pack animations" although its only line is a raw one: the kind
    // stored in the entry decides the heading, not the way it was written out.
    EXPECT_EQ(ReadFile(dir / "out/pack.manifest"),
              "# Extracted from " + sPack +
                  " by quill pack extract.\npack animations\nraw \"blob\" \"blob\"\n");
}

TEST_F(PackToolTest, ManifestWordsMayBeSeparatedByTabsAndLinesEndInCrLf) {
    dir.Write("b.bin", "raw bytes");
    // Mixes a tab between words, a tab before the first word, runs of blanks and tabs, and a blank
    // before the line end. A carriage return left on the last word would become part of the file
    // name, and b.bin would not be found.
    std::string sPack = MakePack(dir, "b.tdp", "pack\tsprites\r\n\traw \t blob\tb.bin \r\n");
    RUNRESULT r = RunQuill({"pack", "list", sPack});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_EQ(r.sOut, sPack + ": 1 entries\nentry 0: raw \"blob\", offset 16, 9 bytes\n");
}

TEST_F(PackToolTest, ExtractWritesSpritesOnePixelWideOrHigh) {
    // The pixels are non-zero, so index 0, see-through by default, does not occur and the pictures
    // must come back complete.
    WriteIndexedPicture(dir / "tall.png", 1, 3, {4, 5, 6});
    WriteIndexedPicture(dir / "wide.png", 3, 1, {7, 8, 9});
    std::string sPack =
        MakePack(dir, "thin.spr", "pack sprites\nsprite tall tall.png\nsprite wide wide.png\n");
    RUNRESULT r = RunQuill({"pack", "extract", sPack, dir / "out"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    PNGPICTURE pic;
    std::string sError;
    ASSERT_TRUE(ReadPng(dir / "out/tall.png", pic, sError)) << sError;
    EXPECT_EQ(pic.nW, 1);
    EXPECT_EQ(pic.aPixels, (std::vector<BYTE>{4, 5, 6}));
    ASSERT_TRUE(ReadPng(dir / "out/wide.png", pic, sError)) << sError;
    EXPECT_EQ(pic.nH, 1);
    EXPECT_EQ(pic.aPixels, (std::vector<BYTE>{7, 8, 9}));
}

TEST_F(PackToolTest, ExtractThatCannotWriteItsManifestFails) {
    // The raw entry packs the manifest itself, which MakePack has written beside the pack, so no
    // other input file is needed.
    std::string sPack = MakePack(dir, "b.tdp", "pack sprites\nraw blob b.tdp.manifest\n");
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((dir / "out/pack.manifest").c_str(), 0777), 0);
    // A folder standing where the manifest should go makes the write fail. The file inside it also
    // keeps the folder from being removed or replaced by a rename, as neither works on a folder
    // that is not empty.
    dir.Write("out/pack.manifest/keep", "x");
    RUNRESULT r = RunQuill({"pack", "extract", sPack, dir / "out"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find(dir / "out/pack.manifest"), std::string::npos) << r.sErr;
    // An exact match: the failure gives this one line and no more. The reason is the system's own
    // text for the error.
    EXPECT_EQ(r.sErr, dir / "out/pack.manifest: error: cannot write: Is a directory\n");
    // The entry is on disk even though the manifest failed, so a failed extract may leave files
    // behind.
    EXPECT_EQ(ReadFile(dir / "out/blob"), "pack sprites\nraw blob b.tdp.manifest\n");
}

TEST_F(PackToolTest, FilesThatCannotBeWrittenAreNamedWithTheReason) {
    std::string sPack = MakePack(dir, "b.tdp", "pack sprites\nraw blob b.tdp.manifest\n");
    dir.Write("blob.bin", "b");
    dir.Write("m.manifest", "pack sprites\nraw blob blob.bin\n");
    // A pack into a folder that does not exist, and an entry whose file is a folder.
    RUNRESULT r = RunQuill({"pack", "build", dir / "m.manifest", "-o", dir / "none/m.tdp"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "none/m.tdp: error: cannot write: No such file or directory\n");
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((dir / "out/blob").c_str(), 0777), 0);
    dir.Write("out/blob/keep", "x");
    r = RunQuill({"pack", "extract", sPack, dir / "out"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "out/blob: error: cannot write: Is a directory\n");
    // The folder in the way must be left as it was, with its contents.
    EXPECT_EQ(ReadFile(dir / "out/blob/keep"), "x");
}

TEST_F(PackToolTest, ExtractedFileNamesKeepBlanksAndReplaceSlashesQuotesAndControls) {
    dir.Write("b.bin", "raw bytes");
    // Once the C++ escapes are undone, the second name reads a/b\\c\"d, a tab, then e. Inside
    // quotes the manifest has its own escapes for backslash and quote, and a tab belongs to the
    // name. Slash, backslash, quote and tab each become an underscore, giving a_b_c_d_e; the blank
    // in "my file" stays.
    std::string sPack = MakePack(
        dir, "b.tdp", "pack sprites\nraw \"my file\" b.bin\nraw \"a/b\\\\c\\\"d\te\" b.bin\n");
    RUNRESULT r = RunQuill({"pack", "extract", sPack, dir / "out"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_EQ(ReadFile(dir / "out/my file"), "raw bytes");
    EXPECT_EQ(ReadFile(dir / "out/a_b_c_d_e"), "raw bytes");
}

// Checks the raw bytes without using the pack reader, so a mistake shared by builder and reader
// cannot hide here. The positions build on each other: a wrong length early on shifts the later
// checks.
TEST_F(PackToolTest, AnimationEntryBytesFollowTheLayout) {
    MakeHeroPacks();
    std::string s = ReadFile(sAnims);
    ASSERT_EQ(s.substr(0, 4), "TDPL");
    ASSERT_EQ(U32(s, 8), 3u);
    // The offsets start right after the 12-byte header, four bytes for each entry: entry 0 at 12,
    // entry 1 at 16, entry 2 at 20.
    size_t nAt = U32(s, 12);
    ASSERT_EQ(s[nAt], 4);
    EXPECT_EQ(s.substr(nAt + 1, 4), "walk");
    EXPECT_EQ(s[nAt + 5], PACK_ANI);
    // Skips the length byte, four letters and the kind byte, which make 6, and then the 4-byte
    // entry size.
    size_t a = nAt + 6 + 4; // the entry data
    EXPECT_EQ(s.substr(a, 4), std::string("ANI\0", 4));
    EXPECT_EQ(s[a + 5], 0);
    EXPECT_EQ(U32(s, a + 8), 2u); // frames
    EXPECT_EQ(s[a + 12], 4);      // ticks per frame
    EXPECT_EQ(s[a + 13], 0);      // no extra block
    size_t f = a + 16;            // frame 0
    EXPECT_EQ(s[f], 8);           // sound name length
    EXPECT_EQ(s.substr(f + 1, 8), "step.wav");
    EXPECT_EQ(s[f + 9], 2);  // pieces
    EXPECT_EQ(s[f + 10], 6); // spare
    size_t p = f + 11;       // piece 1
    // Steps over piece 0. A piece record is nine bytes: sprite number 4, x 2, y 2 and trans 1.
    p += 9;
    EXPECT_EQ(U32(s, p), 2u);
    EXPECT_EQ(I16(s, p + 4), 3);
    EXPECT_EQ(I16(s, p + 6), -4);
    EXPECT_EQ(s[p + 8], 8);
    size_t f1 = p + 9; // frame 1: no sound, no pieces
    EXPECT_EQ(s.substr(f1, 3), std::string("\0\0\0", 3));
    // The size counts the data only, from the ANI header on: 16 for the header, 11 for the start
    // of frame 0, 18 for its two pieces and 3 for the empty frame make 48.
    EXPECT_EQ(U32(s, nAt + 6), f1 + 3 - a) << "entry size";

    // The hit table: the last entry, count then records of skipped word and four edges.
    size_t h = U32(s, 20);
    EXPECT_EQ(s[h + 5], PACK_HITS);
    // Length byte, name, kind byte and 4-byte size again, this time with the name length read from
    // the file.
    size_t d = h + 1 + s[h] + 5;
    EXPECT_EQ(U32(s, d), 3u);
    // A record is 12 bytes: the skipped word takes 4, then left, top, right and bottom take 2 each
    // at +4, +6, +8 and +10. swing is sprite 2, so its record starts 24 bytes after the count.
    EXPECT_EQ(I16(s, d + 4 + 12 * 2 + 4), 3 + 0);   // swing's left: 0 moved by x 3
    EXPECT_EQ(I16(s, d + 4 + 12 * 2 + 10), -4 + 1); // swing's bottom: 1 moved by y -4
}

TEST_F(PackToolTest, GameLoadsTheBuiltAnimationsAndHitTable) {
    MakeHeroPacks();
    ResetDataPathCache();
    CTDPL spr;
    ASSERT_TRUE(spr.Open(sSprites.c_str()));
    CANI* apAni[ANIPACK_SLOTS] = {};
    CTDPL* pAniPack = nullptr;
    HITTABLE* pHits = nullptr;
    // The game's loader takes the sprite pack already open and hands back three things: the
    // animations, put in the slot of their entry number, the animation pack and the hit table.
    ASSERT_TRUE(LoadAniPack(sAnims.c_str(), pAniPack, &spr, apAni, ANIPACK_SLOTS, pHits));
    ASSERT_TRUE(apAni[0] && apAni[1]);
    // Entry 2 is the hit table, so its slot stays null. Code that walks the slots has to allow for
    // gaps.
    EXPECT_EQ(apAni[2], nullptr);
    EXPECT_EQ(apAni[0]->nFrame, 2);
    EXPECT_EQ(apAni[0]->nDelay, 4);
    CANIFRAME* pFrame = apAni[0]->ppFrame[0];
    EXPECT_EQ(pFrame->bSpare, 6);
    ASSERT_EQ(pFrame->nPiece, 2);
    CANIPIECE* pPiece = pFrame->apPiece[1];
    EXPECT_EQ(pPiece->nSpr, 2);
    EXPECT_EQ(pPiece->x, 3);
    EXPECT_EQ(pPiece->y, -4);
    EXPECT_EQ(pPiece->nTrans, 8);
    // The animation pack stores no width or height. 4 and 2 are the size of swing.png, so the
    // piece has been tied to entry 2 of the sprite pack.
    EXPECT_EQ(pPiece->GetW(), 4);
    EXPECT_EQ(pPiece->GetH(), 2);
    EXPECT_EQ(apAni[0]->ppFrame[1]->nPiece, 0);
    ASSERT_TRUE(pHits);
    ASSERT_EQ(pHits->nCount, 3);
    const HITBOX* b = pHits->Get(0);
    // Right and bottom are inclusive: the opaque columns 1 and 2 moved by -10 give -9 and -8, not
    // -7.
    EXPECT_EQ(b->left, -9);
    EXPECT_EQ(b->top, -19);
    EXPECT_EQ(b->right, -8);
    EXPECT_EQ(b->bottom, -18);
    // What the loader returned belongs to the caller. The loop variable is a reference, so the
    // null is written into the array itself; deleting the slots that were never filled does
    // nothing.
    for (CANI*& p : apAni) {
        delete p;
        p = nullptr;
    }
    delete pAniPack;
    delete pHits;
}

TEST_F(PackToolTest, HitBoxesComeFromOpaquePixelsUnlessGiven) {
    // blank has no opaque pixel; dot is opaque at (2,1) only; block is opaque everywhere.
    WriteIndexedPicture(dir / "blank.png", 3, 3, std::vector<BYTE>(9, 0));
    WriteIndexedPicture(dir / "dot.png", 4, 2, {0, 0, 0, 0, 0, 0, 8, 0});
    WriteIndexedPicture(dir / "block.png", 2, 2, {1, 1, 1, 1});
    // The numbers follow the lines: blank 0, dot 1, block 2, the raw entry 3 and given 4. given
    // uses the same picture as block, so a different box can only come from its hit line.
    MakePack(dir, "s.spr",
             "sprite blank blank.png\nsprite dot dot.png\nsprite block block.png\n"
             "raw text blank.png\nsprite given block.png\n");
    // BuildPack returns the result of the run, so the warning can be read even though the build
    // succeeds.
    RUNRESULT r = BuildPack(dir, "a.ani",
                            "sprites s.spr\n"
                            "animation one\n"
                            "  frame\n"
                            "    piece dot x=100 y=-50\n"
                            "    piece blank x=7 y=8\n"
                            "  frame\n"
                            "    piece dot x=0 y=0\n" // another offset: a warning
                            "    piece given x=30 y=30\n"
                            "hit given -1 -2 3 4\n");
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    EXPECT_NE(r.sErr.find("a.ani.manifest:7: warning: sprite 1"), std::string::npos) << r.sErr;
    ResetDataPathCache();
    CTDPL pack;
    ASSERT_TRUE(pack.Open((dir / "a.ani").c_str()));
    // The builder puts the hit table last, so it is found from the entry count rather than by
    // name.
    HITTABLE* p = ReadHitTable(&pack, pack.GetTDN() - 1);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->nCount, 5);
    struct WANT {
        int nSpr;
        HITBOX box;
    };
    // An empty box has its right and bottom one less than its left and top: blank at (7,8) gives
    // 7, 8, 6, 7. The dot at (2,1) moved by (100,-50) gives (102,-49). Without its hit line, given
    // would be 30, 30, 31, 31.
    const WANT aWant[] = {
        {0, {7, 8, 6, 7}},         // nothing opaque: empty at the piece's offset
        {1, {102, -49, 102, -49}}, // the dot, moved by its first piece
        {2, {0, 0, 1, 1}},         // shown by no piece: where it is drawn unmoved
        {3, {0, 0, -1, -1}},       // a raw entry has no pixels
        {4, {-1, -2, 3, 4}},       // as given
    };
    // The sprite number is added to every message, as the four checks alone would not say which
    // row of the table failed.
    for (const WANT& w : aWant) {
        const HITBOX* b = p->Get(w.nSpr);
        EXPECT_EQ(b->left, w.box.left) << w.nSpr;
        EXPECT_EQ(b->top, w.box.top) << w.nSpr;
        EXPECT_EQ(b->right, w.box.right) << w.nSpr;
        EXPECT_EQ(b->bottom, w.box.bottom) << w.nSpr;
    }
    delete p;
}

TEST_F(PackToolTest, NamesMayBe255BytesInCodePage949AndNoMore) {
    dir.Write("b.bin", "raw bytes");
    // "가" is two bytes in code page 949.
    std::string sLong;
    // 127 letters of two bytes make 254, and the "a" added below fills the limit of 255, the most
    // that the one-byte name length can hold. One more Korean letter instead makes 256. The limit
    // applies to the converted name, not to the longer UTF-8 text in the manifest.
    for (int i = 0; i < 127; ++i)
        sLong += "가";
    std::string sPack = MakePack(dir, "b.tdp", "raw " + sLong + "a b.bin\n");
    RUNRESULT r = RunQuill({"pack", "list", sPack});
    EXPECT_NE(r.sOut.find("entry 0: raw \"" + sLong + "a\", "), std::string::npos) << r.sOut;
    r = BuildPack(dir, "c.tdp", "raw " + sLong + "가 b.bin\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "c.tdp.manifest:1: error: entry name '" + sLong +
                          "가' is longer than 255 bytes\n");
    // The refusal comes before an output file is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "c.tdp"));
}

TEST_F(PackToolTest, ComputedHitBoxesReachTheEdgesOfSixteenBits) {
    // A picture of a single pixel adds nothing to the offsets, so the box edges equal the piece's
    // x and y and sit exactly on the largest and smallest 16-bit values.
    WriteIndexedPicture(dir / "dot.png", 1, 1, {8});
    MakePack(dir, "s.spr", "sprite dot dot.png\n");
    RUNRESULT r = BuildPack(
        dir, "a.ani", "sprites s.spr\nanimation one\n  frame\n    piece dot x=32767 y=-32768\n");
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    r = RunQuill({"pack", "list", dir / "a.ani"});
    EXPECT_NE(r.sOut.find("  box 0: left 32767, top -32768, right 32767, bottom -32768\n"),
              std::string::npos)
        << r.sOut;
}

TEST_F(PackToolTest, WithoutASpritePackBoxesMustBeGiven) {
    // With no sprite pack there are no names and no pixels to measure: the piece is given by
    // number and its box by a hit line. The boxes are stored as written and not moved by the
    // piece's (100,-50).
    std::string sPack = MakePack(dir, "g.ani",
                                 "pack animations\n"
                                 "animation one\n"
                                 "  frame\n"
                                 "    piece 3 x=100 y=-50\n"
                                 "hit 3 1 2 3 4\n"
                                 "hit 1 5 6 7 8\n");
    std::string s = ReadFile(sPack);
    // Entry 1 is the hit table, after the one animation, so its offset is the second one, at 16.
    size_t h = U32(s, 16);
    size_t d = h + 1 + s[h] + 5;
    // The table reaches up to the highest sprite number in use: 3 gives four records, 0 to 3.
    // Numbers 0 and 2 have no line and get empty boxes.
    ASSERT_EQ(U32(s, d), 4u);
    EXPECT_EQ(I16(s, d + 4 + 12 * 3 + 4), 1);
    EXPECT_EQ(I16(s, d + 4 + 12 * 1 + 10), 8);
    EXPECT_EQ(I16(s, d + 4 + 12 * 0 + 8), -1) << "a sprite no line names: an empty box";
}

TEST_F(PackToolTest, SpriteManifestServesAsThePairedPack) {
    // The sprite manifest lives in its own folder; its picture paths start there.
    ASSERT_EQ(mkdir((dir / "art").c_str(), 0755), 0);
    WriteIndexedPicture(dir / "art/dot.png", 4, 2, {0, 0, 0, 0, 0, 0, 8, 0});
    dir.Write("art/s.manifest", "sprite dot dot.png\n");
    // The builder measures the dot from the manifest's picture without a finished sprite pack on
    // disk. dot.png exists only in art, so resolving it from the animation manifest's folder would
    // fail.
    std::string sFromManifest = MakePack(dir, "m.ani",
                                         "sprites art/s.manifest\n"
                                         "animation one\n  frame\n    piece dot x=5 y=5\n");
    // Builds the same manifest into a real pack, so both ways start from the same pictures.
    RUNRESULT r = RunQuill({"pack", "build", dir / "art/s.manifest", "-o", dir / "s.spr"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    std::string sFromPack = MakePack(dir, "p.ani",
                                     "sprites s.spr\n"
                                     "animation one\n  frame\n    piece dot x=5 y=5\n");
    // Equal bytes mean that the piece number and the hit box come out the same either way.
    EXPECT_EQ(ReadFile(sFromManifest), ReadFile(sFromPack));
}

TEST_F(PackToolTest, ExtractWritesPicturesAndFilesThatRebuildTheSamePack) {
    MakeHeroPacks();
    RUNRESULT r = RunQuill({"pack", "extract", sSprites, dir / "out"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    PNGPICTURE pic;
    std::string sError;
    ASSERT_TRUE(ReadPng(dir / "out/stand.png", pic, sError)) << sError;
    EXPECT_TRUE(pic.bIndexed);
    EXPECT_EQ(pic.aPixels, (std::vector<BYTE>{0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 7, 0}));
    EXPECT_EQ(pic.aAlpha[0], 0) << "the undrawn index is marked see-through";
    // With no colour map given, the palette entry has the value of its index, so 200 is simply
    // grey 200.
    EXPECT_EQ(pic.aPalette[200].peRed, 200) << "a grey ramp without a map";
    EXPECT_EQ(ReadFile(dir / "out/note"), "hello");
    r = RunQuill({"pack", "build", dir / "out/pack.manifest", "-o", dir / "again.spr"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // Comparing whole files covers names, entry order, kinds and sprite data at once.
    EXPECT_EQ(ReadFile(dir / "again.spr"), ReadFile(sSprites));

    r = RunQuill({"pack", "extract", sAnims, dir / "anims"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    r = RunQuill({"pack", "build", dir / "anims/pack.manifest", "-o", dir / "again.ani"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // This takes in the hit table too, so the extracted manifest must carry enough to give the
    // same boxes again.
    EXPECT_EQ(ReadFile(dir / "again.ani"), ReadFile(sAnims));
}

TEST_F(PackToolTest, ExtractGivesUndrawnPixelsAnIndexNoDrawnPixelUses) {
    // Index 0 is drawn here (index 3 is the see-through one).
    WriteIndexedPicture(dir / "z.png", 3, 1, {0, 3, 1});
    // With index 3 see-through, 0 and 1 are real colours. The extracted picture cannot use 0 for
    // the gap, and 2 is the lowest index that no drawn pixel has.
    std::string sPack = MakePack(dir, "z.spr", "sprite z z.png transparent=3\n");
    WriteMap(dir / "map.rgb");
    RUNRESULT r = RunQuill({"pack", "extract", sPack, dir / "out", "--map", dir / "map.rgb"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    PNGPICTURE pic;
    std::string sError;
    ASSERT_TRUE(ReadPng(dir / "out/z.png", pic, sError)) << sError;
    // The gap comes back as 2 and not as 3: the sprite records that the pixel is not drawn, not
    // which index the picture had there.
    EXPECT_EQ(pic.aPixels, (std::vector<BYTE>{0, 2, 1}));
    EXPECT_EQ(pic.aAlpha[2], 0);
    EXPECT_EQ(pic.aAlpha[0], 255);
    EXPECT_EQ(pic.aPalette[1].peRed, 255) << "the palette of the map";
    EXPECT_EQ(pic.aPalette[1].peGreen, 0);
    r = RunQuill({"pack", "build", dir / "out/pack.manifest", "-o", dir / "again.spr"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // The rebuild matches only if 2 is taken as see-through. The default 0 would turn the first
    // pixel into a gap.
    EXPECT_EQ(ReadFile(dir / "again.spr"), ReadFile(sPack));
}

TEST_F(PackToolTest, TransparentIndexComesFromOptionSettingPictureOrZero) {
    PALENTRY aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = {BYTE(i), 0, 0, 0};
    // A PNG that marks index 5 see-through.
    std::vector<BYTE> px = {0, 5, 7, 9};
    std::string sError;
    // The last argument marks an index see-through in the file itself; the PngTest cases leave it
    // out.
    ASSERT_TRUE(WritePngIndexed(dir / "t.png", 4, 1, px.data(), aPal, sError, 5)) << sError;
    WriteIndexedPicture(dir / "plain.png", 4, 1, px);
    WriteGreyPicture(dir / "grey.png", 4, 1, px);
    // The order of preference is option, setting, the picture's own mark, then 0. The setting acts
    // only on the lines after it: sprites a and d use the same picture, yet a loses index 5 and d
    // loses index 7.
    std::string sPack = MakePack(dir, "t.spr",
                                 "sprite a t.png\n"     // the picture's own: 5
                                 "sprite b plain.png\n" // nothing said: 0
                                 "sprite c grey.png\n"  // grey levels are indices: 0
                                 "transparent 7\n"      //
                                 "sprite d t.png\n"     // the setting: 7
                                 "sprite e t.png transparent=9\n");
    ResetDataPathCache();
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    // A short name keeps the expected rows readable. Each row below has its gap in exactly one
    // place.
    const BYTE C = kClear;
    EXPECT_EQ(Drawn(pack, 0), (std::vector<BYTE>{0, C, 7, 9}));
    EXPECT_EQ(Drawn(pack, 1), (std::vector<BYTE>{C, 5, 7, 9}));
    EXPECT_EQ(Drawn(pack, 2), (std::vector<BYTE>{C, 5, 7, 9}));
    EXPECT_EQ(Drawn(pack, 3), (std::vector<BYTE>{0, 5, C, 9}));
    EXPECT_EQ(Drawn(pack, 4), (std::vector<BYTE>{0, 5, 7, C}));
}

TEST_F(PackToolTest, RgbaPicturesMapToNearestColoursAndLowAlphaIsClear) {
    WriteMap(dir / "map.rgb");
    // Four bytes make a pixel: red, green, blue and alpha. The alphas 127 and 128 stand on the two
    // sides of the default threshold, and 200 falls just below the 201 set for the second sprite.
    WriteRgbaPicture(dir / "c.png", 6, 1,
                     {250, 10,  0,   255, // nearly red
                      0,   0,   240, 200, // nearly blue, alpha over the threshold
                      0,   255, 0,   127, // green but below the threshold: clear
                      0,   255, 0,   128, // green at the threshold: drawn
                      10,  10,  10,  255, // nearly black: index 0, and still drawn
                      120, 130, 125, 255});
    std::string sPack = MakePack(dir, "c.spr",
                                 "map map.rgb\n"
                                 "sprite c c.png\n"
                                 "sprite strict c.png alpha=201\n");
    ResetDataPathCache();
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    const BYTE C = kClear;
    // The near black pixel becomes index 0 and is still drawn, since alpha and not the index
    // decides what is clear here. The last pixel is nearest to grey 128, which fills indices 5 to
    // 255, and takes the first of them.
    EXPECT_EQ(Drawn(pack, 0), (std::vector<BYTE>{1, 3, C, 2, 0, 5}));
    // At alpha=201 the pixels with 200, 127 and 128 are clear, and only the three with 255 are
    // left.
    EXPECT_EQ(Drawn(pack, 1), (std::vector<BYTE>{1, C, C, C, 0, 5}));
}

TEST_F(PackToolTest, RgbaColoursThatDifferOnlyInBlueKeepTheirOwnIndices) {
    WriteMap(dir / "map.rgb");
    // Black and full blue share red, green and alpha. If the matching lost the blue byte, both
    // pixels would get the same index.
    WriteRgbaPicture(dir / "k.png", 2, 1, {0, 0, 0, 255, 0, 0, 255, 255});
    std::string sPack = MakePack(dir, "k.spr", "map map.rgb\nsprite k k.png\n");
    ResetDataPathCache();
    CTDPL pack;
    ASSERT_TRUE(pack.Open(sPack.c_str()));
    EXPECT_EQ(Drawn(pack, 0), (std::vector<BYTE>{0, 3}));
}

TEST_F(PackToolTest, RgbaPictureWithMoreColoursThanTheMapFails) {
    WriteMap(dir / "map.rgb");
    std::vector<BYTE> rgba;
    // Red counts from 0 to 255 and green goes to 1 for the last pixel, so i = 256 gives (0,1,0),
    // which differs from (0,0,0). That makes 257 different colours.
    for (int i = 0; i < 257; ++i)
        rgba.insert(rgba.end(), {BYTE(i % 256), BYTE(i / 256), 0, 255});
    WriteRgbaPicture(dir / "many.png", 257, 1, rgba);
    RUNRESULT r = BuildPack(dir, "m.spr", "map map.rgb\n\nsprite many.png\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("m.spr.manifest:3: error:"), std::string::npos) << r.sErr;
    EXPECT_NE(r.sErr.find("more colours"), std::string::npos) << r.sErr;
    EXPECT_FALSE(std::filesystem::exists(dir / "m.spr"));
    // One colour fewer builds.
    rgba.resize(256 * 4);
    WriteRgbaPicture(dir / "many.png", 256, 1, rgba);
    // The limit is on the colours in the picture, not on good matches: the map has only six
    // different colours, yet 256 in the picture are accepted.
    r = BuildPack(dir, "m.spr", "map map.rgb\n\nsprite many.png\n");
    EXPECT_EQ(r.nExit, 0) << r.sErr;
}

TEST_F(PackToolTest, ManifestErrorsNameFileAndLineAndWriteNothing) {
    WriteIndexedPicture(dir / "a.png", 2, 2, {0, 1, 1, 0});
    WriteRgbaPicture(dir / "rgba.png", 1, 1, {1, 2, 3, 255});
    dir.Write("text.png", "not a picture");
    // Holds a zero byte, hence the given length. It serves as the file that is neither a pack nor
    // a manifest.
    dir.Write("blob.bin", std::string("\x89\0\x01", 3));
    WriteIndexedPicture(dir / "s0.png", 1, 1, {1});
    MakePack(dir, "ok.spr", "sprite s0 s0.png\nraw r a.png\n");
    // nLine is the line the error must name, counted from 1, and pszMessage is a part of the text,
    // so the full wording stays free.
    struct CASE {
        const char* pszManifest;
        int nLine;
        const char* pszMessage;
    };
    // Some rows depend on the files above. "piece 1" of ok.spr is its raw entry, so the number
    // exists but is not a sprite. "sprite a.png" takes the name a from its file, so the next line
    // repeats it. A bad map is reported on its own line, not on the picture that needs it.
    const CASE aCases[] = {
        {"sprite a.png\nsprite a2 missing.png\n", 2, "missing.png: cannot open"},
        {"sprite text.png\n", 1, "text.png: not a PNG file"},
        {"sprite rgba.png\n", 1, "needs a colour map"},
        {"map none.rgb\nsprite rgba.png\n", 1, "none.rgb: cannot load the colour map"},
        {"raw r nothing.bin\n", 1, "nothing.bin: cannot open"},
        {"# comment\nbogus 1\n", 2, "unknown keyword 'bogus'"},
        {"sprite a.png colour=3\n", 1, "unknown option 'colour'"},
        {"sprite a.png transparent=256\n", 1, "out of range"},
        {"transparent 256\nsprite a.png\n", 1, "out of range"},
        {"sprite a.png transparent=x\n", 1, "is not a number"},
        {"sprite a.png\nsprite a a.png\n", 2, "already used on line 1"},
        {"sprite \"a.png\n", 1, "quoted word"},
        {"animation w ticks=0\n", 1, "out of range 1..255"},
        {"animation w\n  frame\n  piece 0\n  piece 0\n  piece 0\n  piece 0\n  piece 0\n"
         "  piece 0\n",
         8, "at most 5 pieces"},
        {"frame\n", 1, "'frame' outside an animation"},
        {"animation w\npiece 0\n", 2, "'piece' outside a frame"},
        {"animation w\n  frame\n    piece 0 x=40000\n", 3, "out of range"},
        {"animation w\n  frame\n    piece 0\n", 3, "no hit box for sprite 0"},
        {"animation w\n  frame\n    piece hero\n", 3, "no sprite pack is given"},
        {"sprites ok.spr\nanimation w\n  frame\n    piece 1\n", 4, "not a sprite of"},
        {"sprites ok.spr\nanimation w\n  frame\n    piece hero\n", 4, "no sprite 'hero'"},
        {"sprites none.spr\nanimation w\n", 1, "none.spr: cannot open"},
        {"sprites blob.bin\nanimation w\n", 1, "blob.bin: neither a pack nor a manifest"},
        {"sprites ok.spr\nhit 0 0 0 1 1\nhit s0 0 0 2 2\n", 3, "already given on line 2"},
        {"animation w\nsprite a.png\n", 2, "sprites belong in a sprite pack"},
        {"pack sprites\nanimation w\n", 2, "animations belong in an animation pack"},
        {"pack sprites\nhit 0 1 2 3 4\n", 2, "hit boxes belong in an animation pack"},
        {"sprite a.png\npack sprites\n", 2, "'pack' must come before"},
        {"pack maybe\n", 1, "not 'maybe'"},
    };
    // An earlier output must survive a failed build, so the old file may be replaced only after
    // the new pack is complete.
    dir.Write("out.spr", "old contents");
    // Taken before the first build. A temporary file left by a failed case would therefore show up
    // as a difference.
    std::set<std::string> before = Files(dir.Path());
    for (const CASE& c : aCases) {
        RUNRESULT r = BuildPack(dir, "out.spr", c.pszManifest);
        std::string sWhere = dir / "out.spr.manifest:" + std::to_string(c.nLine) + ": error: ";
        EXPECT_EQ(r.nExit, 1) << c.pszManifest;
        // Position 0 means that the message starts standard error, with nothing printed before it.
        EXPECT_EQ(r.sErr.find(sWhere), 0u) << c.pszManifest << "\n" << r.sErr;
        EXPECT_NE(r.sErr.find(c.pszMessage), std::string::npos) << c.pszManifest << "\n" << r.sErr;
        EXPECT_EQ(ReadFile(dir / "out.spr"), "old contents") << c.pszManifest;
        std::set<std::string> after = Files(dir.Path());
        // BuildPack writes the manifest into the folder, and that file is not in the first
        // snapshot. It is the only new file allowed.
        after.erase(dir / "out.spr.manifest");
        EXPECT_EQ(after, before) << c.pszManifest;
    }
}

TEST_F(PackToolTest, CycleOfTooManyTicksIsRefused) {
    // 129 frames of 255 ticks make 32895, while 128 make 32640. The largest signed 16-bit number,
    // 32767, lies between the two.
    std::string s = "animation w ticks=255\n";
    for (int i = 0; i < 129; ++i)
        s += "  frame\n";
    RUNRESULT r = BuildPack(dir, "w.ani", s);
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("w.ani.manifest:1: error: animation 'w' lasts 32895 ticks"),
              std::string::npos)
        << r.sErr;
    s.resize(s.size() - 8); // 128 frames: 32640 ticks
    r = BuildPack(dir, "w.ani", s);
    EXPECT_EQ(r.nExit, 0) << r.sErr;
}

TEST_F(PackToolTest, KoreanNamesAreStoredInCodePage949) {
    WriteIndexedPicture(dir / "a.png", 1, 1, {1});
    MakePack(dir, "k.spr", "sprite \"영웅 서기\" a.png\n");
    std::string sPack = MakePack(dir, "k.ani",
                                 "sprites k.spr\n"
                                 "animation 걷기\n"
                                 "  frame sound=\"칼.wav\"\n"
                                 "    piece \"영웅 서기\"\n");
    std::string s = ReadFile(sPack);
    size_t nAt = U32(s, 12);
    // The two letters take four bytes in this code page and the length byte says 4; in UTF-8 they
    // would take six.
    EXPECT_EQ(s.substr(nAt, 5), "\x04\xB0\xC8\xB1\xE2"); // 걷기
    // From the entry start: length byte, four name bytes, five for kind and size, then the 16-byte
    // animation header. Frame 0 follows, beginning with the length of its sound name.
    size_t f = nAt + 1 + 4 + 5 + 16;
    EXPECT_EQ(s.substr(f, 7), "\x06\xC4\xAE.wav"); // 칼.wav
    RUNRESULT r = RunQuill({"pack", "list", sPack});
    // The listing turns the stored names back into UTF-8, the form in which they stand in this
    // source.
    EXPECT_NE(r.sOut.find("animation \"걷기\""), std::string::npos) << r.sOut;
    EXPECT_NE(r.sOut.find("sound \"칼.wav\""), std::string::npos) << r.sOut;
}

TEST_F(PackToolTest, BadCommandLinesShowTheUsage) {
    // Each list stops short of what its command needs or names an unknown command. "build m" lacks
    // the output and "extract p" lacks the folder.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"pack"},
                                                 {"pack", "build"},
                                                 {"pack", "build", "m"},
                                                 {"pack", "frob"},
                                                 {"pack", "list"},
                                                 {"pack", "extract", "p"}}) {
        RUNRESULT r = RunQuill(args);
        // Exit code 2 stands for a command line that is wrong in itself; 1 is used when the work
        // fails.
        EXPECT_EQ(r.nExit, 2) << args.back();
        EXPECT_NE(r.sErr.find("usage: quill pack"), std::string::npos) << r.sErr;
    }
}

TEST_F(PackToolTest, UnknownOptionsAreRefusedBeforeAnythingIsRead) {
    dir.Write("b.bin", "raw bytes");
    std::string sPack = MakePack(dir, "b.tdp", "pack sprites\nraw blob b.bin\n");
    // The other arguments are valid and the input exists, so -x alone causes the refusal. Its
    // place before the file names shows that it is not taken for one of them.
    const std::vector<std::string> aArgs[] = {
        {"pack", "build", "-x", dir / "b.tdp.manifest", "-o", dir / "c.tdp"},
        {"pack", "extract", "-x", sPack, dir / "out"},
    };
    for (const auto& args : aArgs) {
        RUNRESULT r = RunQuill(args);
        EXPECT_EQ(r.nExit, 2) << args[1];
        // rfind from position 0 can match only at the very start, so this tests how the text
        // begins and leaves room for the usage after it.
        EXPECT_EQ(r.sErr.rfind("quill pack: unknown option -x\n", 0), 0u) << r.sErr;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "c.tdp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(PngTest, IndexedAndGreyPicturesKeepTheirIndices) {
    TempDir dir;
    PALENTRY aPal[256];
    // Red rises while green falls, so an entry in the wrong place is noticed: entry 254 must have
    // green 1.
    for (int i = 0; i < 256; ++i)
        aPal[i] = {BYTE(i), BYTE(255 - i), 9, 0};
    std::vector<BYTE> px = {0, 1, 254, 255, 17, 3};
    std::string sError;
    ASSERT_TRUE(WritePngIndexed(dir / "i.png", 3, 2, px.data(), aPal, sError));
    PNGPICTURE pic;
    ASSERT_TRUE(ReadPng(dir / "i.png", pic, sError)) << sError;
    EXPECT_TRUE(pic.bIndexed);
    EXPECT_EQ(pic.nW, 3);
    EXPECT_EQ(pic.nH, 2);
    EXPECT_EQ(pic.aPixels, px);
    ASSERT_EQ(pic.aPalette.size(), 256u);
    EXPECT_EQ(pic.aPalette[254].peGreen, 1);

    WriteGreyPicture(dir / "g.png", 3, 2, px);
    // The same picture object is used again, so what is checked now has to come from this file.
    ASSERT_TRUE(ReadPng(dir / "g.png", pic, sError)) << sError;
    EXPECT_TRUE(pic.bIndexed);
    EXPECT_EQ(pic.aPixels, px);
    // A grey file has no palette of its own. The reader supplies a ramp in which entry 17 is grey
    // 17, and so the grey levels can be used as indices.
    EXPECT_EQ(pic.aPalette[17].peRed, 17);

    std::vector<BYTE> rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(WritePngRgba(dir / "c.png", 2, 1, rgba.data(), sError));
    ASSERT_TRUE(ReadPng(dir / "c.png", pic, sError)) << sError;
    // A colour picture keeps its four bytes per pixel, so two pixels give eight values and the
    // alpha is among them.
    EXPECT_FALSE(pic.bIndexed);
    EXPECT_EQ(pic.aPixels, rgba);
}

TEST(PngTest, ReadingAgainReplacesTheWholePicture) {
    TempDir dir;
    PALENTRY aFirst[256], aSecond[256];
    for (int i = 0; i < 256; ++i) {
        // The first palette changes with the index and the second is constant, so entry 17 tells
        // them apart: red 17 in the first, 50 in the second.
        aFirst[i] = {BYTE(i), BYTE(255 - i), 9, 0};
        aSecond[i] = {50, 60, 70, 0};
    }
    std::vector<BYTE> px = {1, 2};
    std::string sError;
    ASSERT_TRUE(WritePngIndexed(dir / "a.png", 2, 1, px.data(), aFirst, sError));
    ASSERT_TRUE(WritePngIndexed(dir / "b.png", 2, 1, px.data(), aSecond, sError));
    std::vector<BYTE> rgba = {1, 2, 3, 4};
    ASSERT_TRUE(WritePngRgba(dir / "c.png", 1, 1, rgba.data(), sError));
    PNGPICTURE pic;
    ASSERT_TRUE(ReadPng(dir / "a.png", pic, sError)) << sError;
    ASSERT_TRUE(ReadPng(dir / "b.png", pic, sError)) << sError;
    // Appending to the earlier palette would give 512 entries, with the old ones in front.
    ASSERT_EQ(pic.aPalette.size(), 256u);
    EXPECT_EQ(pic.aPalette[17].peRed, 50);
    EXPECT_EQ(pic.aPalette[17].peBlue, 70);
    ASSERT_TRUE(ReadPng(dir / "c.png", pic, sError)) << sError;
    // A colour picture has no palette, and the one from b.png must not remain.
    EXPECT_TRUE(pic.aPalette.empty());
    EXPECT_EQ(pic.aPixels, rgba);
}

TEST(PngTest, AShortPaletteIsReadAsTheFileHoldsIt) {
    TempDir dir;
    dir.Write("two.ppm", "P3\n2 1\n255\n10 20 30 200 100 50\n");
    // Uses ImageMagick's convert to make a small palette file, so the test needs that program on
    // the path. The PNG8 prefix asks for an indexed picture.
    ASSERT_EQ(
        RunProgram("/bin/sh", {"-c", "convert " + (dir / "two.ppm") + " PNG8:" + (dir / "two.png")})
            .nExit,
        0);
    PNGPICTURE pic;
    std::string sError;
    ASSERT_TRUE(ReadPng(dir / "two.png", pic, sError)) << sError;
    EXPECT_TRUE(pic.bIndexed);
    // Two entries, not filled up to 256, so code that uses a palette index has to respect the
    // size.
    ASSERT_EQ(pic.aPalette.size(), 2u);
    EXPECT_EQ(pic.aPalette[0].peRed, 10);
    EXPECT_EQ(pic.aPalette[0].peBlue, 30);
    EXPECT_EQ(pic.aPalette[1].peRed, 200);
    EXPECT_EQ(pic.aPalette[1].peBlue, 50);
    EXPECT_EQ(pic.aPixels, (std::vector<BYTE>{0, 1}));
}

TEST(PngTest, BrokenFilesAreRefusedNamingTheFile) {
    TempDir dir;
    std::vector<BYTE> px(64 * 64, 7);
    PALENTRY aPal[256] = {};
    std::string sError;
    ASSERT_TRUE(WritePngIndexed(dir / "i.png", 64, 64, px.data(), aPal, sError));
    std::string s = ReadFile(dir / "i.png");
    // The first half keeps the PNG signature, so this file is recognised as a PNG and fails later
    // than text.png, which fails at once.
    dir.Write("cut.png", s.substr(0, s.size() / 2));
    dir.Write("text.png", "hello");
    PNGPICTURE pic;
    for (const char* psz : {"cut.png", "text.png", "none.png"}) {
        // Emptied for every file, so that a message left by the one before cannot satisfy the
        // check below.
        sError.clear();
        EXPECT_FALSE(ReadPng(dir / psz, pic, sError)) << psz;
        EXPECT_EQ(sError.find(dir / psz + ": error: "), 0u) << sError;
    }
}

} // namespace
