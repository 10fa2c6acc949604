// quill check on the demo's data and on broken copies of it: each fault is reported once, at the
// line of the script source that names it, and errors (not warnings) make the exit code 1.
#include "support/pack_fixture.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kData = QUILL_BINARY_DIR "/data";
const std::string kScripts = QUILL_BINARY_DIR "/content/src/scripts";

TEST(Check, TheDemoHasNothingToReport) {
    RUNRESULT r = RunQuill({"check", kData, "--src", kScripts});
    EXPECT_EQ(r.sErr, "");
    EXPECT_EQ(r.nExit, 0);
}

struct BROKEN {
    const char* pszWhat;
    const char* pszScript; // the source changed, or null
    const char* pszFrom;
    const char* pszTo;
    const char* pszRemove; // the data file taken away, or null
    int nExit;
    // The messages, with "@" for the temporary folder.
    const char* pszMessage;
};

class CheckBroken : public ::testing::TestWithParam<BROKEN> {};

TEST_P(CheckBroken, ReportsExactlyItsFaultWhereItIsNamed) {
    const BROKEN& c = GetParam();
    TempDir dir;
    fs::copy(kData, dir / "d", fs::copy_options::recursive);
    fs::copy(kScripts, dir / "s", fs::copy_options::recursive);
    if (c.pszScript) {
        std::string sPath = dir / (std::string("s/") + c.pszScript);
        std::string sText = ReadFile(sPath);
        size_t n = sText.find(c.pszFrom);
        ASSERT_NE(n, std::string::npos) << "the demo has changed: " << c.pszFrom;
        sText.replace(n, strlen(c.pszFrom), c.pszTo);
        dir.Write(std::string("s/") + c.pszScript, sText);
    }
    if (c.pszRemove) {
        ASSERT_TRUE(fs::remove(fs::u8path(dir / (std::string("d/") + c.pszRemove))));
    }
    RUNRESULT r = RunQuill({"check", dir / "d", "--src", dir / "s"});
    std::string sExpected = c.pszMessage;
    if (!sExpected.empty()) {
        for (size_t n = sExpected.find('@'); n != std::string::npos; n = sExpected.find('@', n))
            sExpected.replace(n, 1, dir.Path());
        sExpected += "\n";
    }
    EXPECT_EQ(r.sErr, sExpected);
    EXPECT_EQ(r.nExit, c.nExit);
}

INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, CheckBroken,
    ::testing::Values(
        BROKEN{"an animation pack", "stage2.qs", "\"BatAni.Tdp\"", "\"BatsAni.Tdp\"", nullptr, 1,
               "@/s/stage2.qs:6: error: \"BatsAni.Tdp\" is not in the data folder"},
        BROKEN{"a song", "stage1.qs", "\"Stage1.Mid\"", "\"Stage01.Mid\"", nullptr, 1,
               "@/s/stage1.qs:99: error: \"Stage01.Mid\" is not in the data folder"},
        BROKEN{"a colour map", nullptr, nullptr, nullptr, "Stage3.RGB", 1,
               "@/s/stage3.qs:229: error: \"Stage3.RGB\" is not in the data folder"},
        BROKEN{"a palette of the fixed screens", nullptr, nullptr, nullptr, "Title.Plt", 1,
               "@/d: error: missing \"Title.Plt\", which the game reads"},
        BROKEN{"a frame sound of two packs", nullptr, nullptr, nullptr, "wave/Slash.wav", 1,
               "@/s/stage1.qs:98: error: \"CommonAni.Tdp\" plays \"wave\\Slash.wav\", which is "
               "not in the data folder\n@/s/zanbel.qs:104: error: \"ZanbelAni.Tdp\" plays "
               "\"wave\\Slash.wav\", which is not in the data folder"},
        BROKEN{"the hero's charge sound", nullptr, nullptr, nullptr, "wave/Vantre 기모으기.wav", 1,
               "@/d: error: missing \"wave\\Vantre 기모으기.wav\", which the game reads"},
        BROKEN{"a name in another letter case", "stage1.qs", "\"Stage1.Mid\"", "\"STAGE1.mid\"",
               nullptr, 0, ""},
        BROKEN{"a stage's start entry", "stage2.qs", "항목 노을해안.시작", "항목 노을해안.시잔",
               nullptr, 1,
               "@/s/zanbel.qs:110: error: stage \"노을해안\" has no entry \"노을해안.시작\", which "
               "starts it"},
        BROKEN{"a stage's enemy set-up", "stage3.qs", "항목 달빛봉우리.적설정",
               "항목 달빛봉우리.적들", nullptr, 0,
               "@/s/zanbel.qs:111: warning: stage \"달빛봉우리\" has no entry "
               "\"달빛봉우리.적설정\": it defines no enemies"},
        BROKEN{"the hero's set-up", "zanbel.qs", "항목 Zanbel.주인공설정", "항목 Zanbel.주인공",
               nullptr, 1,
               "@/d: error: no entry \"Zanbel.주인공설정\", which the game runs at start-up"},
        BROKEN{"an enemy animation", "stage2.qs", "박쥐.피격애니 = 박쥐피격;", "박쥐.피격애니 = 3;",
               nullptr, 1,
               "@/s/stage2.qs:12: error: 박쥐.피격애니: animation 3 is not in \"BatAni.Tdp\", "
               "which has 3 (0 to 2)"},
        BROKEN{"a shot type's animation", "stage1.qs", "슬라임.탄종류(0, 작은탄,",
               "슬라임.탄종류(0, 12,", nullptr, 1,
               "@/s/stage1.qs:40: error: 슬라임.탄종류: animation 12 is not in "
               "\"CommonAni.Tdp\", which has 12 (0 to 11)"}));

TEST(Check, AnimationNumbersTakeTheirValuesFromConstantsDeclaredInLaterFiles) {
    // 박쥐피격 is declared in zanbel.qs, read after the three stages whose bats use it.
    TempDir dir;
    fs::copy(kScripts, dir / "s", fs::copy_options::recursive);
    std::string sText = ReadFile(dir / "s/zanbel.qs");
    size_t n = sText.find("상수 박쥐피격 = 1;");
    ASSERT_NE(n, std::string::npos) << "the demo has changed";
    sText.replace(n, strlen("상수 박쥐피격 = 1;"), "상수 박쥐피격 = 5;");
    dir.Write("s/zanbel.qs", sText);
    RUNRESULT r = RunQuill({"check", kData, "--src", dir / "s"});
    std::string sExpected;
    for (auto [pszWhere, pszPack] : {std::pair{"stage1.qs:12: error: 박쥐", "BatAni.Tdp"},
                                     {"stage2.qs:12: error: 박쥐", "BatAni.Tdp"},
                                     {"stage2.qs:87: error: 박쥐왕", "KingBatAni.Tdp"},
                                     {"stage3.qs:12: error: 박쥐", "BatAni.Tdp"},
                                     {"stage3.qs:40: error: 눈박쥐", "BatAni.Tdp"}})
        sExpected += dir / "s/" + pszWhere + ".피격애니: animation 5 is not in \"" + pszPack +
                     "\", which has 3 (0 to 2)\n";
    EXPECT_EQ(r.sErr, sExpected);
    EXPECT_EQ(r.nExit, 1);
}

TEST(Check, DataBuildFailsOnAnErrorNamingTheAuthorsFileAndKeepsThePreviousFolder) {
    // The sources as the demo's build assembles them, and the author's scripts beside them: the
    // author's copy of stage 2 names a pack the data lacks.
    TempDir dir;
    fs::copy(QUILL_BINARY_DIR "/content/src", dir / "src", fs::copy_options::recursive);
    fs::create_directories(dir / "author");
    fs::copy(kScripts, dir / "author/scripts", fs::copy_options::recursive);
    std::string sText = ReadFile(dir / "author/scripts/stage2.qs");
    size_t n = sText.find("\"BatAni.Tdp\"");
    ASSERT_NE(n, std::string::npos) << "the demo has changed";
    sText.replace(n, strlen("\"BatAni.Tdp\""), "\"BatsAni.Tdp\"");
    dir.Write("author/scripts/stage2.qs", sText);
    fs::create_directories(dir / "data");
    dir.Write("data/keep", "the previous build");

    RUNRESULT r =
        RunQuill({"data", "build", dir / "src", dir / "data", "--scripts-from", dir / "author"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "author/scripts/stage2.qs:6: error: \"BatsAni.Tdp\" is not in the " +
                          "data folder\n" + dir / "src" +
                          ": error: the built data has errors (quill check)\nquill data: " +
                          dir / "data" + " left as it was\n");
    EXPECT_EQ(ReadFile(dir / "data/keep"), "the previous build");
    EXPECT_FALSE(fs::exists(dir / "data.part"));

    // Without the author's copy the assembled sources build clean.
    r = RunQuill({"data", "build", dir / "src", dir / "data"});
    EXPECT_EQ(r.sErr, "");
    EXPECT_EQ(r.nExit, 0);
    EXPECT_TRUE(fs::exists(dir / "data/Kipo.O"));
}

TEST(Check, WrongCommandLinesAreRefused) {
    EXPECT_EQ(RunQuill({"check"}).nExit, 2);
    EXPECT_EQ(RunQuill({"check", kData, kData}).nExit, 2);
    EXPECT_EQ(RunQuill({"check", kData, "--frob"}).nExit, 2);
    RUNRESULT r = RunQuill({"check", "/nonexistent-folder"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr.rfind("/nonexistent-folder: error: cannot enter the data folder", 0), 0u)
        << r.sErr;
}

} // namespace

namespace {

// A stage of its own on the demo's data: the end phase it asks for needs an end-phase wave.
TEST(Check, AStageThatAsksForItsEndNeedsAnEndPhaseWave) {
    const std::string kHead = "entry Zanbel.주인공설정 { }\n"
                              "entry Zanbel.시작 { 무대.스테이지(1, \"S\"); }\n"
                              "entry S.시작 { }\n"
                              "entry S.적설정 { }\n"
                              "entry S.40 {\n";
    const struct {
        const char* pszWhat;
        std::string sSource;
        int nExit;
        const char* pszMessage; // "@" for the sources' folder
    } aCase[] = {
        {"no end-phase wave", kHead + "    무대.스테이지끝(1);\n}\n", 1,
         "@/main.qs:6: error: stage \"S\" asks for its end here, but has no end-phase wave "
         "(\"S.끝0\", \"S.끝1\", ...) to end it\n"},
        {"asked through a dialogue", kHead + "}\nentry S.41 { 대화.스테이지끝(2); }\n", 1,
         "@/main.qs:7: error: stage \"S\" asks for its end here, but has no end-phase wave "
         "(\"S.끝0\", \"S.끝1\", ...) to end it\n"},
        {"a later end-phase wave", kHead + "    무대.스테이지끝(1);\n}\nentry S.끝3 { }\n", 0, ""},
        {"the tally at once", kHead + "    무대.스테이지끝(10);\n}\n", 0, ""},
        {"the end of the game", kHead + "    무대.스테이지끝(20);\n}\n", 0, ""},
        {"another stage's waves", kHead + "    무대.스테이지끝(1);\n}\nentry T.끝0 { }\n", 1,
         "@/main.qs:6: error: stage \"S\" asks for its end here, but has no end-phase wave "
         "(\"S.끝0\", \"S.끝1\", ...) to end it\n"},
    };
    for (const auto& c : aCase) {
        SCOPED_TRACE(c.pszWhat);
        TempDir dir;
        dir.Write("main.qs", c.sSource);
        RUNRESULT r = RunQuill({"check", kData, "--src", dir.Path()});
        std::string sExpected = c.pszMessage;
        for (size_t n = sExpected.find('@'); n != std::string::npos; n = sExpected.find('@', n))
            sExpected.replace(n, 1, dir.Path());
        EXPECT_EQ(r.sErr, sExpected);
        EXPECT_EQ(r.nExit, c.nExit);
    }
}

} // namespace
