// The game programs as a player starts them: from another folder, with a settings file, with a
// data folder that lacks a start-up file. Run on the test display with SDL's disk audio driver.
#include "program_run.h"
#include "support/run.h"
#include "xdisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One 16 x 16 glyph of GNU Unifont, straight from its .hex file: row r, bit 15 the left pixel.
std::vector<unsigned> UnifontGlyph(unsigned nCode) {
    std::ifstream in(QUILL_UNIFONT_HEX);
    char aKey[8];
    snprintf(aKey, sizeof(aKey), "%04X:", nCode);
    std::string s;
    while (std::getline(in, s))
        if (s.rfind(aKey, 0) == 0 && s.size() == 5 + 64) {
            std::vector<unsigned> rows;
            for (int r = 0; r < 16; ++r)
                rows.push_back(
                    static_cast<unsigned>(std::stoul(s.substr(5 + r * 4, 4), nullptr, 16)));
            return rows;
        }
    return {};
}

class StartupTest : public ::testing::Test {
  protected:
    std::vector<std::pair<std::string, std::string>> Env() const {
        return {{"SDL_AUDIODRIVER", "disk"},
                {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
                {"XDG_CONFIG_HOME", dir / "config"}};
    }
    void Ini(const std::string& sText) {
        mkdir((dir / "config").c_str(), 0777);
        mkdir((dir / "config/quillobar").c_str(), 0777);
        dir.Write("config/quillobar/quillobar.ini", sText);
    }
    TempDir dir;
};

TEST_F(StartupTest, AStartUpFailureShowsItsBoxInTheWindowWithLegibleHangulAndExitsNonZero) {
    if (!HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to press keys";
    // The test data without its main pack.
    std::string sData = dir / "data";
    ASSERT_EQ(system(("cp -r " QUILL_SDL_TESTDATA " " + sData + " && rm " + sData + "/Lumorian.Tdp")
                         .c_str()),
              0);
    RealRun run(dir.Path(), {QUILL_BIN_640, "--data", sData}, Env(), dir / "err.txt");
    // The box on the 640 x 480 picture, shown 1280 x 960 from row 32: the caption's first
    // character, '스' (U+C2A4), at (56, 160), so at (112, 352), each pixel 2 x 2, in the caption's
    // yellow (255, 224, 96); the text's '파' (U+D30C), 13 cells in at (160, 192), in white.
    struct GLYPHAT {
        unsigned nCode;
        int x, y;
        RGB colour;
    };
    const GLYPHAT aGlyphs[] = {{0xC2A4, 112, 352, {255, 224, 96}},
                               {0xD30C, 320, 416, {255, 255, 255}}};
    SHOT s;
    auto tEnd = Clock::now() + std::chrono::seconds(15);
    while (run.Running() && Clock::now() < tEnd) {
        s = Screenshot();
        if (s.nW == kScreenW && s.At(90, 400) == (RGB{24, 32, 88}))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(run.Running()) << "the box waits: " << ReadFile(dir / "err.txt");
    ASSERT_EQ(s.At(90, 400), (RGB{24, 32, 88})) << "the box's panel";
    for (const GLYPHAT& g : aGlyphs) {
        std::vector<unsigned> rows = UnifontGlyph(g.nCode);
        ASSERT_EQ(rows.size(), 16u);
        int nInk = 0;
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) {
                bool bInk = (rows[r] >> (15 - c)) & 1;
                nInk += bInk;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        EXPECT_EQ(s.At(g.x + 2 * c + dx, g.y + 2 * r + dy) == g.colour, bInk)
                            << std::hex << g.nCode << std::dec << " row " << r << " column " << c;
            }
        EXPECT_GT(nInk, 10);
    }
    ASSERT_EQ(system("xdotool key Return"), 0);
    EXPECT_EQ(run.Wait(10000), 1) << "the game could not start";
    std::string sErr = ReadFile(dir / "err.txt");
    EXPECT_NE(sErr.find("스크립트 에러: LumoriaN.Tdp 파일을 읽을 수가 없습니다\n"),
              std::string::npos)
        << sErr;
}

TEST_F(StartupTest, SettingsFileChoosesWindowAndKeysAndItsBadLinesAreNamed) {
    if (!HasTool("xdotool"))
        GTEST_SKIP() << "xdotool (Debian package xdotool) is needed to press keys";
    Ini("[display]\n"
        "mode = window\n"
        "size = 800x400\n"
        "scale = wide\n"
        "[keys]\n"
        "RETURN = K\n");
    // Started from its data folder; the recording's name is taken from there.
    RealRun run(QUILL_SDL_TESTDATA, {QUILL_BIN_640, "--record", dir / "rec.txt"}, Env(),
                dir / "err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(run.Running()) << ReadFile(dir / "err.txt");
    std::string sId = run.WindowId();
    ASSERT_FALSE(sId.empty());
    std::string sGeometry = Output("xdotool getwindowgeometry " + sId);
    EXPECT_NE(sGeometry.find("Geometry: 800x400"), std::string::npos) << sGeometry;
    ASSERT_EQ(system("xdotool key k"), 0);
    ASSERT_EQ(system("xdotool key Return"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.Signal(SIGTERM);
    ASSERT_EQ(run.Wait(10000), 0) << ReadFile(dir / "err.txt");
    std::string sRec = ReadFile(dir / "rec.txt");
    EXPECT_NE(sRec.find("+DIK_RETURN"), std::string::npos) << "K is Return: " << sRec;
    // Return itself was taken away: one press, K's.
    EXPECT_EQ(sRec.find("+DIK_RETURN"), sRec.rfind("+DIK_RETURN")) << sRec;
    std::string sErr = ReadFile(dir / "err.txt");
    EXPECT_NE(sErr.find("quillobar: " + (dir / "config/quillobar/quillobar.ini") +
                        ": line 4: scale must be integer, fit or stretch, not 'wide'; the line "
                        "is skipped\n"),
              std::string::npos)
        << sErr;
}

TEST_F(StartupTest, FromAnotherFolderTheBuildsProgramFindsTheDataBesideIt) {
    // No display: it goes as far as opening the window, so the data and the font were found.
    std::string sCmd = "cd " + dir.Path() + " && env -u DISPLAY -u WAYLAND_DISPLAY -u " +
                       "QUILLOBAR_DATA XDG_DATA_HOME=" + dir / "none" +
                       " XDG_DATA_DIRS=" + dir / "none " + QUILL_BIN_320 + " 2>&1";
    std::string sOut = Output(sCmd);
    EXPECT_NE(sOut.find("문제발생: 다이렉트 드로우 초기화에 실패했습니다"), std::string::npos)
        << sOut;
    EXPECT_EQ(sOut.find("no game data"), std::string::npos) << sOut;
}

} // namespace
