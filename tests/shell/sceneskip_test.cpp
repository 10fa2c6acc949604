// Dialogue while a scene is up: Return cuts it short, and however long it is held and however
// often it is pressed, the list closes its scene, stops the music, ends, and play goes on; a
// finished page waits longer than in play.
#include "platform/core/rgbfile.h"
#include "scenery/stage.h"
#include "script/dialog.h"
#include "support/dialog_fixture.h"
#include "support/main_pack.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class SceneSkipTest : public DialogGameTest {
  protected:
    void SetUp() override {
        DialogGameTest::SetUp();
        pGame->bPlay = 1;
    }
    void TearDown() override {
        headless::HoldKey(DIK_RETURN, false);
        DialogGameTest::TearDown();
    }
    int Count(const std::string& sOp) {
        int n = 0;
        for (const auto& e : headless::Events())
            n += e.find("\"music\"") != std::string::npos &&
                 e.find("\"op\":\"" + sOp + "\"") != std::string::npos;
        return n;
    }
    const DLGITEM& Current() { return pGame->pDlgItem[pGame->nDlgPos]; }
    bool SkipSceneDownFading() {
        return pGame->nDlgPos >= 0 && Current().bKind == DLG_SCENE && Current().nArg < 0 &&
               Current().achText[0] == 1;
    }
};

// Items 0..12: two shakes, a song, the scene (picture 0 or a missing 9), a speaker sliding in, two
// lines, the slide out, a shake, the scene taken down, a second song, a shake of 9 that only an
// unskipped list plays.
std::string SceneList(int nPicture) {
    return "대화.장면팩(\"Scene.Tdp\");\n대화.얼굴팩(\"Face.Tdp\");\n대화.시작();\n"
           "대화.흔들기(0);\n대화.흔들기(0);\n대화.음악(\"Song.Mid\");\n대화.장면(" +
           std::to_string(nPicture) +
           ");\n대화.얼굴(0);\n대화.글자속도(2);\n"
           "대화.말(\"하나\");\n대화.말(\"둘\");\n대화.퇴장();\n대화.흔들기(0);\n대화.장면(-1);\n"
           "대화.음악(\"Song.Mid\");\n대화.흔들기(9);\n대화.재생();";
}

enum PRESS { ONCE, HELD, TWICE };

struct SKIPCASE {
    const char* pszName;
    int nPicture;  // 0: the picture comes up; 9: the pack lacks it and the scene stays empty
    int nAt;       // the item on show when Return is first seen
    int nStep;     // and its step counter (scenes), or -1 for any
    bool bPicture; // whether the scene picture is up then
    PRESS press;
    std::vector<BYTE> tail; // the kinds the first press writes behind the current item
};

// The tails a skip writes.
const std::vector<BYTE> kOutStopEnd = {DLG_SLIDE_OUT, DLG_MUSIC, DLG_END};
const std::vector<BYTE> kOutDownStopEnd = {DLG_SLIDE_OUT, DLG_SCENE, DLG_MUSIC, DLG_END};
const std::vector<BYTE> kDownStopEnd = {DLG_SCENE, DLG_MUSIC, DLG_END};
const std::vector<BYTE> kStopEnd = {DLG_MUSIC, DLG_END};

const SKIPCASE kaSkip[] = {
    {"scene coming up, once", 0, 3, 1, false, ONCE, kOutStopEnd},
    {"scene coming up, held", 0, 3, 1, false, HELD, kOutStopEnd},
    {"scene coming up, twice", 0, 3, 1, false, TWICE, kOutStopEnd},
    {"scene fading in, once", 0, 3, 3, true, ONCE, kOutDownStopEnd},
    {"scene fading in, held", 0, 3, 3, true, HELD, kOutDownStopEnd},
    {"slide in, once", 0, 5, -1, true, ONCE, kOutDownStopEnd},
    {"slide in, held", 0, 5, -1, true, HELD, kOutDownStopEnd},
    {"slide in, twice", 0, 5, -1, true, TWICE, kOutDownStopEnd},
    {"text, once", 0, 6, -1, true, ONCE, kOutDownStopEnd},
    {"text, held", 0, 6, -1, true, HELD, kOutDownStopEnd},
    {"text, twice", 0, 6, -1, true, TWICE, kOutDownStopEnd},
    {"second line, held", 0, 7, -1, true, HELD, kOutDownStopEnd},
    {"slide out, held", 0, 8, -1, true, HELD, kDownStopEnd},
    {"slide out, twice", 0, 8, -1, true, TWICE, kDownStopEnd},
    {"shake, held", 0, 9, -1, true, HELD, kOutDownStopEnd},
    {"own scene down, once", 0, 10, 1, true, ONCE, kStopEnd},
    {"own scene down, held", 0, 10, 1, true, HELD, kStopEnd},
    {"own scene down, twice", 0, 10, 1, true, TWICE, kStopEnd},
    {"empty scene: text, once", 9, 6, -1, false, ONCE, kOutStopEnd},
    {"empty scene: text, held", 9, 6, -1, false, HELD, kOutStopEnd},
    {"empty scene: text, twice", 9, 6, -1, false, TWICE, kOutStopEnd},
    {"empty scene: slide out, held", 9, 8, -1, false, HELD, kStopEnd},
    {"empty scene: own scene down, held", 9, 10, 0, false, HELD, kOutStopEnd},
};

TEST_F(SceneSkipTest, ReturnAlwaysEndsTheListAndGivesPlayBack) {
    for (const SKIPCASE& c : kaSkip) {
        SCOPED_TRACE(c.pszName);
        if (&c != kaSkip) {
            // A fresh game for each case.
            TearDown();
            SetUp();
        }
        Script(SceneList(c.nPicture));
        int nFrames = 0;
        auto reached = [&] {
            return pGame->bScene && pGame->nDlgPos == c.nAt &&
                   (c.nStep < 0 || Current().achText[0] == c.nStep);
        };
        while (!reached() && nFrames < 600) {
            ASSERT_EQ(Work(), 1);
            ++nFrames;
        }
        ASSERT_TRUE(reached());
        ASSERT_EQ(pGame->pScenePic != nullptr, c.bPicture);
        ASSERT_EQ(Count("play"), 1) << "the first song";
        ASSERT_EQ(Count("stop"), 0);

        headless::HoldKey(DIK_RETURN, true);
        int nAt = pGame->nDlgPos;
        ASSERT_EQ(Work(), 1);
        for (size_t i = 0; i < c.tail.size(); ++i) {
            const DLGITEM& item = pGame->pDlgItem[nAt + 1 + i];
            EXPECT_EQ(item.bKind, c.tail[i]) << "item " << nAt + 1 + i;
            if (item.bKind == DLG_SCENE) {
                EXPECT_EQ(item.nArg, -1);
                EXPECT_EQ(item.achText[0], 0) << "a scene-down from its first step";
            }
            if (item.bKind == DLG_MUSIC) {
                EXPECT_EQ(item.achText[0], '.');
            }
        }
        if (c.press != HELD)
            headless::HoldKey(DIK_RETURN, false);
        int nSecond = 0;
        for (nFrames = 1; pGame->nDlgPos >= 0 && nFrames < 1000; ++nFrames) {
            // The second press comes while the skip's scene-down fades, or 20 frames on when
            // the skip wrote none.
            bool bPress = c.press == TWICE && nSecond == 0 && pGame->bScene &&
                          (c.bPicture ? SkipSceneDownFading() : nFrames == 20);
            if (bPress) {
                headless::HoldKey(DIK_RETURN, true);
                nSecond = nFrames;
            }
            ASSERT_EQ(Work(), 1);
            if (bPress)
                headless::HoldKey(DIK_RETURN, false);
        }
        if (c.press == TWICE) {
            EXPECT_NE(nSecond, 0) << "Return was pressed a second time in the scene";
        }
        EXPECT_EQ(pGame->nDlgPos, -1) << "the list ended";
        // Three fades of the scene coming up and two of it going down at the most.
        EXPECT_LT(nFrames, 400);
        EXPECT_EQ(pGame->bScene, 0);
        EXPECT_EQ(pGame->pScenePic, nullptr);
        EXPECT_EQ(gpRgbMap->Color(255, 255, 255), kTestWhite) << "the stage's colours";
        EXPECT_EQ(pGame->nPanelX, 320);
        EXPECT_EQ(Count("stop"), 1) << "the music stopped";
        EXPECT_EQ(Count("play"), 1) << "the second song never started";
        EXPECT_EQ(pGame->bShake, 0) << "the items behind the skip never played";
        int nTick = pGame->nTick;
        ASSERT_EQ(Work(), 1);
        ASSERT_EQ(Work(), 1);
        EXPECT_EQ(pGame->nTick, nTick + 2) << "the waves count again";
        EXPECT_EQ(pGame->nDlgPos, -1);
    }
}

// Return held over every frame keeps the tail where it is: each rewrite finds its items already
// in place behind the current one.
TEST_F(SceneSkipTest, HeldReturnWritesTheSameTailEveryFrame) {
    Script(SceneList(0));
    while (!(pGame->bScene && pGame->nDlgPos == 6))
        ASSERT_EQ(Work(), 1);
    headless::HoldKey(DIK_RETURN, true);
    ASSERT_EQ(Work(), 1);
    const BYTE aWant[] = {DLG_SLIDE_OUT, DLG_SCENE, DLG_MUSIC, DLG_END};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pGame->pDlgItem[7 + i].bKind, aWant[i]) << 7 + i;
    for (int nFrame = 0; pGame->nDlgPos >= 0 && nFrame < 200; ++nFrame) {
        ASSERT_EQ(Work(), 1);
        ASSERT_LE(pGame->nDlgPos, 10);
        ASSERT_EQ(pGame->pDlgItem[10].bKind, DLG_END);
        ASSERT_EQ(pGame->pDlgItem[11].bKind, DLG_MUSIC) << "the list's own song stays in place";
        ASSERT_EQ(pGame->pDlgItem[11].achText[0], 'S');
    }
    EXPECT_EQ(pGame->nDlgPos, -1);
}

// While the skip's scene-down is on show only the music stop and the end follow it.
TEST_F(SceneSkipTest, ReturnDuringTheSkipsSceneDownWritesOnlyTheStopAndTheEnd) {
    Script(SceneList(0));
    while (!(pGame->bScene && pGame->nDlgPos == 6))
        ASSERT_EQ(Work(), 1);
    headless::HoldKey(DIK_RETURN, true);
    ASSERT_EQ(Work(), 1);
    headless::HoldKey(DIK_RETURN, false);
    while (!SkipSceneDownFading())
        ASSERT_EQ(Work(), 1);
    ASSERT_EQ(pGame->nDlgPos, 8);
    ASSERT_NE(pGame->pScenePic, nullptr);
    headless::HoldKey(DIK_RETURN, true);
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->pDlgItem[9].bKind, DLG_MUSIC);
    EXPECT_EQ(pGame->pDlgItem[9].achText[0], '.');
    EXPECT_EQ(pGame->pDlgItem[10].bKind, DLG_END);
    EXPECT_EQ(pGame->pDlgItem[11].bKind, DLG_MUSIC) << "nothing past the end";
    EXPECT_EQ(pGame->pDlgItem[11].achText[0], 'S');
}

// A list that runs past its last item ends as the end item ends it, the scene included.
TEST_F(SceneSkipTest, RunningPastTheLastItemEndsTheListAndTheScene) {
    Script("대화.장면팩(\"Scene.Tdp\");\n대화.시작();\n대화.재생();");
    for (int i = 0; i < kDlgItems; ++i)
        pGame->pDlgItem[i] = DLGITEM{DLG_SHAKE, 0, {0}};
    pGame->nDlgPos = 497;
    pGame->nDlgCount = 499;
    pGame->nPanelX = 50;
    pGame->nFaceX = 0;
    pGame->bScene = 1;
    pGame->pScenePic = pGame->pScenePack->LoadSpr(0);
    ASSERT_TRUE(pGame->pStage->ReadColorMap("Lumorian.RGB", 2));
    ASSERT_EQ(gpRgbMap->Color(255, 255, 255), kSceneWhite);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Work(), 1);
    ASSERT_EQ(pGame->nDlgPos, 500);
    EXPECT_EQ(pGame->pBmp->ppLine[199][319], kSceneIndex) << "the scene was still up";
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_EQ(pGame->nDlgCount, -1);
    EXPECT_EQ(pGame->nPanelX, 320);
    EXPECT_EQ(pGame->nFaceX, -100);
    EXPECT_EQ(pGame->bScene, 0);
    EXPECT_EQ(pGame->pScenePic, nullptr);
    EXPECT_EQ(gpRgbMap->Color(255, 255, 255), kTestWhite) << "the stage's colour map is back";
    EXPECT_EQ(pGame->pStage->bFadeDone, 0) << "its colours fade in";
    int nTick = pGame->nTick;
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->nTick, nTick + 1);
}

// Return held while the list nears its last item: the skip writes what fits, the scene goes
// down, and the list ends past its last item.
TEST_F(SceneSkipTest, ReturnHeldAtTheEndOfTheListStillEndsIt) {
    Script("대화.장면팩(\"Scene.Tdp\");\n대화.시작();\n대화.재생();");
    for (int i = 0; i < kDlgItems; ++i)
        pGame->pDlgItem[i] = DLGITEM{DLG_SHAKE, 0, {0}};
    pGame->nDlgPos = 497;
    pGame->nPanelX = 50;
    pGame->bScene = 1;
    pGame->pScenePic = pGame->pScenePack->LoadSpr(0);
    ASSERT_TRUE(pGame->pStage->ReadColorMap("Lumorian.RGB", 2));
    headless::HoldKey(DIK_RETURN, true);
    ASSERT_EQ(Work(), 1);
    EXPECT_EQ(pGame->pDlgItem[498].bKind, DLG_SLIDE_OUT);
    EXPECT_EQ(pGame->pDlgItem[499].bKind, DLG_SCENE);
    int nFrames = 1;
    bool bPast = false;
    while (pGame->nDlgPos >= 0 && nFrames < 400) {
        ASSERT_EQ(Work(), 1);
        ++nFrames;
        bPast = bPast || pGame->nDlgPos == kDlgItems;
    }
    EXPECT_TRUE(bPast) << "the list ran past its last item";
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_EQ(pGame->bScene, 0);
    EXPECT_EQ(pGame->pScenePic, nullptr);
    EXPECT_EQ(pGame->nPanelX, 320);
    EXPECT_EQ(gpRgbMap->Color(255, 255, 255), kTestWhite);
}

// A scene straight after another swaps the picture (the first is released; the sanitizer build
// reports it if not) and one scene-down takes the second away.
TEST_F(SceneSkipTest, ASceneAfterASceneSwapsThePicture) {
    Script("대화.장면팩(\"Scene.Tdp\");\n대화.시작();\n대화.장면(0);\n대화.장면(0);\n"
           "대화.장면(-1);\n대화.재생();");
    int nFrames = 0;
    while (pGame->nDlgPos < 2 && nFrames < 1000) {
        ASSERT_EQ(Work(), 1);
        ++nFrames;
    }
    ASSERT_EQ(pGame->nDlgPos, 2);
    EXPECT_EQ(pGame->bScene, 1);
    ASSERT_NE(pGame->pScenePic, nullptr);
    EXPECT_EQ(pGame->pBmp->ppLine[0][0], kSceneIndex);
    while (pGame->nDlgPos >= 0 && nFrames < 2000) {
        ASSERT_EQ(Work(), 1);
        ++nFrames;
    }
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_EQ(pGame->bScene, 0);
    EXPECT_EQ(pGame->pScenePic, nullptr);
}

struct WAITCASE {
    int nDelay;  // frames per character
    bool bScene; // whether play is frozen by a scene
    int nFrames; // until the one-character page gives way to the next item
};

// A one-character page: typed at the first check, then waits 4 checks in play and 10 in a
// scene, a check every frame at speed 1 and every other frame at speed 2.
TEST_F(SceneSkipTest, APageWaitsTenChecksInASceneAndFourInPlay) {
    const WAITCASE aCases[] = {{1, false, 6}, {1, true, 12}, {2, false, 11}, {2, true, 23}};
    for (const WAITCASE& c : aCases) {
        SCOPED_TRACE(c.nDelay * 10 + c.bScene);
        Script("대화.시작();\n대화.글자속도(" + std::to_string(c.nDelay) +
               ");\n대화.말(\"가\");\n대화.흔들기(0);\n대화.재생();");
        gnDlgLine = gnDlgChar = gnDlgTick = gnDlgWait = 0;
        pGame->bScene = c.bScene;
        int nFrames = 0;
        while (pGame->nDlgPos == 0 && nFrames < 100) {
            ASSERT_EQ(Work(), 1);
            ++nFrames;
        }
        EXPECT_EQ(nFrames, c.nFrames);
        EXPECT_EQ(pGame->nDlgPos, 1);
        pGame->bScene = 0;
        while (pGame->nDlgPos >= 0)
            ASSERT_EQ(Work(), 1);
    }
}

} // namespace
