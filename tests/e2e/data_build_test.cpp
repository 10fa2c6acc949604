#include "platform/core/backend.h"
#include "platform/tavu.h"
#include "shell/game.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A source folder with one source of every kind. It is no whole game, so its builds are not
// checked (--no-check).
void WriteSources(const TempDir& src) {
    ASSERT_TRUE(MakeFolder(src / "pics")) << src / "pics";
    ASSERT_TRUE(MakeFolder(src / "wave")) << src / "wave";
    ASSERT_TRUE(MakeFolder(src / "more")) << src / "more";
    ASSERT_TRUE(MakeFolder(src / ".git")) << src / ".git";
    WriteIndexedPicture(src / "pics/box.png", 6, 4, std::vector<BYTE>(24, 9));
    PALENTRY aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    WriteIndexedPicture(src / "Title.Plt.png", 4, 4, std::vector<BYTE>(16, 1), aPal);
    src.Write("Box.Tdp.manifest", "pack sprites\nsprite box pics/box.png\n");
    src.Write("Stage1.RGB.txt", "# the first three colours\n10 20 30\n40 50 60\n70 80 90\n");
    src.Write("main.qs", "entry Zanbel.시작 { Stage.SetStage(1, \"숲\"); }\n");
    src.Write("more/other.qs", "entry Zanbel.주인공설정 { }\n");
    src.Write("Open.Mid", "MThd song");
    src.Write("wave/Hit.wav", "RIFF sound");
    src.Write(".notes", "not data");
    src.Write(".git/config", "not data");
}

class DataBuildTest : public HeadlessTest {};

TEST_F(DataBuildTest, EachKindOfSourceBecomesItsDataFile) {
    TempDir src, out;
    WriteSources(src);
    std::string sDir = out / "data";
    RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir, "--no-check"});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    for (const char* psz :
         {"Kipo.O", "Kipo.KWI", "Box.Tdp", "Stage1.RGB", "Title.Plt", "Open.Mid", "wave/Hit.wav"})
        EXPECT_TRUE(PathExists(sDir + "/" + psz)) << psz;
    for (const char* psz : {"pics", "pics/box.png", "main.qs", "more", "Box.Tdp.manifest",
                            "Stage1.RGB.txt", "Title.Plt.png", ".notes", ".git"})
        EXPECT_FALSE(PathExists(sDir + "/" + psz)) << psz;
    EXPECT_FALSE(PathExists(sDir + ".part"));
    EXPECT_EQ(ReadFile(sDir + "/Open.Mid"), "MThd song");
    EXPECT_EQ(ReadFile(sDir + "/wave/Hit.wav"), "RIFF sound");

    // The game reads every built file.
    WorkingDir cwd(sDir);
    CTDPL pack;
    ASSERT_TRUE(pack.Open("Box.Tdp"));
    tagSSPR* pBox = pack.LoadSpr(0);
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->nW, 6);
    ReleaseSpr(pBox);
    CRGBMAP map;
    ASSERT_TRUE(map.Load("Stage1.RGB"));
    EXPECT_EQ(map.aPal[2].peRed, 70);
    EXPECT_EQ(map.aPal[2].peBlue, 90);
    ASSERT_TRUE(InitDDraw(nullptr, 320, 200, 8, 3));
    CBMP bmp;
    CDDPALETTE* pPal = nullptr;
    ASSERT_TRUE(bmp.LoadPcx("Title.Plt", pPal));
    ASSERT_NE(pPal, nullptr);
    EXPECT_EQ(pPal->aEntry[200].peGreen, 55);
    pPal->Release();
    CGAME game;
    ASSERT_TRUE(game.LoadKeywords("Kipo.KWI"));
    EXPECT_EQ(game.RunScript("Kipo.O", Cp949("Zanbel.시작").c_str()), 1);
    EXPECT_EQ(std::string(game.aszStage[1]), Cp949("숲"));
    EXPECT_EQ(game.RunScript("Kipo.O", Cp949("Zanbel.주인공설정").c_str()), 1);
    game.Close();
}

TEST_F(DataBuildTest, FailedBuildNamesTheSourceAndLeavesThePreviousFolder) {
    TempDir src, out;
    WriteSources(src);
    std::string sDir = out / "data";
    ASSERT_EQ(RunQuill({"data", "build", src.Path(), sDir, "--no-check"}).nExit, 0);
    std::string sOld = ReadFile(sDir + "/Box.Tdp");

    src.Write("Box.Tdp.manifest", "pack sprites\nsprite box pics/missing.png\n");
    src.Write("Open.Mid", "a new song");
    RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir, "--no-check"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("Box.Tdp.manifest:2: error:"), std::string::npos) << r.sErr;
    EXPECT_EQ(ReadFile(sDir + "/Box.Tdp"), sOld);
    EXPECT_EQ(ReadFile(sDir + "/Open.Mid"), "MThd song") << "nothing of the failed build is kept";
    EXPECT_FALSE(PathExists(sDir + ".part"));

    src.Write("Box.Tdp.manifest", "pack sprites\nsprite box pics/box.png\n");
    src.Write("more/other.qs", "entry Zanbel.주인공설정 { Stage.Nothing(); }\n");
    r = RunQuill({"data", "build", src.Path(), sDir, "--no-check"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("other.qs:1:"), std::string::npos) << r.sErr;
    EXPECT_EQ(ReadFile(sDir + "/Open.Mid"), "MThd song");
}

TEST_F(DataBuildTest, SourcesMakingTheSameFileInAnyCaseAreRefusedBeforeAnythingIsBuilt) {
    TempDir src, out;
    WriteIndexedPicture(src / "box.png", 2, 2, std::vector<BYTE>(4, 3));
    src.Write("Box.Tdp.manifest", "pack sprites\nsprite box.png\n");
    src.Write("BOX.TDP", "a pack copied as it is");
    std::string sDir = out / "data";
    RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir, "--no-check"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("makes the same data file as"), std::string::npos) << r.sErr;
    EXPECT_NE(r.sErr.find("BOX.TDP"), std::string::npos) << r.sErr;
    EXPECT_FALSE(PathExists(sDir));
    EXPECT_FALSE(PathExists(sDir + ".part"));
}

TEST_F(DataBuildTest, ADataFolderOverlappingTheSourcesIsRefusedAndNoSourceIsLost) {
    struct OVERLAPCASE {
        const char* pszWhat;
        const char* pszSrc;     // relative to the test's folder
        const char* pszDir;     // the same; "" for the test's folder itself
        const char* pszMessage; // the whole of stderr, "TOP" the test's folder; "" when built
    };
    const OVERLAPCASE aCase[] = {
        {"a trailing slash", "src", "data/", ""},
        {"a trailing slash and dot", "src", "data/.", ""},
        {"the source folder", "src", "src", "TOP/src: error: overlaps the source folder TOP/src\n"},
        {"the source folder with a slash", "src", "src/",
         "TOP/src/: error: overlaps the source folder TOP/src\n"},
        {"the source folder and a dot", "src", "src/.",
         "TOP/src/.: error: overlaps the source folder TOP/src\n"},
        {"the source folder by another way", "src", "data/../src",
         "TOP/data/../src: error: overlaps the source folder TOP/src\n"},
        {"a parent of the sources", "src", "", "TOP: error: overlaps the source folder TOP/src\n"},
        {"inside the sources", "src", "src/data",
         "TOP/src/data: error: overlaps the source folder TOP/src\n"},
        {"a link to the sources", "src", "link",
         "TOP/link: error: overlaps the source folder TOP/src\n"},
        {"sources where the staging folder goes", "data.part", "data",
         "TOP/data: error: overlaps the source folder TOP/data.part\n"},
        {"a file", "src", "data/Open.Mid", "TOP/data/Open.Mid: error: not a folder\n"},
    };
    for (const auto& c : aCase) {
        TempDir top;
        std::string sSrc = top / c.pszSrc;
        ASSERT_TRUE(MakeFolder(sSrc)) << sSrc;
        ASSERT_TRUE(MakeFolder(sSrc + "/wave")) << sSrc + "/wave";
        const std::vector<std::pair<std::string, std::string>> aSource = {
            {"main.qs", "entry E { }\n"}, {"Open.Mid", "new song"}, {"wave/Hit.wav", "RIFF"}};
        for (const auto& f : aSource)
            top.Write(std::string(c.pszSrc) + "/" + f.first, f.second);
        // An earlier build.
        ASSERT_TRUE(MakeFolder(top / "data")) << top / "data";
        top.Write("data/Open.Mid", "old song");
        ASSERT_EQ(symlink(sSrc.c_str(), (top / "link").c_str()), 0);

        std::string sDir = *c.pszDir ? top / c.pszDir : top.Path();
        // No whole game: the build is not checked.
        RUNRESULT r = RunQuill({"data", "build", sSrc, sDir, "--no-check"});
        std::string sMessage = c.pszMessage;
        for (size_t n; (n = sMessage.find("TOP")) != std::string::npos;)
            sMessage.replace(n, 3, top.Path());
        if (sMessage.empty()) {
            EXPECT_EQ(r.nExit, 0) << c.pszWhat << "\n" << r.sErr;
            EXPECT_EQ(ReadFile(top / "data/Open.Mid"), "new song") << c.pszWhat;
            EXPECT_TRUE(PathExists(top / "data/Kipo.O")) << c.pszWhat;
            EXPECT_FALSE(PathExists(top / "data/.part")) << c.pszWhat;
            EXPECT_FALSE(PathExists(top / "data.part")) << c.pszWhat;
        } else {
            EXPECT_EQ(r.nExit, 1) << c.pszWhat;
            EXPECT_EQ(r.sErr, sMessage) << c.pszWhat;
            if (std::string(c.pszSrc) == "src") {
                EXPECT_EQ(ReadFile(top / "data/Open.Mid"), "old song") << c.pszWhat;
            }
        }
        for (const auto& f : aSource)
            EXPECT_EQ(ReadFile(sSrc + "/" + f.first), f.second) << c.pszWhat << ": " << f.first;
        EXPECT_FALSE(PathExists(sSrc + "/Kipo.O")) << c.pszWhat;
        EXPECT_FALSE(PathExists(sSrc + "/data")) << c.pszWhat;
    }
}

TEST_F(DataBuildTest, AStagingFolderThatCannotBeMadeIsNamed) {
    TempDir src, out;
    src.Write("Open.Mid", "song");
    out.Write("file", "not a folder");
    // "file" is a regular file, so no folder can be made beneath it.
    RUNRESULT r = RunQuill({"data", "build", src.Path(), out / "file/data"});
    EXPECT_EQ(r.nExit, 1);
    // rfind from position 0 finds the text only at the very start. The system's reason comes after
    // it and is left uncompared.
    EXPECT_EQ(r.sErr.rfind(out / "file/data.part: error: cannot make the folder: ", 0), 0u)
        << r.sErr;
    EXPECT_EQ(ReadFile(out / "file"), "not a folder");
}

TEST_F(DataBuildTest, ACopiedFileNamedLikeTheCompiledScriptsIsRefused) {
    for (const char* pszName : {"KIPO.O", "kipo.kwi"}) {
        TempDir src, out;
        src.Write("main.qs", "entry E { }\n");
        src.Write(pszName, "old compiled scripts");
        std::string sDir = out / "data";
        RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir});
        EXPECT_EQ(r.nExit, 1) << pszName;
        // The two sources are named in either order, with the data file they both make.
        std::string sLower = pszName[0] == 'K' ? "kipo.o" : "kipo.kwi";
        EXPECT_NE(r.sErr.find(": error: makes the same data file as "), std::string::npos)
            << r.sErr;
        EXPECT_NE(r.sErr.find(src / pszName), std::string::npos) << r.sErr;
        EXPECT_NE(r.sErr.find(src / "main.qs"), std::string::npos) << r.sErr;
        EXPECT_NE(r.sErr.find(" (" + sLower + ")\n"), std::string::npos) << r.sErr;
        EXPECT_FALSE(PathExists(sDir)) << pszName;
    }
}

TEST_F(DataBuildTest, WrongArgumentsAndAMissingSourceFolder) {
    TempDir out;
    EXPECT_EQ(RunQuill({"data"}).nExit, 2);
    EXPECT_EQ(RunQuill({"data", "make", out.Path(), out / "x"}).nExit, 2);
    EXPECT_EQ(RunQuill({"data", "build", out.Path()}).nExit, 2);
    RUNRESULT r = RunQuill({"data", "build", out / "nowhere", out / "x"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("nowhere: error: no such source folder"), std::string::npos) << r.sErr;
    EXPECT_FALSE(PathExists(out / "x"));
}

} // namespace
