// The installed game: `cmake --install` of this build into a scratch prefix, then the installed
// programs started from elsewhere, finding their data and font under that prefix alone.
#include "support/run.h"
#include "tools/png.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A command through the shell, for the working directory and the environment it needs.
RUNRESULT Shell(const std::string& sCommand) {
    // The whole command is one argument of -c, so the shell does the word splitting, the && and
    // the NAME=value settings. Paths joined into it are not quoted and must hold nothing the shell
    // would split or expand.
    return RunProgram("/bin/sh", {"-c", sCommand});
}

// The environment of a player with nothing installed anywhere else: no data in the XDG
// folders, no settings, no display.
std::string Bare(const TempDir& home) {
    // The text ends inside the argument list of env, after a space, so a caller can append more
    // NAME=value settings before the program. The cd makes relative names such as keys.txt resolve
    // in home.
    return "cd " + home.Path() + " && env -u DISPLAY -u WAYLAND_DISPLAY -u QUILLOBAR_DATA -u " +
           "QUILLOBAR_FONT HOME=" + home.Path() + " XDG_DATA_HOME=" + home.Path() +
           "/share XDG_DATA_DIRS=" + home.Path() + "/none XDG_CONFIG_HOME=" + home.Path() +
           "/config ";
}

// The installed tree is shared by the whole suite, while home is new for each test because gtest
// builds a fresh fixture object every time. Tests may write into home but should leave the prefix
// as the install made it.
class InstallTest : public ::testing::Test {
  protected:
    // Runs once before the suite's first test, so the install is done a single time.
    static void SetUpTestSuite() {
        prefix = std::make_unique<TempDir>();
        RUNRESULT r =
            RunProgram(QUILL_CMAKE, {"--install", QUILL_BINARY_DIR, "--prefix", prefix->Path()});
        ASSERT_EQ(r.nExit, 0) << r.sOut << r.sErr;
    }
    static void TearDownTestSuite() { prefix.reset(); }
    // Dereferences prefix, so it may be called only between SetUpTestSuite and TearDownTestSuite.
    static std::string At(const std::string& s) { return prefix->Path() + "/" + s; }
    static inline std::unique_ptr<TempDir> prefix;
    TempDir home;
};

TEST_F(InstallTest, EveryFileGoesToItsPlaceUnderThePrefix) {
    // bin/quillobar is not in the list because a build without SDL does not have it; the tests
    // that need it look for it first.
    for (const char* p :
         {"bin/quillobar-headless", "bin/quill", "share/quillobar/Tavu.Fnt",
          "share/quillobar/data/Kipo.KWI", "share/quillobar/data/Lumorian.Tdp",
          "share/applications/quillobar.desktop", "share/metainfo/quillobar.metainfo.xml",
          "share/man/man6/quillobar.6", "share/man/man6/quillobar320.6",
          "share/man/man6/quillobar-headless.6", "share/man/man1/quill.1"})
        EXPECT_TRUE(PathExists(At(p))) << p;
    std::string sDesktop = ReadFile(At("share/applications/quillobar.desktop"));
    // The newlines on both sides make this a match of the whole line: Exec=quillobar320 would not
    // pass.
    EXPECT_NE(sDesktop.find("\nExec=quillobar\n"), std::string::npos) << sDesktop;
    EXPECT_NE(sDesktop.find("\nIcon=quillobar\n"), std::string::npos) << sDesktop;
}

TEST_F(InstallTest, TheIconIsTheProgramsArtAtEachThemeSize) {
    for (int nSize : {32, 64, 128, 256}) {
        std::string sSize = std::to_string(nSize) + "x" + std::to_string(nSize);
        PNGPICTURE pic;
        std::string sError;
        ASSERT_TRUE(
            ReadPng(At("share/icons/hicolor/" + sSize + "/apps/quillobar.png"), pic, sError))
            << sError;
        // These stop the test on failure because Pixel relies on them: it computes offsets from
        // nSize and four bytes a pixel, and another size or an indexed picture would make it read
        // the wrong place.
        ASSERT_EQ(pic.nW, nSize);
        ASSERT_EQ(pic.nH, nSize);
        ASSERT_FALSE(pic.bIndexed);
        // The art is a 32 x 32 grid, so each of its pixels becomes a k x k block: k is 1, 2, 4 and
        // 8 for the four sizes.
        int k = nSize / 32;
        auto Pixel = [&](int x, int y) {
            const BYTE* p = &pic.aPixels[(static_cast<size_t>(y) * nSize + x) * 4];
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        // The corner is see-through; the badge's rim starts at column 11 of row 1 (0x1A1F4B).
        EXPECT_EQ(Pixel(0, 0)[3], 0) << sSize;
        // This and the next check take the top-left and bottom-right pixels of one block. At size
        // 64, k is 2 and they are (22, 2) and (23, 3); at size 32 both are (11, 1).
        EXPECT_EQ(Pixel(11 * k, 1 * k), (std::vector<int>{0x1A, 0x1F, 0x4B, 0xFF})) << sSize;
        EXPECT_EQ(Pixel(12 * k - 1, 2 * k - 1), (std::vector<int>{0x1A, 0x1F, 0x4B, 0xFF}))
            << sSize;
        // The pixel just left of the block, (21, 2) at size 64, must be fully see-through, so a
        // smoothed or shifted enlargement fails.
        EXPECT_EQ(Pixel(11 * k - 1, 1 * k)[3], 0) << sSize;
    }
}

TEST_F(InstallTest, InstalledRunnerPlaysTheInstalledDemoThroughTheFirstStage) {
    // The demo's winning play, which beats the first stage's boss by frame 6100.
    home.Write("keys.txt", ReadFile(QUILL_SOURCE_DIR "/tests/data/demo/win.keys"));
    RUNRESULT r =
        Shell(Bare(home) + At("bin/quillobar-headless") + " --data " + At("share/quillobar/data") +
              " --input keys.txt --frames 6400 --state " + "state.json");
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    std::vector<std::string> lines = ReadLines(home / "state.json");
    // The state file holds one line for each frame. The 6400 frames leave 300 after the boss is
    // beaten for the second stage to appear.
    ASSERT_EQ(lines.size(), 6400u);
    long nFirstOfStage2 = 0;
    bool bPlayedStage1 = false;
    for (const std::string& s : lines) {
        // A line without a stage number gives -1, which matches neither stage below.
        long nStage = static_cast<long>(JsonNumber(s, "nStageNo", -1));
        if (nStage == 1 && JsonText(s, "stage") == "푸른숲" && JsonNumber(s, "bPlay", 0) == 1)
            bPlayedStage1 = true;
        // Zero means not seen yet, so only the first line of stage 2 sets the frame and has its
        // name checked.
        if (nStage == 2 && !nFirstOfStage2) {
            nFirstOfStage2 = static_cast<long>(JsonNumber(s, "frame", 0));
            EXPECT_EQ(JsonText(s, "stage"), "노을해안");
        }
    }
    EXPECT_TRUE(bPlayedStage1);
    EXPECT_GT(nFirstOfStage2, 0) << "the first stage was cleared";
}

TEST_F(InstallTest, InstalledGameFindsItsDataAndFontUnderItsOwnPrefix) {
    if (!PathExists(At("bin/quillobar")))
        GTEST_SKIP() << "this build has no SDL programs";
    // With data and font found it goes as far as the display, which is not there.
    RUNRESULT r = Shell(Bare(home) + At("bin/quillobar"));
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("문제발생: 다이렉트 드로우 초기화에 실패했습니다"), std::string::npos)
        << r.sErr;
    // These two texts are the ones the next test expects when a lookup fails, so their absence
    // shows both lookups succeeded.
    EXPECT_EQ(r.sErr.find("no game data"), std::string::npos) << r.sErr;
    EXPECT_EQ(r.sErr.find("Tavu.Fnt"), std::string::npos) << r.sErr;
}

TEST_F(InstallTest, AProgramWithoutDataOrFontSaysWhereItLookedAndFails) {
    if (!PathExists(At("bin/quillobar")))
        GTEST_SKIP() << "this build has no SDL programs";
    // A lone copy of the program: nothing beside it, nothing in the XDG folders.
    ASSERT_EQ(Shell("mkdir -p " + home / "lone" + " && cp " + At("bin/quillobar") + " " +
                    home / "lone/quillobar")
                  .nExit,
              0);
    // The folders come from the settings in Bare: share from XDG_DATA_HOME, none from
    // XDG_DATA_DIRS. The last ones are relative to the program's own folder, lone.
    RUNRESULT r = Shell(Bare(home) + home / "lone/quillobar");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("quillobar: no game data (a folder holding Kipo.KWI) in the working "
                          "directory, " +
                          home / "share/quillobar/data, " + home / "none/quillobar/data, " +
                          home / "lone/../share/quillobar/data"),
              std::string::npos)
        << r.sErr;
    EXPECT_NE(r.sErr.find(home / "lone/data; name one with --data DIR or QUILLOBAR_DATA"),
              std::string::npos)
        << r.sErr;

    // The data named, the font not found.
    r = Shell(Bare(home) + "QUILLOBAR_FONT=" + home / "no.fnt " + home / "lone/quillobar --data " +
              At("share/quillobar/data"));
    // With the data given, the start gets past the first lookup and fails at the font, whose
    // message names the path from QUILLOBAR_FONT.
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("quillobar: the font Tavu.Fnt is missing; looked for " + home / "no.fnt"),
              std::string::npos)
        << r.sErr;
}

TEST_F(InstallTest, EveryProgramAnswersHelpAndVersionAndRefusesUnknownOptions) {
    for (const char* p : {"quillobar", "quillobar320", "quillobar-headless", "quill"}) {
        std::string sProgram = At(std::string("bin/") + p);
        // Moves on instead of skipping the test, so the programs that are present still get
        // checked.
        if (!PathExists(sProgram))
            continue;
        RUNRESULT r = RunProgram(sProgram, {"--version"});
        EXPECT_EQ(r.nExit, 0) << p;
        EXPECT_EQ(r.sOut, std::string(p) + " 0.1\n");
        r = RunProgram(sProgram, {"--help"});
        EXPECT_EQ(r.nExit, 0) << p;
        // rfind with position 0 tests for a prefix. The space after the name keeps the usage of
        // quillobar320 from passing for quillobar.
        EXPECT_EQ(r.sOut.rfind("usage: " + std::string(p) + " ", 0), 0u) << r.sOut;
        r = RunProgram(sProgram, {"--no-such-option"});
        // Exit code 2 marks a bad command line, while a start that fails for lack of data, font or
        // display gives 1.
        EXPECT_EQ(r.nExit, 2) << p;
        EXPECT_NE(r.sErr.find("usage: "), std::string::npos) << p << r.sErr;
        // Help asked for goes to standard output, but usage shown after an error goes to standard
        // error alone.
        EXPECT_EQ(r.sOut, "") << p;
    }
}

TEST_F(InstallTest, TheGameTakesNameEqualsValueAndRefusesBadValues) {
    if (!PathExists(At("bin/quillobar")))
        GTEST_SKIP() << "this build has no SDL programs";
    std::string sUsage = "usage: quillobar [--data DIR]";
    RUNRESULT r = RunProgram(At("bin/quillobar"), {"--scale=wide"});
    EXPECT_EQ(r.nExit, 2);
    EXPECT_EQ(r.sErr.rfind(
                  "quillobar: --scale must be integer, fit or stretch, not 'wide'\n" + sUsage, 0),
              0u)
        << r.sErr;
    r = RunProgram(At("bin/quillobar"), {"--window=yes"});
    EXPECT_EQ(r.nExit, 2);
    EXPECT_EQ(r.sErr.rfind("quillobar: --window takes no value\n" + sUsage, 0), 0u) << r.sErr;
    r = RunProgram(At("bin/quillobar"), {"--data"});
    EXPECT_EQ(r.nExit, 2);
    EXPECT_EQ(r.sErr.rfind("quillobar: --data needs a value\n" + sUsage, 0), 0u) << r.sErr;
    r = Shell(Bare(home) + At("bin/quillobar") + " --data=" + home / "nowhere");
    // The option itself is well formed, so this is a failed start and not a usage error. The whole
    // of standard error is compared, which rules out usage text after the message.
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, "quillobar: " + home / "nowhere" + " (--data): no such data folder\n");
}

} // namespace
