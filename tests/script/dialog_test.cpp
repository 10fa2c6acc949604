/*
 * Plays dialogue lists one step at a time and checks the game fields, pixels, shown palette and
 * recorded music events after each step. Script() compiles and runs Korean script statements that
 * fill the item list, and Step() then advances that list on a cleared play field. The item on show
 * is nDlgPos: it stays put while an item still has work to do, moves on when the item is done, and
 * becomes -1 after the end item. The typing state (gaszDlgLine, gnDlgLine and the tick counters)
 * is global, so it outlives a single list.
 */
#include "platform/core/rgbfile.h"
#include "scenery/stage.h"
#include "script/dialog.h"
#include "support/dialog_fixture.h"
#include "support/main_pack.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr BYTE kField = 3; // what the play field holds before each dialogue step

class DialogTest : public DialogGameTest {
  protected:
    // Releases the keys that the tests hold. A failed ASSERT leaves a test at once and skips its
    // own release, so without this loop a key could still be down when the next test starts.
    void TearDown() override {
        for (int k : {DIK_RSHIFT, DIK_SPACE, DIK_LCONTROL, DIK_RETURN})
            headless::HoldKey(k, false);
        DialogGameTest::TearDown();
    }
    // One dialogue step on a freshly cleared play field, with the keys as they are held now.
    void Step() {
        // The keys are sampled before the dialogue plays, so a HoldKey made just before Step
        // already counts in that step. Clearing to kField lets a pixel check tell what this step
        // drew from what an earlier one left.
        GetKeyState();
        pGame->pBmp->Clear(kField);
        pGame->PlayDialog();
    }
    // Rows come first in ppLine, so the coordinates swap places here.
    BYTE Pixel(int x, int y) { return pGame->pBmp->ppLine[y][x]; }
    // Steps until the play position leaves nPos; the number of steps, or -1 after nLimit.
    int StepsOn(int nPos, int nLimit = 1000) {
        // Takes at least one step, so call it while the list stands on nPos; from another position
        // it would usually report 1. The -1 at the limit also fails the "greater than" checks, so
        // an item that hangs cannot pass for a slow one.
        for (int n = 1; n <= nLimit; ++n) {
            Step();
            if (pGame->nDlgPos != nPos)
                return n;
        }
        return -1;
    }
    // All three texts must stand in the same recorded event. Events pile up until ClearEvents, so
    // clear them before the action whose music is to be checked.
    bool Played(const std::string& sOp, const std::string& sName) {
        for (const auto& e : headless::Events())
            if (e.find("\"music\"") != std::string::npos &&
                e.find("\"op\":\"" + sOp + "\"") != std::string::npos &&
                e.find(sName) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DialogTest, NothingHappensWithoutADialogue) {
    Step();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(Pixel(x, y), kField);
}

TEST_F(DialogTest, SpeakerAndPanelSlideInAndOutStepByStep) {
    // The face command appends two items, the picture load and the slide-in, so the list is 0
    // face, 1 slide-in, 2 slide-out, 3 end.
    Script("대화.얼굴팩(\"Face.Tdp\");\n대화.시작();\n대화.얼굴(0);\n대화.퇴장();\n대화.재생();");
    Step(); // the face item loads the picture
    ASSERT_NE(pGame->pFacePic, nullptr);
    EXPECT_EQ(pGame->nDlgPos, 1);
    // The panel goes from 320 to 50 by 10, which takes 27 steps, and the speaker from -100 to 0 by
    // 5, which takes 20. The speaker therefore stands still for the last seven steps while the
    // item waits for the panel.
    for (int k = 1; k <= 27; ++k) {
        Step();
        SCOPED_TRACE(k);
        EXPECT_EQ(pGame->nPanelX, 320 - 10 * k);
        EXPECT_EQ(pGame->nFaceX, k <= 20 ? -100 + 5 * k : 0);
        ASSERT_EQ(pGame->nDlgPos, 1);
    }
    Step();
    EXPECT_EQ(pGame->nDlgPos, 2) << "the 28th step finds nothing to move";
    // On screen: the picture at (0, 100), the panel from x 50 over the field at y 125 to 189.
    EXPECT_EQ(Pixel(0, 100), kFaceIndex);
    EXPECT_EQ(Pixel(39, 139), kFaceIndex);
    EXPECT_EQ(Pixel(45, 150), kField);
    EXPECT_NE(Pixel(50, 125), kField);
    EXPECT_NE(Pixel(299, 189), kField);
    EXPECT_EQ(Pixel(300, 150), kField);
    EXPECT_EQ(Pixel(100, 124), kField);
    EXPECT_EQ(Pixel(100, 190), kField);
    // The way out mirrors the way in: after 20 steps the speaker is back at -100, after 27 the
    // panel is at 320, and one more step finds both at rest and moves on.
    for (int k = 1; k <= 27; ++k) {
        Step();
        SCOPED_TRACE(k);
        EXPECT_EQ(pGame->nPanelX, 50 + 10 * k);
        EXPECT_EQ(pGame->nFaceX, k <= 20 ? -5 * k : -100);
    }
    EXPECT_EQ(StepsOn(2), 1);
    Step(); // the end item
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_NE(pGame->pFacePic, nullptr) << "kept, no longer drawn";
    Step();
    EXPECT_EQ(Pixel(0, 100), kField);
}

TEST_F(DialogTest, CharactersArriveAtTheTypingPaceAndThePageWaitsItsLimit) {
    struct {
        int nDelay;
        bool bShift;
        std::vector<int> anLength; // the line's length after each step until the page ends
    } const aCase[] = {
        // Delay 3: the first character after 3 steps, then every 2; the page is checked every 3
        // steps after its last character, five times.
        {3, false, {0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0}},
        {1, false, {1, 2, 3, 3, 3, 3, 3, 0}},
        {9, true, {1, 2, 3, 3, 3, 3, 3, 0}},
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.nDelay);
        // The counters are globals, so a count left by the case before would shift the first
        // character of this one. The typing speed is no list item: it is set while the script
        // runs, which leaves the text at index 0 and the end item at index 1.
        gnDlgTick = gnDlgWait = gnDlgChar = 0;
        headless::HoldKey(DIK_RSHIFT, c.bShift);
        Script("대화.시작();\n대화.글자속도(" + std::to_string(c.nDelay) +
               ");\n대화.말(\"abc\");\n대화.재생();");
        for (size_t i = 0; i < c.anLength.size(); ++i) {
            Step();
            SCOPED_TRACE(i + 1);
            EXPECT_EQ(strlen(gaszDlgLine[0]), static_cast<size_t>(c.anLength[i]));
            // The position holds at 0 through the typing and the wait. It changes in the same step
            // that empties the line, which is the last entry of anLength.
            EXPECT_EQ(pGame->nDlgPos, i + 1 < c.anLength.size() ? 0 : 1);
        }
        EXPECT_EQ(std::string(gaszDlgLine[0]).size(), 0u);
        Step();
        EXPECT_EQ(pGame->nDlgPos, -1);
    }
}

TEST_F(DialogTest, ThreeLinesMakeAPageAndAFourthStartsTheNextOne) {
    for (int nKey : {0, DIK_SPACE, DIK_LCONTROL}) {
        SCOPED_TRACE(nKey);
        if (nKey)
            headless::HoldKey(nKey, true);
        Script("대화.시작();\n대화.글자속도(1);\n대화.말(\"가\");\n대화.말(\"나\");\n"
               "대화.말(\"다\");\n대화.말(\"라\");\n대화.재생();");
        // With delay 1 each line takes a step for its single character, and a further step leads
        // on to the next line: 1 + 1 + 1 + 1 + 1 = 5 steps bring up the third line.
        for (int i = 0; i < 5; ++i)
            Step();
        EXPECT_EQ(gnDlgLine, 2);
        EXPECT_EQ(std::string(gaszDlgLine[0]), Cp949("가"));
        EXPECT_EQ(std::string(gaszDlgLine[1]), Cp949("나"));
        EXPECT_EQ(std::string(gaszDlgLine[2]), Cp949("다"));
        // Waits four checks, or none while Space or left Ctrl is held.
        EXPECT_EQ(StepsOn(2), nKey ? 1 : 5);
        EXPECT_EQ(gnDlgLine, 0);
        EXPECT_EQ(gaszDlgLine[1][0], 0);
        Step();
        EXPECT_EQ(std::string(gaszDlgLine[0]), Cp949("라"));
        EXPECT_EQ(gaszDlgLine[1][0], 0);
        // The second page holds one line and no further text follows it, yet it waits just as long
        // as a full page.
        EXPECT_EQ(StepsOn(3), nKey ? 1 : 5);
        EXPECT_EQ(StepsOn(4), 1);
        EXPECT_EQ(pGame->nDlgPos, -1);
        if (nKey)
            headless::HoldKey(nKey, false);
    }
}

TEST_F(DialogTest, TypedLinesAreDrawnInWhiteWithTheirOutlineOnePerRow) {
    Script("대화.시작();\n대화.글자속도(1);\n대화.말(\"가나다라마바사아자차카타\");\n"
           "대화.말(\"둘째 줄\");\n대화.말(\"셋\");\n대화.재생();");
    // One step types one whole character, however many bytes it has: 12 for the first line, 1 to
    // move on, 4 for the second line with its space, 1 to move on and 1 for the last.
    for (int i = 0; i < 12 + 1 + 4 + 1 + 1; ++i)
        Step();
    ASSERT_EQ(gnDlgLine, 2);
    ASSERT_EQ(std::string(gaszDlgLine[2]), Cp949("셋"));
    // The expected picture is built with the same font on a field of the same value, the rows 20
    // pixels apart from y 130. Comparing the whole screen also catches anything drawn outside the
    // lines.
    CBMP want(320, 200);
    want.Clear(kField);
    CFONT font;
    font.SetBmp(&want);
    font.SetColor(kTestWhite);
    int nOutline = kTestDarkGrey;
    font.PutsOutLine(100, 130, Cp949("가나다라마바사아자차카타").c_str(), nOutline);
    font.PutsOutLine(100, 150, Cp949("둘째 줄").c_str(), nOutline);
    font.PutsOutLine(100, 170, Cp949("셋").c_str(), nOutline);
    // Two blank pictures would match as well, so the inked pixels are counted to prove that there
    // was text to compare.
    int nInk = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(Pixel(x, y), want.ppLine[y][x]) << x << "," << y;
            nInk += want.ppLine[y][x] != kField;
        }
    EXPECT_GT(nInk, 300) << "the font drew nothing";
}

// Every colour on the screen: white (1), black (0), or -1 for neither; a fade's last step lands
// within a few levels of its target.
int ShownFlat() {
    const PALENTRY* p = headless::ShownPalette();
    int nWhite = 0, nBlack = 0;
    for (int i = 0; i < 256; ++i) {
        nWhite += p[i].peRed >= 250 && p[i].peGreen >= 250 && p[i].peBlue >= 250;
        nBlack += p[i].peRed <= 5 && p[i].peGreen <= 5 && p[i].peBlue <= 5;
    }
    return nWhite == 256 ? 1 : nBlack == 256 ? 0 : -1;
}

TEST_F(DialogTest, ASceneFadesThroughWhiteIntoItsColoursAndOutThroughBlack) {
    Script("대화.장면팩(\"Scene.Tdp\");\n대화.시작();\n대화.장면(0);\n대화.장면(-1);\n"
           "대화.재생();");
    ASSERT_EQ(gpRgbMap->Color(255, 255, 255), kTestWhite);
    Step();
    EXPECT_EQ(pGame->bScene, 1) << "play freezes at once";
    EXPECT_EQ(pGame->pScenePic, nullptr);
    int nSteps = 0;
    // The picture is not loaded until the fade has reached white. The bound of 300 steps turns a
    // fade that never ends into a failed check instead of an endless loop.
    while (!pGame->pScenePic && nSteps < 300) {
        Step();
        ++nSteps;
    }
    ASSERT_NE(pGame->pScenePic, nullptr);
    EXPECT_EQ(ShownFlat(), 1) << "the picture arrives once the screen is white";
    EXPECT_EQ(gpRgbMap->Color(255, 255, 255), kTestWhite);
    Step();
    EXPECT_EQ(gpRgbMap->Color(255, 255, 255), kSceneWhite) << "the scene's colour map";
    EXPECT_EQ(ShownFlat(), 1);
    EXPECT_GT(StepsOn(0), 2);
    const PALENTRY* pShown = headless::ShownPalette();
    for (int i = 0; i < 256; ++i) {
        // The scene's palette is the test palette in reverse order, so index 0 must show
        // TestColour(255). That tells the scene's colours from the stage's, and the tolerance of 3
        // allows for the fade's last step.
        PALENTRY want = TestColour(255 - i);
        ASSERT_NEAR(pShown[i].peRed, want.peRed, 3) << i;
        ASSERT_NEAR(pShown[i].peGreen, want.peGreen, 3) << i;
        ASSERT_NEAR(pShown[i].peBlue, want.peBlue, 3) << i;
    }
    EXPECT_EQ(pGame->bScene, 1);
    // Taking it down: towards black, then the stage's map again with the screen black.
    EXPECT_GT(StepsOn(1), 2);
    EXPECT_EQ(pGame->bScene, 0);
    EXPECT_EQ(pGame->pScenePic, nullptr);
    EXPECT_EQ(gpRgbMap->Color(255, 255, 255), kTestWhite);
    EXPECT_EQ(ShownFlat(), 0);
    EXPECT_EQ(pGame->pStage->bFadeDone, 0) << "the stage's colours fade in";
    Step();
    EXPECT_EQ(pGame->nDlgPos, -1);
}

// With bScene at 0 the take-down item neither counts a step nor moves on, so the shake behind it
// is not reached in 50 steps.
TEST_F(DialogTest, TakingDownASceneThatIsNotUpHoldsTheList) {
    Script("대화.시작();\n대화.장면(-1);\n대화.흔들기(2);\n대화.재생();");
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(pGame->nDlgPos, 0);
    EXPECT_EQ(pGame->bShake, 0);
    EXPECT_EQ(pGame->pDlgItem[0].achText[0], 0);
}

// The fade runs its course although picture 9 cannot be loaded, and bScene is set all the same.
// The take-down item then finishes too, so it does not depend on pScenePic.
TEST_F(DialogTest, AScenePictureThePackLacksStillFreezesAndIsTakenDown) {
    Script("대화.장면팩(\"Scene.Tdp\");\n대화.시작();\n대화.장면(9);\n대화.장면(-1);\n"
           "대화.재생();");
    ASSERT_GT(StepsOn(0), 3);
    EXPECT_EQ(pGame->pScenePic, nullptr);
    EXPECT_EQ(pGame->bScene, 1);
    ASSERT_GT(StepsOn(1), 2);
    EXPECT_EQ(pGame->bScene, 0);
    EXPECT_EQ(StepsOn(2), 1);
}

TEST_F(DialogTest, MusicItemsStartASongWithTheSkipSetOrStopIt) {
    Script("대화.시작();\n대화.음악(\"Song.Mid\");\n대화.음악(\".\");\n대화.음악(\"None.Mid\");\n"
           "대화.재생();");
    headless::ClearEvents();
    Step();
    EXPECT_EQ(pGame->bMidiSkip, 1);
    EXPECT_TRUE(Played("play", "Song.Mid"));
    // Cleared by hand so that the check after the next step shows that the "." item stops the song
    // without setting the flag again.
    pGame->bMidiSkip = 0;
    Step();
    EXPECT_TRUE(Played("stop", "Song.Mid"));
    EXPECT_EQ(pGame->bMidiSkip, 0);
    Step();
    EXPECT_EQ(pGame->nDlgPos, 3) << "a song that cannot start is passed over";
    Step();
    EXPECT_EQ(pGame->nDlgPos, -1);
}

TEST_F(DialogTest, ShakeStageEndAndFadeItemsSetTheirValues) {
    Script("대화.시작();\n대화.흔들기(6);\n대화.페이드(1);\n대화.스테이지끝(10);\n대화.재생();");
    Step();
    EXPECT_EQ(pGame->bShake, 6);
    EXPECT_EQ(pGame->nDlgPos, 1);
    // The stage end item waits behind the fade, so bStageEnd must still be END_NONE when the
    // screen is black.
    int n = StepsOn(1);
    EXPECT_GT(n, 2) << "waits for the fade";
    EXPECT_EQ(ShownFlat(), 0);
    EXPECT_EQ(pGame->bStageEnd, END_NONE);
    Step();
    EXPECT_EQ(pGame->bStageEnd, END_TALLY);
}

TEST_F(DialogTest, TheEndItemPutsPanelAndSpeakerAwayAndFreesTheScene) {
    Script("대화.얼굴팩(\"Face.Tdp\");\n대화.시작();\n대화.얼굴(0);\n대화.재생();");
    // A sprite from the face pack stands in as the scene picture, which spares the test a whole
    // fade. Setting nDlgPos to 2 jumps over the slide-in to the end item, with panel and speaker
    // left partway.
    pGame->pScenePic = pGame->pFacePack->LoadSpr(0);
    Step();
    pGame->nPanelX = 60;
    pGame->nFaceX = -3;
    pGame->nDlgPos = 2;
    Step();
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_EQ(pGame->nDlgCount, -1);
    EXPECT_EQ(pGame->nPanelX, 320);
    EXPECT_EQ(pGame->nFaceX, -100);
    EXPECT_EQ(pGame->pScenePic, nullptr);
    EXPECT_NE(pGame->pFacePic, nullptr);
}

// The scene mode of the play frame with a real list: Return cuts it short behind the item on
// show, and the list closes the scene, stops the music and ends.
TEST_F(DialogTest, ReturnInASceneClosesTheListThroughItsOwnItems) {
    // Indexes: 0 to 2 shake, 3 scene, 4 face, 5 slide-in, 6 and 7 the two texts, 8 the take-down,
    // 9 music, 10 shake, 11 end. The first text is thus on show at index 6.
    Script("대화.장면팩(\"Scene.Tdp\");\n대화.얼굴팩(\"Face.Tdp\");\n대화.시작();\n"
           "대화.흔들기(0);\n대화.흔들기(0);\n대화.흔들기(0);\n대화.장면(0);\n대화.얼굴(0);\n"
           "대화.글자속도(1);\n대화.말(\"하나\");\n대화.말(\"둘\");\n대화.장면(-1);\n"
           "대화.음악(\"Song.Mid\");\n대화.흔들기(9);\n대화.재생();");
    pGame->bPlay = 1;
    int nFrames = 0;
    while (pGame->nDlgPos < 6 && nFrames < 400) {
        ASSERT_EQ(Work(), 1);
        ++nFrames;
    }
    ASSERT_EQ(pGame->nDlgPos, 6) << "sliding in";
    EXPECT_EQ(pGame->bScene, 1);
    // The frame shows the scene picture, the panel and the speaker over it.
    EXPECT_EQ(Pixel(10, 10), kSceneIndex);
    headless::ClearEvents();
    headless::HoldKey(DIK_RETURN, true);
    ASSERT_EQ(Work(), 1);
    headless::HoldKey(DIK_RETURN, false);
    // Return overwrites the slots right behind item 6. The second text, the take-down, the song
    // and the shake of 9 are replaced by slide-out, scene, music and end, so the old end item at
    // 11 is not reached.
    EXPECT_EQ(pGame->pDlgItem[7].bKind, DLG_SLIDE_OUT);
    EXPECT_EQ(pGame->pDlgItem[8].bKind, DLG_SCENE);
    EXPECT_EQ(pGame->pDlgItem[9].bKind, DLG_MUSIC);
    EXPECT_EQ(pGame->pDlgItem[10].bKind, DLG_END);
    while (pGame->nDlgPos >= 0 && nFrames < 1000) {
        ASSERT_EQ(Work(), 1);
        ++nFrames;
    }
    EXPECT_EQ(pGame->nDlgPos, -1);
    EXPECT_EQ(pGame->bScene, 0);
    EXPECT_EQ(pGame->pScenePic, nullptr);
    EXPECT_EQ(pGame->nPanelX, 320);
    EXPECT_FALSE(Played("play", "Song.Mid"));
    EXPECT_EQ(pGame->bShake, 0) << "the items behind the end never play";
}

} // namespace
