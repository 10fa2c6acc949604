// The hero in the headless runner: a one-stage data set with a character bound as the hero,
// played with scripted keys; the state file shows the hero's fields frame by frame.
#include "hero/hero_fixture.h"
#include "support/script_fixture.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace herotest;

const std::string kStageData = QUILL_BINARY_DIR "/testdata/stage";

// The script places the character at 40, 80, the position from which the test counts its steps.
// The experience goal is high so that no level-up disturbs the values.
const char kScripts[] = R"(
인물 잔벨 = 0;

entry Zanbel.주인공설정 {
    잔벨.생성();
    잔벨.이름 = "잔벨";
    잔벨.레벨 = 1;
    잔벨.다음경험치 = 100000;
    잔벨.체력 = 100;
    잔벨.최대체력 = 100;
    잔벨.미사일 = 10;
    잔벨.그림("Hero.Spr", "Hero.Ani");
}

entry Zanbel.시작 {
    Stage.SetStage(1, "숲");
}

entry 숲.시작 {
    Stage.ColorMap("Stage1.RGB", 1);
    Stage.OpenLayerPack("Forest.Tdp");
    Stage.SetLayerPicture(0, 0, 0, 0, 1);
    Stage.PutCharacter(0, 잔벨);
    Stage.PlaceCharacter(0, 40, 80);
}
)";

// A missing key is reported as a failure but does not stop the test; LLONG_MIN marks it because no
// real field is expected to hold that value.
long long Num(const std::string& sLine, const std::string& sKey) {
    long long n = JsonNumber(sLine, sKey, LLONG_MIN);
    if (n == LLONG_MIN) {
        ADD_FAILURE() << "no " << sKey << " in " << sLine;
        return -999;
    }
    return n;
}

class HeroRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& e : std::filesystem::directory_iterator(kStageData))
            std::filesystem::copy(e.path(), dir / e.path().filename().string(),
                                  std::filesystem::copy_options::recursive);
        MakeHeroPacks(dir);
        MakeScripts(dir, kScripts);
    }
    // Each call starts the program afresh from frame 1, so the key script has to include the start
    // keys every time.
    std::vector<std::string> Run(const std::string& sKeys, int nFrames) {
        dir.Write("keys.txt", sKeys);
        RUNRESULT r = RunProgram(QUILL_HEADLESS_BIN,
                                 {"--data", dir.Path(), "--input", dir / "keys.txt", "--frames",
                                  std::to_string(nFrames), "--state", dir / "state.json"});
        EXPECT_EQ(r.nExit, 0) << r.sErr;
        return ReadLines(dir / "state.json");
    }
    TempDir dir;
};

// Return skips the logo and picks the title's first item.
const std::string kStart = "1 +DIK_RETURN\n5 -DIK_RETURN\n300 +DIK_RETURN\n305 -DIK_RETURN\n";

// Plays twice: the first run finds the frame on which the hero comes into play, the second repeats
// the same start keys and adds more, timed from that frame. This relies on both runs reaching play
// on the same frame.
TEST_F(HeroRunTest, StateShowsTheHeroMovingSwingingAndLeaving) {
    std::vector<std::string> first = Run(kStart, 500);
    int nPlay = -1;
    for (const auto& s : first)
        if (Num(s, "bPlay") == 1 && s.find("\"hero\":{") != std::string::npos) {
            nPlay = static_cast<int>(Num(s, "frame"));
            break;
        }
    ASSERT_GT(nPlay, 0) << "the hero never came into play";

    int p = nPlay + 10;
    std::string sKeys = kStart + std::to_string(p) + " +DIK_RIGHT\n" + std::to_string(p + 5) +
                        " -DIK_RIGHT\n" + std::to_string(p + 5) + " +DIK_SPACE\n" +
                        std::to_string(p + 6) + " -DIK_SPACE\n" + std::to_string(p + 30) +
                        " +DIK_ESCAPE\n";
    std::vector<std::string> state = Run(sKeys, p + 31);
    // The last frame looked at is p + 30, so this check keeps At() inside the vector.
    ASSERT_GE(state.size(), static_cast<size_t>(p + 30));
    // Frames count from 1 and the vector from 0, so frame n is entry n - 1.
    auto At = [&](int n) { return state[static_cast<size_t>(n - 1)]; };
    EXPECT_EQ(Num(At(p - 1), "nX"), 40);
    // A key acts on the very frame it is scripted for: five frames of right, p to p + 4, take x
    // from 40 to 55.
    EXPECT_EQ(Num(At(p), "nX"), 43);
    EXPECT_EQ(Num(At(p + 4), "nX"), 55);
    EXPECT_EQ(Num(At(p + 4), "bMode"), MODE_MOVING);
    EXPECT_EQ(Num(At(p + 5), "nState"), POSE_SWING_1);
    EXPECT_EQ(Num(At(p + 5), "bMode"), MODE_SWORD);
    // Space goes down at p + 5, which is the first draw of the swing, so the fifth falls on p + 9
    // and no shot may exist before it.
    EXPECT_EQ(Num(At(p + 8), "heroShots"), 0);
    EXPECT_EQ(Num(At(p + 9), "heroShots"), 1); // the fifth draw of the swing
    // A new character's opening fade runs down toward half visibility.
    EXPECT_LT(Num(At(p + 9), "nVis"), 100);
    EXPECT_EQ(Num(At(p + 9), "nVis"), Num(At(p + 8), "nVis") - 1);
    EXPECT_EQ(Num(At(p + 9), "bStagger"), 0);
    EXPECT_EQ(Num(At(p + 9), "bDying"), 0);
    EXPECT_EQ(Num(At(p + 9), "nCharge"), 0);
    // Escape is pressed on this same frame and ends play at once.
    EXPECT_EQ(Num(At(p + 30), "bPlay"), 0);
    EXPECT_EQ(Num(At(p + 30), "bScreen"), SCREEN_GAME_OVER);
}

} // namespace
