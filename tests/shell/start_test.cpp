/*
 * Starts a game object in a temporary data folder and judges the outcome by the headless event log
 * and the object's own fields. The fixture makes the object; its helpers write the data files,
 * which has to happen before Start reads them. Boxes and SongsPlayed turn the log into lists, so a
 * test can compare what happened and in what order. After a full or a failed start, Close is
 * called and the owned pointers and the colour globals are checked to be null. The last test runs
 * the built program as a process of its own and reads the event file it leaves.
 */
#include "platform/core/backend.h"
#include "scenery/stage.h"
#include "script/kwi.h"
#include "script/members.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/main_pack.h"
#include "support/script_fixture.h"
#include "tools/kwi_writer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Message box captions: this one goes with a display that fails to start, the next with a pack or
// script that cannot be read.
const char kDevice[] = "문제발생";
const char kScript[] = "스크립트 에러";

struct BOX {
    std::string sCaption, sText;
    bool operator==(const BOX& o) const { return sCaption == o.sCaption && sText == o.sText; }
};

// Cuts the value out by plain text search and undoes no escapes. It fits string values only:
// "code":0 has no quote after the colon, so asking for code gives an empty string, the same as a
// missing field.
std::string Field(const std::string& e, const std::string& sName) {
    std::string sKey = "\"" + sName + "\":\"";
    size_t n = e.find(sKey);
    if (n == std::string::npos)
        return {};
    n += sKey.size();
    return e.substr(n, e.find('"', n) - n);
}

// Keeps the order of the log, so back() is the box shown last.
std::vector<BOX> Boxes() {
    std::vector<BOX> a;
    for (const auto& e : headless::Events())
        if (e.find("\"messagebox\"") != std::string::npos)
            a.push_back({Field(e, "caption"), Field(e, "text")});
    return a;
}

std::vector<std::string> SongsPlayed() {
    std::vector<std::string> a;
    for (const auto& e : headless::Events())
        if (e.find("\"op\":\"play\"") != std::string::npos)
            a.push_back(Field(e, "name"));
    return a;
}

// A game object started in a data folder of the test's making.
class StartTest : public FolderTest<HeadlessTest> {
  protected:
    // The game object is made before a test writes its files; that works because they are needed
    // only once Start runs.
    void SetUp() override {
        FolderTest::SetUp();
        pGame = new CGAME;
    }
    // Runs Close even if the test has already done so, so Close must bear a second call. The
    // object goes before the base class takes its surroundings down.
    void TearDown() override {
        pGame->Close();
        delete pGame;
        pGame = nullptr;
        FolderTest::TearDown();
    }
    void MainPack() { MakeMainPack(dir); }
    void ColourMap() { WriteTestColourMap(dir / "Stage1.RGB"); }
    void Scripts(const std::string& sSource) { MakeScripts(dir, sSource); }
    void Songs(std::initializer_list<const char*> names) {
        for (const char* p : names)
            dir.Write(p, "MThd");
        // Must follow the writes, so that later lookups of a data path find the new files.
        ResetDataPathCache();
    }
    // Every pointer the game object owns is null again.
    void ExpectAllFreed() {
        EXPECT_EQ(pGame->pMidi, nullptr);
        EXPECT_EQ(pGame->pBmp, nullptr);
        EXPECT_EQ(pGame->pFont, nullptr);
        EXPECT_EQ(pGame->pSysPack, nullptr);
        EXPECT_EQ(pGame->pStage, nullptr);
        EXPECT_EQ(pGame->pPackTable, nullptr);
        EXPECT_EQ(pGame->pTintA, nullptr);
        EXPECT_EQ(pGame->pTintB, nullptr);
        EXPECT_EQ(pGame->pKWI, nullptr);
        EXPECT_EQ(pGame->pDlgItem, nullptr);
        // The colour map and the sixteen translation tables are globals, not members, yet Close
        // has to clear them too.
        EXPECT_EQ(gpRgbMap, nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(gapTrans[i], nullptr) << i;
        for (int i = 0; i < GAME_ENEMIES; ++i)
            EXPECT_EQ(pGame->apEnemy[i], nullptr) << i;
        for (int i = 0; i < SHOT_POOL; ++i)
            EXPECT_EQ(pGame->apShot[i], nullptr) << i;
        for (auto* p : pGame->apHudSpr)
            EXPECT_EQ(p, nullptr);
        for (auto* p : pGame->apDigitSpr)
            EXPECT_EQ(p, nullptr);
        for (auto* p : pGame->apChar)
            EXPECT_EQ(p, nullptr);
        // Can name the same object as apChar[0], as the status tests set it up, so it would dangle
        // if it outlived the characters.
        EXPECT_EQ(pGame->apHero[0], nullptr);
    }

    CGAME* pGame = nullptr;
};

// Each entry plays a song and names a stage of its own, so the results tell which entry ran and
// when.
const char kBothEntries[] = R"(
entry Zanbel.주인공설정 { Stage.Music("hero.mid"); Stage.SetStage(2, "둘"); }
entry Zanbel.시작 { Stage.Music("start.mid"); Stage.SetStage(1, "하나"); }
)";

TEST_F(StartTest, FullStartGoesToTheLogoWithTheOpeningSongLast) {
    MainPack();
    ColourMap();
    Scripts(kBothEntries);
    Songs({"hero.mid", "start.mid", "Open.Mid"});
    ASSERT_EQ(pGame->Start(), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(pGame->bPlay, 0);
    EXPECT_EQ(pGame->bScreen, SCREEN_LOGO);
    // The order shows that the hero set-up entry runs before the start entry, and that the opening
    // song follows both.
    EXPECT_EQ(SongsPlayed(), (std::vector<std::string>{"hero.mid", "start.mid", "Open.Mid"}));
    EXPECT_EQ(std::string(pGame->aszStage[1]), Cp949("하나"));
    EXPECT_EQ(std::string(pGame->aszStage[2]), Cp949("둘"));
    // Pictures are told apart by width: main pack pictures 6 to 10 become the status pictures, 11
    // to 20 the digits 0 to 9.
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(pGame->apHudSpr[i], nullptr) << i;
        EXPECT_EQ(pGame->apHudSpr[i]->nW, MainPicture(6 + i).nW) << i;
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(pGame->apDigitSpr[i], nullptr) << i;
        EXPECT_EQ(pGame->apDigitSpr[i]->nW, MainPicture(11 + i).nW) << i;
    }
    for (int i = 0; i < 256; ++i) {
        PALENTRY c = TestColour(i);
        const PALENTRY& s = headless::ShownPalette()[i];
        ASSERT_TRUE(s.peRed == c.peRed && s.peGreen == c.peGreen && s.peBlue == c.peBlue) << i;
    }
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(gapTrans[i], nullptr) << i;
        EXPECT_EQ(gapTrans[i]->nA, -1) << i;
    }
    EXPECT_NE(pGame->pStage, nullptr);
    EXPECT_NE(pGame->pPackTable, nullptr);
    EXPECT_NE(pGame->pTintA, nullptr);
    EXPECT_NE(pGame->pTintB, nullptr);
    ASSERT_NE(pGame->pBmp, nullptr);
    EXPECT_EQ(pGame->pBmp->nW, 320);
    EXPECT_EQ(pGame->pBmp->nH, 200);
    pGame->Close();
    ExpectAllFreed();
    pGame->Close(); // a second call finds nothing left to free
}

TEST_F(StartTest, StartsInTheDisplayModeOfEachProfile) {
    for (const DISPLAYPROFILE* p : {&gProfile640, &gProfile320}) {
        // The object from SetUp or the previous round goes first, because the headless reset and
        // the profile must be in place before the next one is made. ColourMap is not called here,
        // and Start must succeed all the same.
        pGame->Close();
        delete pGame;
        headless::Reset(1000);
        gpProfile = p;
        pGame = new CGAME;
        MainPack();
        Scripts("entry Zanbel.주인공설정 { }\nentry Zanbel.시작 { }\n");
        Songs({"Open.Mid"});
        ASSERT_EQ(pGame->Start(), 1) << p->pszName;
        EXPECT_EQ(pGame->bMidiSkip, 0) << "the opening song sets no skip";
        EXPECT_EQ(SongsPlayed(), std::vector<std::string>{"Open.Mid"});
        EXPECT_EQ(headless::Visible().nW, p->nWidth);
        EXPECT_EQ(headless::Visible().nH, p->nHeight);
    }
}

// One way for Start to fail: the flags and the script text choose which files exist, the rest is
// what must be seen.
struct FAILCASE {
    const char* pszWhat;
    bool bPack, bKeywords;
    const char* pszScripts; // null: no script files
    BOX box;                // the last message
    // Counts all boxes of the start, not just the last. A start entry that asks for a song that
    // does not exist gives 2, since another box comes before the one compared.
    size_t nBoxes;
};

TEST_F(StartTest, FailingStepShowsItsOneMessageAndCloseUndoesWhatWasDone) {
    const FAILCASE aCase[] = {
        {"no main pack",
         false,
         false,
         nullptr,
         {kScript, "LumoriaN.Tdp 파일을 읽을 수가 없습니다"},
         1},
        {"no keyword table",
         true,
         false,
         nullptr,
         {kScript, "Zanbel 시작 스크립트 정보 파일을 읽을 수가 없습니다"},
         1},
        {"a class name missing",
         true,
         true,
         nullptr,
         {kScript, "Zanbel 시작 스크립트 정보 파일을 읽을 수가 없습니다"},
         1},
        {"only the start entry",
         true,
         false,
         "entry Zanbel.시작 { Stage.SetStage(1, \"하나\"); }",
         {kScript, "Zanbel 시작 주인공 설정 스크립트 내용을 읽을 수가 없습니다"},
         1},
        {"only the hero set-up entry",
         true,
         false,
         "entry Zanbel.주인공설정 { Stage.SetStage(2, \"둘\"); }",
         {kScript, "Zanbel 시작 시작 스크립트 내용을 읽을 수가 없습니다"},
         1},
        {"a failing start entry",
         true,
         false,
         "entry Zanbel.주인공설정 { }\nentry Zanbel.시작 { Stage.Music(\"none.mid\"); }",
         {kScript, "Zanbel 시작 시작 스크립트 내용을 읽을 수가 없습니다"},
         2},
    };
    for (const FAILCASE& c : aCase) {
        pGame->Close();
        delete pGame;
        // Files left from the case before could let a step succeed that has to fail here.
        dir.Clear();
        headless::Reset(1000);
        pGame = new CGAME;
        if (c.bPack)
            MainPack();
        if (c.pszScripts)
            Scripts(c.pszScripts);
        if (c.bKeywords) {
            // The four class names but the stage's.
            std::vector<KWIRECORD> records;
            for (const CLASSSPEC& k : gaScriptClass) {
                if (k.nId == SCRIPT_CLASS_STAGE)
                    continue;
                KWIRECORD r;
                r.sName = k.pszCp949;
                r.nClass = static_cast<short>(k.nId);
                r.bTag = KWI_TAG_CLASS;
                records.push_back(r);
            }
            SortKwiRecords(records);
            dir.Write("Kipo.KWI", KwiFileBytes(records));
            ResetDataPathCache();
        }
        EXPECT_EQ(pGame->Start(), 0) << c.pszWhat;
        std::vector<BOX> boxes = Boxes();
        // Fatal on purpose, as back() on an empty list is undefined.
        ASSERT_EQ(boxes.size(), c.nBoxes) << c.pszWhat;
        EXPECT_EQ(boxes.back(), c.box) << c.pszWhat << ": " << boxes.back().sText;
        EXPECT_EQ(pGame->bScreen, SCREEN_NONE) << c.pszWhat;
        if (!c.bPack) {
            EXPECT_EQ(pGame->pSysPack, nullptr) << "the unopened pack is released at once";
        }
        // With the start entry alone, stage name 1 stays empty: the missing hero set-up entry
        // stops the start before any script has run.
        if (c.pszScripts && !strstr(c.pszScripts, "주인공설정")) {
            EXPECT_EQ(pGame->aszStage[1][0], 0) << "the start entry must not run first";
        }
        // With the hero entry alone, that entry has already run when the start fails, so its stage
        // name is kept.
        if (c.pszScripts && strstr(c.pszScripts, "SetStage(2")) {
            EXPECT_EQ(std::string(pGame->aszStage[2]), Cp949("둘"));
        }
        pGame->Close();
        ExpectAllFreed();
    }
}

TEST_F(StartTest, DisplayFailureShowsTheDeviceCaption) {
    DISPLAYPROFILE broken = gProfile640;
    broken.nWidth = 0;
    gpProfile = &broken;
    EXPECT_EQ(pGame->Start(), 0);
    // The profile copy is local, so the global is set back before the test can return; TearDown
    // still calls Close. The check above is EXPECT, not ASSERT, so that this line is reached.
    gpProfile = &gProfile640;
    EXPECT_EQ(Boxes(), (std::vector<BOX>{{kDevice, "다이렉트 드로우 초기화에 실패했습니다"}}));
    EXPECT_EQ(pGame->pBmp, nullptr) << "nothing past the devices is made";
    pGame->Close();
    ExpectAllFreed();
}

TEST(StartRunTest, NoMainPackEndsWithItsMessageAndExitCodeZeroWithoutAFrame) {
    TempDir data, out;
    WriteTestColourMap(data / "Stage1.RGB");
    RUNRESULT r =
        RunProgram(QUILL_HEADLESS_BIN, {"--data", data.Path(), "--frames", "50", "--state",
                                        out / "state.json", "--events", out / "events.json"});
    EXPECT_EQ(r.nExit, 0) << r.sErr;
    // Fifty frames were asked for, but the failed start ends the program before the first.
    EXPECT_TRUE(ReadLines(out / "state.json").empty()) << "no frame was worked";
    std::vector<std::string> events = ReadLines(out / "events.json");
    ASSERT_EQ(events.size(), 3u);
    // The file name is spelt differently in this event and in the message text, and both are
    // compared letter by letter.
    EXPECT_EQ(events[0], "{\"frame\":0,\"event\":\"open-failed\",\"name\":\"Lumorian.Tdp\"}");
    EXPECT_EQ(events[1], "{\"frame\":0,\"event\":\"messagebox\",\"caption\":\"스크립트 에러\","
                         "\"text\":\"LumoriaN.Tdp 파일을 읽을 수가 없습니다\"}");
    EXPECT_EQ(events[2], "{\"frame\":0,\"event\":\"exit\",\"code\":0}");
}

} // namespace
