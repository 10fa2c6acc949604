/*
 * Runs the game's stage commands one at a time and checks what they read, what they report and
 * what they change. A test packs argument bytes into ARGS; Run writes them to a file, opens a
 * reader on it and calls StageCommand, so no compiler or command word is involved. The return
 * value tells success from failure, and the file position tells how many bytes were consumed. The
 * fixture prepares the game objects and the keyword table first; a test may then run several
 * commands on the same game, where an earlier one can supply what a later one needs.
 */
#include "hero/hero.h"
#include "hero/shot.h"
#include "sprite/ani.h"
#include "platform/core/backend.h"
#include "scenery/layer.h"
#include "scenery/layerspr.h"
#include "scenery/stage.h"
#include "scenery/tint.h"
#include "script/kwi.h"
#include "script/members.h"
#include "script/script.h"
#include "shell/random.h"
#include "sprite/anipack.h"
#include "support/data_dir_fixture.h"
#include "support/script_args.h"
#include "support/main_pack.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"
#include "tools/kwi_writer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The character object's keyword entry: index 0 of the table written in SetUp, value k.
const char kszHeroName[] = "Hero";

class StageCommandTest : public DataDirGameTest<StageCommandTest> {
  public:
    static void WriteFiles(TempDir& dir) {
        WriteTestColourMap(dir / "Stage1.RGB");
        WriteTestColourMap(dir / "Other.RGB");
        // Each picture is a flat field of one palette index. Shot.Tdp has to be made before
        // ShotAni.Tdp, whose description takes its sprites from it.
        WriteIndexedPicture(dir / "wide.png", 640, 20, std::vector<BYTE>(640 * 20, 50));
        WriteIndexedPicture(dir / "deco.png", 8, 8, std::vector<BYTE>(64, 60));
        WriteIndexedPicture(dir / "shot.png", 4, 4, std::vector<BYTE>(16, 70));
        MakePack(dir, "Layer.Tdp", "pack sprites\nsprite wide.png\n");
        MakePack(dir, "Deco.Tdp", "pack sprites\nsprite deco.png\n");
        MakePack(dir, "Shot.Tdp", "pack sprites\nsprite shot.png\n");
        MakePack(dir, "ShotAni.Tdp",
                 "pack animations\nsprites Shot.Tdp\nanimation fly\nframe\npiece 0\n");
        dir.Write("Song.Mid", "MThd");
    }

  protected:
    // The base SetUp must come first, as the later steps store into pGame. Character number 3
    // differs from the object number 0 and the slot 1 used below, so a test can tell which of them
    // a command used.
    void SetUp() override {
        DataDirGameTest::SetUp();
        ASSERT_TRUE(gpRgbMap->Load("Stage1.RGB"));
        for (auto& p : gapTrans)
            p = new CTRANS;
        RemakeStage(pGame);
        pGame->pPackTable = new CANIPACK;
        pGame->pTintA = new CTINT;
        pGame->pTintB = new CTINT;
        for (auto& p : pGame->apChar)
            p = new CHERO;
        WriteKeywords(3);
    }
    // A keyword table whose only entry is the character object with character number k.
    void WriteKeywords(DWORD k) {
        KWIRECORD r;
        r.sName = kszHeroName;
        r.nClass = SCRIPT_CLASS_CHARACTER;
        r.nValue = k;
        r.bTag = KWI_TAG_OBJECT;
        pDir->Write("Kipo.KWI", KwiFileBytes({r}));
        // The file was just created or replaced, so cached path lookups are dropped before it is
        // loaded by name.
        ResetDataPathCache();
        ASSERT_TRUE(pGame->pKWI->Load("Kipo.KWI"));
    }
    // Runs one stage command on the argument bytes (followed by bytes that no member reads) and
    // tells how many bytes it read.
    int Run(int nMember, const ARGS& args, long* pnRead = nullptr, int nKind = 3, int nObject = 0) {
        // Eight bytes of 0x7F follow the arguments. A member that reads too much then gets real
        // bytes and a larger position, instead of stopping at the end of the file, where the
        // position would look right.
        pDir->Write("args.bin", args.s + std::string(8, '\x7F'));
        ResetDataPathCache();
        CSCRIPT script;
        EXPECT_TRUE(script.Open("args.bin", pGame->pKWI));
        int nResult = pGame->StageCommand(&script, nObject, nKind, nMember);
        // The reader started at 0, so the position is the count. It has to be taken before Close.
        if (pnRead)
            *pnRead = _llseek(script.hFile, 0, FILE_CURRENT);
        script.Close();
        return nResult;
    }
    CLAYER* Layer(int n) { return pGame->pStage->apLayer[n]; }
};

// Arguments that make each stage member succeed.
ARGS GoodArguments(const MEMBERSPEC& m) {
    ARGS a;
    for (int i = 0; i < m.nArgs; ++i) {
        const ARGSPEC& s = m.aArg[i];
        if (s.bType == ARG_STRING) {
            // The file has to suit what the member loads, so strings are picked by member number;
            // numbers only have to be in range.
            switch (m.nNumber) {
            case 1:
                a.Str("Forest");
                break;
            case 2:
                a.Str("Layer.Tdp");
                break;
            case 5:
                a.Str(kszHeroName);
                break;
            case 7:
                a.Str("Deco.Tdp");
                break;
            case 10:
                a.Str("Song.Mid");
                break;
            case 11:
                a.Str("Stage1.RGB");
                break;
            case 13:
                // The first string names the sprite pack, the second the animation pack built on
                // it.
                a.Str(i == 0 ? "Shot.Tdp" : "ShotAni.Tdp");
                break;
            default:
                a.Str("x");
            }
        } else {
            // Takes the lowest value that is not negative: 1 for a range of 1 to 3, 0 for -100 to
            // 127. A long is written as two shorts, low half first, which works only because n is
            // not negative and fits the lower one.
            int n = s.nMin > 0 ? s.nMin : 0;
            if (s.bType == ARG_CHAR)
                a.Char(n);
            else if (s.bType == ARG_SHORT)
                a.Short(n);
            else
                a.Short(n).Short(0);
        }
    }
    return a;
}

TEST_F(StageCommandTest, EveryMemberOfTheTableReadsExactlyItsArgumentsAndSucceeds) {
    // Method 3 needs the layer pack of method 2 first: table order does that.
    int nMembers = 0;
    for (int i = 0; i < gnScriptMembers; ++i) {
        const MEMBERSPEC& m = gaScriptMember[i];
        if (m.nClass != SCRIPT_CLASS_STAGE)
            continue;
        ++nMembers;
        ARGS a = GoodArguments(m);
        long nRead = -1;
        headless::ClearEvents();
        EXPECT_EQ(Run(m.nNumber, a, &nRead), 1) << m.pszEnglish;
        EXPECT_EQ(nRead, static_cast<long>(a.s.size())) << m.pszEnglish;
        // The text after << is evaluated only when the check fails, so Messages()[0] is not
        // reached on an empty list.
        EXPECT_TRUE(Messages().empty()) << m.pszEnglish << ": " << Messages()[0];
    }
    // Guards against a loop that matched nothing, and makes a new stage member fail here until
    // this test and GoodArguments have been looked at.
    EXPECT_EQ(nMembers, 15);
}

// Kind 2 is the property kind, and the table test allows the stage no properties, so even known
// numbers do nothing. Doing nothing returns 1 and leaves the argument bytes unread in the file.
TEST_F(StageCommandTest, PropertyWordsAndUnknownMembersReadNothing) {
    for (int nMember : {1, 5, 10, 15}) {
        long nRead = -1;
        EXPECT_EQ(Run(nMember, ARGS().Char(1).Str("abc"), &nRead, 2), 1);
        EXPECT_EQ(nRead, 0) << "property word, member " << nMember;
    }
    for (int nMember : {0, 16, 1023}) {
        for (int nKind : {0, 3, 7}) {
            long nRead = -1;
            EXPECT_EQ(Run(nMember, ARGS().Char(1).Str("abc"), &nRead, nKind), 1);
            EXPECT_EQ(nRead, 0) << "member " << nMember << " kind " << nKind;
        }
    }
    EXPECT_TRUE(Messages().empty());
}

// One row is a command that must return 0 and show exactly one message.
struct FAILCASE {
    int nMember;
    ARGS args;
    const char* pszMessage; // UTF-8
    long nRead;             // -1: all of the arguments
};

// The rows share one game and run in order. Method 3 on layer 0 fails because no layer pack has
// been loaded, so a row that loads one would have to come after it.
TEST_F(StageCommandTest, FailuresAndRefusedValuesReportTheirValueAndStopTheRun) {
    WriteKeywords(5); // a character number no definition slot has
    std::string s32(32, 'a');
    // With one exception the arguments are read in full before the value is refused: member 1 with
    // slot 20 still takes its string. The exception stops at 9, the length byte and the eight
    // characters of Nope.Tdp.
    const FAILCASE aCase[] = {
        {1, ARGS().Char(20).Str("x"), "스테이지 목록에 20 번 자리는 없습니다.", -1},
        {1, ARGS().Char(-1).Str("x"), "스테이지 목록에 -1 번 자리는 없습니다.", -1},
        {1, ARGS().Char(1).Str(s32),
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa 스테이지 이름이 너무 깁니다.", -1},
        {2, ARGS().Str("Nope.Tdp"), "Nope.Tdp 파일을 읽을 수 없습니다.", -1},
        {3, ARGS().Char(0).Short(5).Short(6).Short(0).Char(1),
         "0 레이어 (5,6)위치 0 그림 설정에 실패했습니다.", -1}, // no layer pack yet
        {3, ARGS().Char(10).Short(5).Short(6).Short(0).Char(1), "10 레이어는 존재하지 않습니다.",
         -1},
        {3, ARGS().Char(-1).Short(0).Short(0).Short(0).Char(1), "-1 레이어는 존재하지 않습니다.",
         -1},
        {4, ARGS().Char(10).Char(1).Char(1).Char(1), "10 레이어는 존재하지 않습니다.", -1},
        {4, ARGS().Char(2).Char(1).Char(1).Char(0), "2 레이어의 배율 0는 쓸 수 없습니다.", -1},
        {5, ARGS().Char(0).Str("Nobody"), "Nobody 란 인물형 자료는 존재하지 않습니다.", -1},
        {5, ARGS().Char(0).Str(kszHeroName), "Hero 란 인물형 자료의 번호 5는 쓸 수 없습니다.", -1},
        {5, ARGS().Char(2).Str(kszHeroName), "2 번 인물 자리는 존재하지 않습니다.", -1},
        {6, ARGS().Char(-1).Short(0).Short(0), "-1 번 인물 자리는 존재하지 않습니다.", -1},
        {7, ARGS().Str("Nope.Tdp"), "Nope.Tdp 파일을 읽을 수 없습니다.", -1},
        {10, ARGS().Str("Nope.Mid"), "Nope.Mid 파일을 읽을 수 없습니다.", -1},
        {11, ARGS().Str("Nope.RGB").Char(0), "Nope.RGB 파일을 읽을 수 없습니다.", -1},
        {11, ARGS().Str("Stage1.RGB").Char(5), "5 번 팔레트는 존재하지 않습니다.", -1},
        {12, ARGS().Char(6), "6 번 페이드는 존재하지 않습니다.", -1},
        {12, ARGS().Char(-1), "-1 번 페이드는 존재하지 않습니다.", -1},
        // The animation pack's name is not read when the sprite pack fails.
        {13, ARGS().Str("Nope.Tdp").Str("ShotAni.Tdp"), "Nope.Tdp 파일을 읽을 수가 없습니다", 9},
        {13, ARGS().Str("Shot.Tdp").Str("Nope.Tdp"), "Nope.Tdp 파일을 읽을 수가 없습니다", -1},
    };
    for (const FAILCASE& c : aCase) {
        headless::ClearEvents();
        long nRead = -2;
        EXPECT_EQ(Run(c.nMember, c.args, &nRead), 0) << c.pszMessage;
        EXPECT_EQ(nRead, c.nRead < 0 ? long(c.args.s.size()) : c.nRead) << c.pszMessage;
        std::vector<std::string> messages = Messages();
        ASSERT_EQ(messages.size(), 1u) << c.pszMessage;
        EXPECT_EQ(messages[0], c.pszMessage);
    }
    // Slot 1 was the target of the 32-byte name, and hero slot 0 that of the characters refused
    // for their name or number.
    EXPECT_EQ(pGame->aszStage[1][0], 0) << "a refused name is not copied";
    EXPECT_EQ(pGame->apHero[0], nullptr);
}

// Both ends of the list and the longest name are accepted here; the failure table covers 20, -1
// and 32 bytes. The limit counts bytes, not letters: a Hangul syllable takes two in CP949, so
// fifteen of them fit.
TEST_F(StageCommandTest, StageListTakesEntriesZeroToNineteenAndNamesOfThirtyOneBytes) {
    std::string s31(31, 'b');
    EXPECT_EQ(Run(1, ARGS().Char(0).Str("first")), 1);
    EXPECT_EQ(Run(1, ARGS().Char(19).Str(s31)), 1);
    EXPECT_STREQ(pGame->aszStage[0], "first");
    EXPECT_EQ(std::string(pGame->aszStage[19]), s31);
    std::string sKorean = Cp949("숲의 입구");
    EXPECT_EQ(Run(1, ARGS().Char(1).Str(sKorean)), 1);
    EXPECT_EQ(std::string(pGame->aszStage[1]), sKorean);
}

// The object number picks the keyword entry, and the entry's value is the character number: entry
// 0 holds 3, so apChar[3] goes to slot 1. The right name does not help when the number is past the
// table, and the failure table shows that a name other than the entry's is refused too.
TEST_F(StageCommandTest, PutCharacterReadsTheObjectNumberAsAKeywordIndex) {
    EXPECT_EQ(Run(5, ARGS().Char(1).Str(kszHeroName), nullptr, 3, 0), 1);
    EXPECT_EQ(pGame->apHero[1], pGame->apChar[3]);
    EXPECT_EQ(pGame->apHero[0], nullptr);
    // Object number 1 is past the table's only entry.
    headless::ClearEvents();
    EXPECT_EQ(Run(5, ARGS().Char(0).Str(kszHeroName), nullptr, 3, 1), 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(pGame->apHero[0], nullptr);
}

// Slot 0 is still empty on the first call, yet the layer moves. The position is worked out from
// the layer's base of 30, not from where it was last: 10 gives 20, then -6 gives 36, where adding
// up would give 26.
TEST_F(StageCommandTest, PlaceCharacterScrollsTheLayersEvenWithAnEmptySlot) {
    ASSERT_EQ(Run(2, ARGS().Str("Layer.Tdp")), 1);
    ASSERT_EQ(Run(3, ARGS().Char(4).Short(0).Short(30).Short(0).Char(1)), 1);
    ASSERT_EQ(Run(4, ARGS().Char(4).Char(1).Char(3).Char(1)), 1);
    EXPECT_EQ(Run(6, ARGS().Char(0).Short(40).Short(10)), 1);
    EXPECT_EQ(Layer(4)->nY, 30 - 10) << "base 30, step 3, view 10";
    // Set directly instead of through member 5, as only a filled slot matters here. The character
    // then receives the position as given, negative values included.
    pGame->apHero[1] = pGame->apChar[2];
    EXPECT_EQ(Run(6, ARGS().Char(1).Short(40).Short(-6)), 1);
    EXPECT_EQ(Layer(4)->nY, 30 + 6);
    EXPECT_EQ(pGame->apChar[2]->nX, 40);
    EXPECT_EQ(pGame->apChar[2]->nY, -6);
}

// The generator's next value, as the game computes it.
int NextRand(uint32_t& s) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The result is bits 16
    // to 30, thus 0 to 32767. From state 1 the new state is 2745024 and the value 41.
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) & 0x7FFF);
}

// Repeats the command's draws on a copy of the state, so that a draw left out, added or moved
// shows up in the final state or in the place. The order is layer, only for a negative code, then
// height, then chance.
TEST_F(StageCommandTest, DecorationDrawsItsRandomNumbersInOrder) {
    ASSERT_EQ(Run(7, ARGS().Str("Deco.Tdp")), 1);
    // Gives the ten layers a scale of 2, so the doubled coordinates below prove that the layer's
    // scale is applied.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(Run(4, ARGS().Char(i).Char(1).Char(0).Char(2)), 1);
    const struct {
        int nLayerCode;
        int nChance;
        uint32_t nSeed;
    } aCase[] = {
        {3, 127, 1},   {3, 0, 2},     {-1, 127, 3},    {-1, 0, 4},    {-4, 127, 5},
        {-4, 127, 77}, {-10, 127, 9}, {-100, 127, 11}, {12, 127, 13},
    };
    for (const auto& c : aCase) {
        for (int i = 0; i < 10; ++i)
            Layer(i)->ResetSprites();
        uint32_t s = c.nSeed;
        int nLayer = c.nLayerCode;
        if (nLayer < 0) {
            // The remainder takes the sign of the dividend, so a draw % -4 is 0 to 3, and with 0
            // turned into 1 the layers are 1 to 3. Code -100 can give up to 99; from 10 on there
            // is no such layer and nothing is placed.
            nLayer = NextRand(s) % nLayer;
            if (nLayer == 0)
                nLayer = 1;
        }
        int y = 50 + NextRand(s) % 10;
        // The draw stands left of && so that it happens even for a layer out of range; turned
        // round, s would lag one step behind for code 12. With seed 1 and code 3 the draws are 41
        // and 18467: height 51, then 8467, which is not below 127, so nothing is placed.
        bool bPlaced = NextRand(s) % 10000 < c.nChance && nLayer >= 0 && nLayer < 10;
        // Seeded right before the call, so that nothing else can use up a number.
        gnRandState = c.nSeed;
        long nRead = -1;
        ARGS a = ARGS().Char(c.nLayerCode).Short(20).Short(50).Short(0).Char(c.nChance);
        EXPECT_EQ(Run(8, a, &nRead), 1) << "a decoration never fails";
        EXPECT_EQ(nRead, long(a.s.size()));
        EXPECT_EQ(gnRandState, s) << "layer code " << c.nLayerCode;
        for (int i = 0; i < 10; ++i) {
            // The layers were reset above, so a new decoration is expected in the first sprite
            // place.
            const CLAYERSPR* p = Layer(i)->apSpr[0];
            bool bHere = bPlaced && i == nLayer;
            EXPECT_EQ(!p->IsFree(), bHere) << "layer " << i << ", code " << c.nLayerCode;
            if (bHere) {
                EXPECT_EQ(p->nX, 20 * 2);
                EXPECT_EQ(p->nY, y * 2);
            }
        }
        if (c.nLayerCode == -1) {
            EXPECT_EQ(nLayer, 1) << "rand() % -1 is 0, which becomes 1";
        }
    }
}

TEST_F(StageCommandTest, MusicStartsWithTheSkipSetAndAFullStopStopsIt) {
    EXPECT_EQ(Run(10, ARGS().Str("Song.Mid")), 1);
    EXPECT_EQ(pGame->bMidiSkip, 1);
    // Cleared by hand, so that a stop which set the flag again would be noticed.
    pGame->bMidiSkip = 0;
    headless::ClearEvents();
    EXPECT_EQ(Run(10, ARGS().Str(".")), 1);
    EXPECT_EQ(pGame->bMidiSkip, 0);
    ASSERT_FALSE(headless::Events().empty());
    EXPECT_NE(headless::Events()[0].find("\"op\":\"stop\""), std::string::npos);
    EXPECT_EQ(Run(10, ARGS().Str("Song.Mid")), 1);
    headless::ClearEvents();
    // The leading full stop alone decides; the rest of the name is ignored, so a file whose name
    // starts with one cannot be played.
    EXPECT_EQ(Run(10, ARGS().Str(".anything")), 1);
    ASSERT_FALSE(headless::Events().empty());
    EXPECT_NE(headless::Events()[0].find("\"op\":\"stop\""), std::string::npos);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(StageCommandTest, ColourMapRebuildsBothTintsAndResetsEveryDrawer) {
    // Gives the drawers a map and colours first, otherwise the reset checked below would have
    // nothing to undo.
    for (auto& p : gapTrans)
        ASSERT_TRUE(p->SetTrans(gpRgbMap, 1, 2));
    // Before the command both tints keep every colour as it is.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(pGame->pTintA->GetTable()[i], i);
        ASSERT_EQ(pGame->pTintB->GetTable()[i], i);
    }
    // Other.RGB is written by the same helper as Stage1.RGB, so the changed tables come from the
    // tints and not from different colours.
    EXPECT_EQ(Run(11, ARGS().Str("Other.RGB").Char(0)), 1);
    // Each entry's grey level (30 r + 59 g + 11 b) / 100, raised by the tint and limited to 255,
    // looked up in the test map: the first tint adds 100 to red alone, the second to all three.
    // clang-format off
    const struct {
        // nRed is expected in pTintA and nWhite in pTintB. The grey level is cut down to a whole
        // number: pure red gives 30 * 255 / 100 = 76.
        int nIndex;
        int nRed, nWhite;
    } aEntry[] = {
        {0,   72,  232}, // black, grey 0: (100,0,0) is nearest (102,0,0) = 72;
                         // (100,100,100) the grey (101,101,101) = 232
        {215, 215, 215}, // white, grey 255: (255,255,255) in both
        {129, 201, 215}, // (153,153,153), grey 153: (253,153,153) is nearest (255,153,153) = 201;
                         // (253,253,253) white
        {180, 115, 244}, // (255,0,0), grey 76: (176,76,76) is nearest (153,51,51) = 115;
                         // (176,176,176) the grey (173,173,173) = 244, tied with
                         // (179,179,179) = 245, and the lower index wins
    };
    // clang-format on
    for (const auto& e : aEntry) {
        EXPECT_EQ(pGame->pTintA->GetTable()[e.nIndex], e.nRed) << "entry " << e.nIndex;
        EXPECT_EQ(pGame->pTintB->GetTable()[e.nIndex], e.nWhite) << "entry " << e.nIndex;
    }
    // With nA at -1 and pMap null, a drawer no longer refers to the colours and the map set above.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(gapTrans[i]->nA, -1) << i;
        EXPECT_EQ(gapTrans[i]->pMap, nullptr) << i;
    }
    EXPECT_STREQ(pGame->pStage->szColorMap, "Other.RGB");
}

// Both fields keep the number as it is, in spite of the b in their names: 20 stays 20 and does not
// become 1. The 0 at the end shows that a script can clear them again.
TEST_F(StageCommandTest, EndAndShakeTakeTheScriptsValue) {
    for (int n : {1, 10, 20, 7, 0}) {
        EXPECT_EQ(Run(14, ARGS().Char(n)), 1);
        EXPECT_EQ(pGame->bStageEnd, n);
        EXPECT_EQ(Run(15, ARGS().Char(n)), 1);
        EXPECT_EQ(pGame->bShake, n);
    }
}

TEST_F(StageCommandTest, FadeCodeReachesTheScenery) {
    for (int nCode = 0; nCode <= 5; ++nCode) {
        // Set beforehand, so that the command has something to clear.
        pGame->pStage->bFadeDone = 1;
        EXPECT_EQ(Run(12, ARGS().Char(nCode)), 1);
        EXPECT_EQ(pGame->pStage->bFadeDone, 0) << nCode;
        // Codes 0 to 3 share mode 0, while 4 becomes mode 1 and 5 becomes mode 2.
        EXPECT_EQ(pGame->pStage->bFadeMode, nCode < 4 ? 0 : nCode - 3) << nCode;
    }
}

} // namespace

namespace {

// A shot or effect in flight holds an animation whose frames belong to the loaded packs. Member 13
// replaces those packs, so it has to end such users as well, or they would go on drawing from
// frames that are gone.
TEST_F(StageCommandTest, ReloadingTheCommonPacksRetiresEveryCloneOfTheirAnimations) {
    ARGS packs = ARGS().Str("Shot.Tdp").Str("ShotAni.Tdp");
    ASSERT_EQ(Run(13, packs), 1);
    CANI* pFly = pGame->pPackTable->apAni[0];
    ASSERT_NE(pFly, nullptr);
    // One user of each sort is set up: a shot of the game, a shot of a character and an effect.
    // Neither character stands in a hero slot, so the reload has to go through apChar and not only
    // apHero.
    CSHOT* pEnemyShot = pGame->apShot[0];
    CSHOT* pHeroShot = pGame->apChar[2]->apShot[3];
    ASSERT_EQ(pEnemyShot->Fire(100, 100, 6, 10, 5, pFly, 1, 0, 0), 1);
    ASSERT_EQ(pHeroShot->Fire(50, 60, 4, 10, 5, pFly, 2, 0, 0), 1);
    pGame->apChar[1]->AddFx(pFly, 10, 10);
    ASSERT_NE(pGame->apChar[1]->apFx[0], nullptr);

    // pFly comes from the first load, so it is not used beyond this point.
    ASSERT_EQ(Run(13, packs), 1);
    for (CSHOT* p : {pEnemyShot, pHeroShot}) {
        EXPECT_EQ(p->bHits, 0);
        EXPECT_EQ(p->pAni, nullptr);
    }
    EXPECT_EQ(pGame->apChar[1]->apFx[0], nullptr);
    // Nothing is left to draw the old frames; the sanitizer build would report it otherwise.
    pGame->pBmp->Clear(0);
    pEnemyShot->MoveDraw(pGame->pBmp);
    pHeroShot->MoveDraw(pGame->pBmp);
    pGame->apChar[1]->DrawFx(pGame->pBmp);
    // The enemy shot was fired at 100, 100; the 0 left by Clear shows that MoveDraw painted
    // nothing there.
    EXPECT_EQ(pGame->pBmp->ppLine[100][100], 0);
}

} // namespace
