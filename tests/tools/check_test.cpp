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

// Both folders are shared by the tests. A test that changes something works on a copy in its own
// TempDir, since a change made here would reach the tests that run after it.
const std::string kData = QUILL_BINARY_DIR "/data";
const std::string kScripts = QUILL_BINARY_DIR "/content/src/scripts";

// The baseline for the broken copies: their output is compared whole, so a message about the
// unchanged demo would show up there as well.
TEST(Check, TheDemoHasNothingToReport) {
    RUNRESULT r = RunQuill({"check", kData, "--src", kScripts});
    EXPECT_EQ(r.sErr, "");
    EXPECT_EQ(r.nExit, 0);
}

// One row describes a change to a copy of the demo and what quill check must print for it. The
// change can be a replaced piece of script text, a removed data file or a patched byte; each is
// applied when its pointer is not null. A row keeps plain pointers, so text that is not a literal
// has to live as long as the tests, as k51Waits does.
struct BROKEN {
    const char* pszWhat;
    const char* pszScript; // the source changed, or null
    // The text is replaced at its first occurrence in this script, so pszFrom has to be long
    // enough to hit the intended place first.
    const char* pszFrom;
    const char* pszTo;
    const char* pszRemove; // the data file taken away, or null
    // 1 when the message holds an error; 0 when it holds just a warning or is empty, which marks a
    // change that must not be reported at all.
    int nExit;
    // The messages, with "@" for the temporary folder.
    const char* pszMessage;
    // A data file changed in one byte, or null: its byte at nAt, which holds nWas, becomes nTo.
    const char* pszPatch = nullptr;
    int nAt = 0;
    // Compared with the byte as unsigned, so a byte of 0xFF would be written as 255 and not as -1.
    int nWas = 0;
    int nTo = 0;
};

// Fifty-one programme entries in a row.
const std::string k51Waits = [] {
    // A programme holds 50 entries, so after the opening call the 51st wait is the one reported as
    // dropped. Everything stays on one line, which keeps the line numbers of the script as they
    // were.
    std::string s = "박쥐.이동목록(0);";
    for (int i = 0; i < 51; ++i)
        s += " 박쥐.대기(1);";
    return s;
}();

// Carries no state: the row comes from GetParam and the folder is made in the test body, so one
// row cannot affect another.
class CheckBroken : public ::testing::TestWithParam<BROKEN> {};

// Checks the same change twice: first with the changed sources given by --src, then with the
// scripts compiled into the data folder and no sources given. Both runs must print the same text
// and give the same exit code, which ties the lines kept in the line table to those of the
// sources.
TEST_P(CheckBroken, ReportsExactlyItsFaultWhereItIsNamed) {
    const BROKEN& c = GetParam();
    TempDir dir;
    fs::copy(kData, dir / "d", fs::copy_options::recursive);
    fs::copy(kScripts, dir / "s", fs::copy_options::recursive);
    if (c.pszScript) {
        std::string sPath = dir / (std::string("s/") + c.pszScript);
        std::string sText = ReadFile(sPath);
        size_t n = sText.find(c.pszFrom);
        // The row's text has to be in the demo script. Stopping here tells a changed demo apart
        // from a check that finds nothing, and keeps npos from reaching replace, which would
        // throw.
        ASSERT_NE(n, std::string::npos) << "the demo has changed: " << c.pszFrom;
        sText.replace(n, strlen(c.pszFrom), c.pszTo);
        dir.Write(std::string("s/") + c.pszScript, sText);
    }
    if (c.pszRemove) {
        // fs::remove returns false when there is nothing to remove, so a row with a wrong file
        // name fails here. The name goes through u8path because it can hold Korean letters in
        // UTF-8.
        ASSERT_TRUE(fs::remove(fs::u8path(dir / (std::string("d/") + c.pszRemove))));
    }
    if (c.pszPatch) {
        std::string sPath = dir / (std::string("d/") + c.pszPatch);
        std::string sData = ReadFile(sPath);
        ASSERT_GT(sData.size(), static_cast<size_t>(c.nAt));
        // The cast keeps a byte of 128 or more from turning negative where char is signed.
        // Checking the old value first shows that the offset still points at the byte the row is
        // about.
        ASSERT_EQ(static_cast<unsigned char>(sData[c.nAt]), c.nWas) << "the demo has changed";
        sData[c.nAt] = static_cast<char>(c.nTo);
        dir.Write(std::string("d/") + c.pszPatch, sData);
    }
    std::string sExpected = c.pszMessage;
    // An empty message stands for an empty stderr, so it gets no newline.
    if (!sExpected.empty()) {
        // A row can hold more than one message, as with the frame sound that two packs play, so
        // the loop replaces each @ in turn. The search goes on from the spot just filled in.
        for (size_t n = sExpected.find('@'); n != std::string::npos; n = sExpected.find('@', n))
            sExpected.replace(n, 1, dir.Path());
        sExpected += "\n";
    }
    {
        SCOPED_TRACE("from the sources");
        RUNRESULT r = RunQuill({"check", dir / "d", "--src", dir / "s"});
        EXPECT_EQ(r.sErr, sExpected);
        EXPECT_EQ(r.nExit, c.nExit);
    }
    // Built into the folder, the scripts carry their line table: the check finds the same
    // lines without the sources.
    std::vector<std::string> build = {"script", "build"};
    // The build puts the changed scripts and their line table, Kipo.LIN, into d, where the second
    // check reads them.
    for (const char* psz : {"stage1.qs", "stage2.qs", "stage3.qs", "zanbel.qs"})
        build.push_back(dir / (std::string("s/") + psz));
    build.push_back("-o");
    build.push_back(dir / "d");
    RUNRESULT b = RunQuill(build);
    // The change has to get through the compiler, or there would be no compiled form to check.
    // Rows whose value the compiler refuses in the named form write it as raw words instead.
    ASSERT_EQ(b.nExit, 0) << b.sErr;
    {
        SCOPED_TRACE("from the line table");
        RUNRESULT r = RunQuill({"check", dir / "d"});
        EXPECT_EQ(r.sErr, sExpected);
        EXPECT_EQ(r.nExit, c.nExit);
    }
}

// In two rows the patched byte at offset 8 is the pack's number of entries. Going from 10 to 5
// leaves CoastObj.Tdp pictures 0 to 4, so picture 5 is reported. Going from 30 to 29 leaves
// ZanbelAni.Tdp 28 animations, because one entry is the hit table, and animation 28 is out of
// range. The start delay row has a group of 4 spaced 30000 frames apart, so the last waits 3 *
// 30000 = 90000. In the raw words a layer's char is read back as signed: char 255 is reported as
// layer -1.
INSTANTIATE_TEST_SUITE_P(
    OneFaultEach, CheckBroken,
    ::testing::Values(
        BROKEN{"an animation pack", "stage2.qs", "\"BatAni.Tdp\"", "\"BatsAni.Tdp\"", nullptr, 1,
               "@/s/stage2.qs:6: error: \"BatsAni.Tdp\" is not in the data folder"},
        BROKEN{"a song", "stage1.qs", "\"Stage1.Mid\"", "\"Stage01.Mid\"", nullptr, 1,
               "@/s/stage1.qs:99: error: \"Stage01.Mid\" is not in the data folder"},
        BROKEN{"a colour map", nullptr, nullptr, nullptr, "Stage3.RGB", 1,
               "@/s/stage3.qs:229: error: \"Stage3.RGB\" is not in the data folder"},
        BROKEN{"a damaged pack", nullptr, nullptr, nullptr, nullptr, 1,
               "@/s/stage1.qs:81: error: \"Forest.Tdp\" is not a pack the game can read",
               "Forest.Tdp", 0, 'T', 'X'},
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
               "\"CommonAni.Tdp\", which has 12 (0 to 11)"},
        BROKEN{"the hero's animations", "zanbel.qs", "잔벨.그림(\"Zanbel.Tdp\", \"ZanbelAni.Tdp\")",
               "잔벨.그림(\"Common.Tdp\", \"CommonAni.Tdp\")", nullptr, 1,
               "@/s/zanbel.qs:104: error: 잔벨.그림: the hero's animations 12, 13, 14, 15, 16, 17, "
               "18, 19, 20, 21, 22, 23, 24, 26, 27, 28 are not in \"CommonAni.Tdp\", which has 12 "
               "(0 to 11)"},
        BROKEN{"the hero's last animation", nullptr, nullptr, nullptr, nullptr, 1,
               "@/s/zanbel.qs:104: error: 잔벨.그림: the hero's animation 28 is not in "
               "\"ZanbelAni.Tdp\", which has 28 (0 to 27)",
               // one entry fewer: the last animation is taken for the hit table
               "ZanbelAni.Tdp", 8, 30, 29},
        BROKEN{"a direction animation", "stage2.qs", "게.왼쪽애니 = 게왼쪽;", "게.왼쪽애니 = 9;",
               nullptr, 1,
               "@/s/stage2.qs:61: error: 게.왼쪽애니: animation 9 is not in \"CrabAni.Tdp\", "
               "which has 5 (0 to 4)"},
        BROKEN{"an enemy animation on the next line", "stage2.qs", "박쥐.피격애니 = 박쥐피격;",
               "박쥐.피격애니 =\n        3;", nullptr, 1,
               "@/s/stage2.qs:13: error: 박쥐.피격애니: animation 3 is not in \"BatAni.Tdp\", "
               "which has 3 (0 to 2)"},
        BROKEN{"a placed sprite its own stage's pack lacks", nullptr, nullptr, nullptr, nullptr, 1,
               "@/s/stage2.qs:159: error: 무대.장식: picture 5 is not in \"CoastObj.Tdp\", which "
               "has 5 (0 to 4)",
               // the pack's directory cut to its first five pictures
               "CoastObj.Tdp", 8, 10, 5},
        BROKEN{"a second animation pack on one sprite pack", nullptr, nullptr, nullptr, nullptr, 1,
               "@/s/stage3.qs:140: error: \"SlabAni.Tdp\" animation 1, frame 0: piece 0 shows "
               "sprite 4, outside the hit table (boxes 0 to 3)\n@/s/stage3.qs:140: error: "
               "\"SlabAni.Tdp\" animation 2, frame 0: piece 0 shows sprite 4, outside the hit "
               "table (boxes 0 to 3)",
               "SlabAni.Tdp", 176, 5, 4},
        BROKEN{"music stopped by a name with a full stop", "stage1.qs",
               "무대.음악(\"Stage1.Mid\");", "무대.음악(\".Stop\");", nullptr, 0, ""},
        BROKEN{"a group of one with a negative spacing", "stage1.qs",
               "박쥐.출현(오른쪽, 60, 3, 20, 0);", "박쥐.출현(오른쪽, 60, 1, -20, 0);", nullptr, 0,
               ""},
        BROKEN{"a placed sprite", "stage1.qs", "무대.장식(땅, 오른쪽밖, 12, 바위, 25);",
               "무대.장식(땅, 오른쪽밖, 12, 10, 25);", nullptr, 1,
               "@/s/stage1.qs:135: error: 무대.장식: picture 10 is not in \"ForestObj.Tdp\", "
               "which has 10 (0 to 9)"},
        BROKEN{"sprites outside a hit table", nullptr, nullptr, nullptr, nullptr, 1,
               "@/s/stage1.qs:6: error: \"BatAni.Tdp\" animation 1, frame 0: piece 0 shows sprite "
               "3, outside the hit table (boxes 0 to 2)\n@/s/stage1.qs:6: error: \"BatAni.Tdp\" "
               "animation 2, frame 0: piece 0 shows sprite 3, outside the hit table (boxes 0 to 2)",
               "BatAni.Tdp", 210, 4, 3},
        BROKEN{"a fade code the game refuses", "stage2.qs", "무대.페이드(5);",
               "word(3, 무대, 0, 12) char 6;", nullptr, 1,
               "@/s/stage2.qs:131: error: 무대.페이드: there is no fade 6 (0 to 5)"},
        BROKEN{"a group into a programme never begun", "stage1.qs",
               "박쥐.출현(오른쪽, 60, 3, 20, 0);", "박쥐.출현(오른쪽, 60, 3, 20, 9);", nullptr, 1,
               "@/s/stage1.qs:139: error: 박쥐.출현: programme 9 is never begun; nothing spawns"},
        BROKEN{"a switch to a programme never begun", "stage1.qs", "슬라임왕.목록전환(1);",
               "슬라임왕.목록전환(6);", nullptr, 1,
               "@/s/stage1.qs:65: error: 슬라임왕.목록전환: programme 6 is never begun; the "
               "switch is skipped"},
        BROKEN{"a shot type never set", "stage1.qs", "슬라임.발사(0, 1, 100);",
               "슬라임.발사(4, 1, 100);", nullptr, 1,
               "@/s/stage1.qs:44: error: 슬라임.발사: shot type 4 is never set; nothing is fired"},
        BROKEN{"a 51st programme entry", "stage1.qs", "박쥐.이동목록(0);", k51Waits.c_str(),
               nullptr, 1,
               "@/s/stage1.qs:14: error: 박쥐.대기: programme 0 already has 50 entries; this one "
               "is dropped"},
        BROKEN{"a start delay held at its limit", "stage1.qs", "박쥐.출현(오른쪽, 60, 3, 20, 0);",
               "박쥐.출현(오른쪽, 60, 4, 30000, 0);", nullptr, 0,
               "@/s/stage1.qs:139: warning: 박쥐.출현: the last of the group would wait 90000 "
               "frames; start delays stop at 65535"},
        BROKEN{"a negative spacing", "stage1.qs", "박쥐.출현(오른쪽, 60, 3, 20, 0);",
               "박쥐.출현(오른쪽, 60, 3, -20, 0);", nullptr, 0,
               "@/s/stage1.qs:139: warning: 박쥐.출현: a negative spacing starts the whole group "
               "at once"},
        BROKEN{"a random layer past the last", "stage1.qs",
               "무대.장식(하늘, 오른쪽밖, 8, 큰구름, 10);",
               "무대.장식(-11, 오른쪽밖, 8, 큰구름, 10);", nullptr, 0,
               "@/s/stage1.qs:129: warning: 무대.장식: layer -11 draws layers 1 to 10; the draws "
               "past layer 9 place nothing"},
        // Values only a compiled file written by other means can carry, written here as raw
        // words: the compiler refuses them in the named forms.
        BROKEN{"a stage list entry", "zanbel.qs", "무대.스테이지(3, \"달빛봉우리\");",
               "word(3, 무대, 0, 1) char 20, string \"달빛봉우리\";", nullptr, 1,
               "@/s/zanbel.qs:111: error: 무대.스테이지: the stage list has no entry 20 (0 to 19)"},
        BROKEN{"a layer", "stage1.qs", "무대.레이어그림(하늘, 0, 0, 0, 1);",
               "word(3, 무대, 0, 3) char 10, short 0, short 0, short 0, char 1;", nullptr, 1,
               "@/s/stage1.qs:82: error: 무대.레이어그림: there is no layer 10 (0 to 9)"},
        BROKEN{"a negative layer", "stage1.qs", "무대.레이어움직임(하늘, 1, 0, 6);",
               "word(3, 무대, 0, 4) char 255, char 1, char 0, char 6;", nullptr, 1,
               "@/s/stage1.qs:89: error: 무대.레이어움직임: there is no layer -1 (0 to 9)"},
        BROKEN{"a negative stage list entry", "zanbel.qs", "무대.스테이지(3, \"달빛봉우리\");",
               "word(3, 무대, 0, 1) char -1, string \"달빛봉우리\";", nullptr, 1,
               "@/s/zanbel.qs:111: error: 무대.스테이지: the stage list has no entry -1 (0 to 19)"},
        BROKEN{"a negative fade code", "stage2.qs", "무대.페이드(5);",
               "word(3, 무대, 0, 12) char -2;", nullptr, 1,
               "@/s/stage2.qs:131: error: 무대.페이드: there is no fade -2 (0 to 5)"},
        BROKEN{"a layer's scale", "stage1.qs", "무대.레이어움직임(하늘, 1, 0, 6);",
               "word(3, 무대, 0, 4) char 0, char 1, char 0, char 0;", nullptr, 1,
               "@/s/stage1.qs:89: error: 무대.레이어움직임: a layer's scale cannot be 0"},
        BROKEN{"an active character slot", "stage1.qs", "무대.인물위치(0, 40, 90);",
               "word(3, 무대, 0, 6) char 2, short 40, short 90;", nullptr, 1,
               "@/s/stage1.qs:96: error: 무대.인물위치: there is no active character slot 2 (0 "
               "and 1)"},
        BROKEN{"a colour map slot", "stage1.qs", "무대.색상표(\"Stage1.RGB\", 1);",
               "word(3, 무대, 0, 11) string \"Stage1.RGB\", char 5;", nullptr, 1,
               "@/s/stage1.qs:80: error: 무대.색상표: there is no colour map slot 5 (0 to 4)"},
        BROKEN{"a decoration's layer", "stage1.qs", "무대.장식(땅, 오른쪽밖, 12, 바위, 25);",
               "word(3, 무대, 0, 8) char 10, short 330, short 12, short 4, char 25;", nullptr, 1,
               "@/s/stage1.qs:135: error: 무대.장식: there is no layer 10 (0 to 9); nothing is "
               "placed"},
        BROKEN{"an enemy definition", "stage1.qs", "박쥐.이동목록(0);",
               "박쥐.이동목록(0); word(3, 적, 20, 4);", nullptr, 1,
               "@/s/stage1.qs:14: error: 적[20].빈명령: there is no enemy definition 20 (0 to 19); "
               "the game ignores the command"},
        BROKEN{"a programme number", "stage1.qs", "박쥐.이동목록(0);",
               "박쥐.이동목록(0); word(3, 적, 0, 3) char 10;", nullptr, 1,
               "@/s/stage1.qs:14: error: 박쥐.이동목록: there is no programme 10 (0 to 9); the "
               "entries after it are dropped"},
        BROKEN{
            "a shot type number", "stage1.qs", "슬라임.탄종류(0, 작은탄, 1, 30);",
            "word(3, 적, 1, 15) char 10, char 3, char 1, short 30;", nullptr, 1,
            "@/s/stage1.qs:40: error: 슬라임.탄종류: there is no shot type 10 (0 to 9); the game "
            "ignores it\n@/s/stage1.qs:44: error: 슬라임.발사: shot type 0 is never set; "
            "nothing is fired"},
        BROKEN{"a character", "zanbel.qs", "잔벨.조준점(16, 16);",
               "word(3, 인물, 5, 2) short 16, short 16;", nullptr, 1,
               "@/s/zanbel.qs:105: error: 인물[5].조준점: there is no character 5 (0 to 4); the "
               "game ignores the command"},
        BROKEN{"a character's long name", "zanbel.qs", "잔벨.이름 = \"잔벨\";",
               "word(2, 인물, 0, 0) string \"Zanbel the quill swordsman of the coast\";", nullptr,
               0,
               "@/s/zanbel.qs:86: warning: 잔벨.이름: the name \"Zanbel the quill swordsman of "
               "the coast\" is cut to 31 bytes"}));

// The constant goes from 1 to 5, while the packs concerned have 3 animations, so the five places
// that use it must be reported. A check that settled the values file by file would not know the 5
// while reading the stages.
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
    // Each pair gives the file, line and enemy name, then the pack. The first becomes
    // DIR/s/stage1.qs:12: error: 박쥐.피격애니: animation 5 is not in "BatAni.Tdp", which has 3 (0 to
    // 2). The text is compared whole, so the pairs have to stand in the order in which the errors
    // are printed.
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

// The assembled sources in src stay correct and the broken script is the author's copy, so the
// error appears when --scripts-from is followed. The message has to name that copy, the file an
// author edits, and not the assembled one.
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
    // Stands for the result of an earlier build: it must still be there, unchanged, after the
    // failed one.
    dir.Write("data/keep", "the previous build");

    RUNRESULT r =
        RunQuill({"data", "build", dir / "src", dir / "data", "--scripts-from", dir / "author"});
    EXPECT_EQ(r.nExit, 1);
    // Three lines in a fixed order: the fault at its line in the author's file, the refusal of the
    // built data, and the note that the old folder was kept.
    EXPECT_EQ(r.sErr, dir / "author/scripts/stage2.qs:6: error: \"BatsAni.Tdp\" is not in the " +
                          "data folder\n" + dir / "src" +
                          ": error: the built data has errors (quill check)\nquill data: " +
                          dir / "data" + " left as it was\n");
    EXPECT_EQ(ReadFile(dir / "data/keep"), "the previous build");
    // A failed build must not leave a data.part folder beside the target.
    EXPECT_FALSE(fs::exists(dir / "data.part"));

    // Without the author's copy the assembled sources build clean.
    r = RunQuill({"data", "build", dir / "src", dir / "data"});
    EXPECT_EQ(r.sErr, "");
    EXPECT_EQ(r.nExit, 0);
    // data held no Kipo.O before, so finding it shows that the second build did put its result
    // there.
    EXPECT_TRUE(fs::exists(dir / "data/Kipo.O"));
}

TEST(Check, AWordThatEndsTheFileIsRead) {
    // An entry without an end word runs to the end of the file; its last word has no arguments.
    TempDir dir;
    // Zanbel.주인공설정 is an entry the game runs at start-up, and without it the check would add an
    // error of its own. The last word names enemy definition 20, one past the end of the range, so
    // the error about it proves that the word was read.
    dir.Write("main.qs", "entry Zanbel.주인공설정 { }\nentry Zanbel.시작 { }\n"
                         "entry Z noend { word(3, 적, 20, 0); }\n");
    RUNRESULT r = RunQuill({"check", kData, "--src", dir / "main.qs"});
    EXPECT_EQ(r.sErr, dir / "main.qs:3: error: 적[20].생성: there is no enemy definition 20 (0 to "
                            "19); the game ignores the command\n");
    EXPECT_EQ(r.nExit, 1);
}

// The compiler's message becomes the output of the check, with exit code 1. Columns count
// characters, not bytes: the ten characters up to and including the space after the brace, then 무대
// and the full stop, put 없음 at column 14, where UTF-8 bytes would give 18.
TEST(Check, SourcesThatDoNotCompileAreErrors) {
    TempDir dir;
    dir.Write("main.qs", "entry E { 무대.없음(); }\n");
    RUNRESULT r = RunQuill({"check", kData, "--src", dir / "main.qs"});
    EXPECT_EQ(r.sErr, dir / "main.qs:1:14: error: unknown member '없음' of class '무대'\n");
    EXPECT_EQ(r.nExit, 1);
}

TEST(Check, TheLineTableGivesTheLineOfEachEntryWordAndArgument) {
    TempDir dir;
    dir.Write("main.qs", "entry E {\n    무대.레이어그림(1,\n        2, 3, 4, 1);\n}\n");
    RUNRESULT r = RunQuill({"script", "build", dir / "main.qs", "-o", dir.Path()});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    // The entry at 0 (its header word and the name "E"), the word at 6 and its five arguments
    // behind it: char 1 at 10, short 2 at 11, short 3 at 13, short 4 at 15, char 1 at 17.
    EXPECT_EQ(ReadFile(dir / "Kipo.LIN"), "quill line table 1\nfile " + dir / "main.qs" +
                                              "\n0 0 1\n6 0 2\n10 0 2\n11 0 3\n13 0 3\n15 0 "
                                              "3\n17 0 3\n");
}

// Without usable lines the same fault is reported against the compiled file, with no line number.
// The test first makes sure that the build did write a table, and then replaces or removes it.
TEST(Check, WithoutTheLineTableTheCompiledScriptIsNamed) {
    TempDir dir;
    fs::copy(kData, dir / "d", fs::copy_options::recursive);
    fs::copy(kScripts, dir / "s", fs::copy_options::recursive);
    std::string sText = ReadFile(dir / "s/stage1.qs");
    size_t n = sText.find("\"Stage1.Mid\"");
    ASSERT_NE(n, std::string::npos) << "the demo has changed";
    sText.replace(n, strlen("\"Stage1.Mid\""), "\"Stage01.Mid\"");
    dir.Write("s/stage1.qs", sText);
    RUNRESULT b = RunQuill({"script", "build", dir / "s/stage1.qs", dir / "s/stage2.qs",
                            dir / "s/stage3.qs", dir / "s/zanbel.qs", "-o", dir / "d"});
    ASSERT_EQ(b.nExit, 0) << b.sErr;
    // rfind with position 0 matches at the very start or not at all, so this asks whether the
    // table begins with its header and the first source, and leaves the rows open.
    EXPECT_EQ(
        ReadFile(dir / "d/Kipo.LIN").rfind("quill line table 1\nfile " + dir / "s/stage1.qs\n", 0),
        0u);

    // A line table that does not read is no line table.
    for (const char* pszTable :
         std::initializer_list<const char*>{"", "quill line table 1\n12 3 4\n",
                                            "quill line table 1\nfile a.qs\n12 1 4\n", nullptr}) {
        // The tables tried are an empty file, a row before any file line, a row with file number 1
        // where file 0 is the only one listed, and, for nullptr, no file at all. The expected
        // result is the same for the four, so a bad table is treated as absent and not reported as
        // a fault.
        SCOPED_TRACE(pszTable ? pszTable : "none");
        if (pszTable)
            dir.Write("d/Kipo.LIN", pszTable);
        else
            fs::remove(dir / "d/Kipo.LIN");
        // --src is left out here, because with the sources given the check would have line numbers
        // without the table.
        RUNRESULT r = RunQuill({"check", dir / "d"});
        EXPECT_EQ(r.sErr, dir / "d/Kipo.O: error: \"Stage01.Mid\" is not in the data folder\n");
        EXPECT_EQ(r.nExit, 1);
    }
}

// Exit code 2 stands for a command line that cannot be used: no folder, two folders, an unknown
// option. Naming a folder that cannot be entered is a well-formed command with a failing result,
// so it gives 1.
TEST(Check, WrongCommandLinesAreRefused) {
    EXPECT_EQ(RunQuill({"check"}).nExit, 2);
    EXPECT_EQ(RunQuill({"check", kData, kData}).nExit, 2);
    EXPECT_EQ(RunQuill({"check", kData, "--frob"}).nExit, 2);
    RUNRESULT r = RunQuill({"check", "/nonexistent-folder"});
    EXPECT_EQ(r.nExit, 1);
    // Just the beginning is compared, which leaves the end of the message free.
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
    // The requests with 1 and 2 are refused without an end-phase wave, while 10 and 20 are
    // accepted. The number in the wave's name does not have to be 0, as S.끝3 is enough, but the
    // stage must match: T.끝0 does not count for S.
    const struct {
        const char* pszWhat;
        // A std::string and not a pointer, because kHead plus the rest is a temporary that would
        // be gone once the row is built.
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
        // --src is given the folder and not a file, so main.qs has to be the sole source in it; a
        // new folder for each case keeps it so.
        TempDir dir;
        dir.Write("main.qs", c.sSource);
        RUNRESULT r = RunQuill({"check", kData, "--src", dir.Path()});
        // The messages here carry their own newline, so none is added, unlike in the test of the
        // broken copies.
        std::string sExpected = c.pszMessage;
        for (size_t n = sExpected.find('@'); n != std::string::npos; n = sExpected.find('@', n))
            sExpected.replace(n, 1, dir.Path());
        EXPECT_EQ(r.sErr, sExpected);
        EXPECT_EQ(r.nExit, c.nExit);
    }
}

} // namespace
