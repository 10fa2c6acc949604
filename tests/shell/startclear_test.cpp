// What is on the visible screen once the start scripts have run: the 640 x 480 profile clears
// it to index 0, the 320 x 200 profile leaves it alone.
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/main_pack.h"
#include "support/script_fixture.h"

#include <cstring>

namespace {

class StartClearTest : public FolderTest<HeadlessTest> {
  protected:
    void TearDown() override {
        headless::SetEventSink({});
        if (pGame) {
            pGame->Close();
            delete pGame;
            pGame = nullptr;
        }
        FolderTest::TearDown();
    }
    // Starts a game whose start entry plays a song; while that song starts, the whole visible
    // screen is painted with index 0x55, as if something had been shown on it.
    void StartPainted(const DISPLAYPROFILE* pProfile) {
        gpProfile = pProfile;
        MakeMainPack(dir);
        WriteTestColourMap(dir / "Stage1.RGB");
        MakeScripts(dir, "entry Zanbel.주인공설정 { }\n"
                         "entry Zanbel.시작 { Stage.Music(\"start.mid\"); }\n");
        dir.Write("start.mid", "MThd");
        dir.Write("Open.Mid", "MThd");
        headless::SetEventSink([](const std::string& e) {
            if (e.find("start.mid") == std::string::npos)
                return;
            headless::SCREENVIEW v = headless::Visible();
            memset(const_cast<BYTE*>(v.pPixels), 0x55, static_cast<size_t>(v.nW) * v.nH);
        });
        pGame = new CGAME;
        ASSERT_EQ(pGame->Start(), 1);
    }
    // How many pixels of the visible screen hold the index.
    static int Count(BYTE n) {
        headless::SCREENVIEW v = headless::Visible();
        int k = 0;
        for (int i = 0; i < v.nW * v.nH; ++i)
            k += v.pPixels[i] == n;
        return k;
    }

    CGAME* pGame = nullptr;
};

TEST_F(StartClearTest, The640ProfileClearsTheVisibleScreenAfterTheStartScripts) {
    StartPainted(&gProfile640);
    EXPECT_EQ(Count(0), 640 * 480);
}

TEST_F(StartClearTest, The320ProfileLeavesTheVisibleScreenAsItWas) {
    StartPainted(&gProfile320);
    EXPECT_EQ(Count(0x55), 320 * 200) << "the painting happened and stayed";
}

} // namespace
