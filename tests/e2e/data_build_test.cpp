#include "platform/backend.h"
#include "platform/tavu.h"
#include "shell/game.h"
#include "support/game_fixture.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

bool Exists(const std::string& sPath) {
    struct stat st;
    return stat(sPath.c_str(), &st) == 0;
}

void MakeFolder(const std::string& sPath) {
    ASSERT_EQ(mkdir(sPath.c_str(), 0777), 0) << sPath;
}

// A source folder with one source of every kind.
void WriteSources(const TempDir& src) {
    MakeFolder(src / "pics");
    MakeFolder(src / "wave");
    MakeFolder(src / "more");
    MakeFolder(src / ".git");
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
    RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir});
    ASSERT_EQ(r.nExit, 0) << r.sErr;
    for (const char* psz :
         {"Kipo.O", "Kipo.KWI", "Box.Tdp", "Stage1.RGB", "Title.Plt", "Open.Mid", "wave/Hit.wav"})
        EXPECT_TRUE(Exists(sDir + "/" + psz)) << psz;
    for (const char* psz : {"pics", "pics/box.png", "main.qs", "more", "Box.Tdp.manifest",
                            "Stage1.RGB.txt", "Title.Plt.png", ".notes", ".git"})
        EXPECT_FALSE(Exists(sDir + "/" + psz)) << psz;
    EXPECT_FALSE(Exists(sDir + ".part"));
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
    ASSERT_EQ(RunQuill({"data", "build", src.Path(), sDir}).nExit, 0);
    std::string sOld = ReadFile(sDir + "/Box.Tdp");

    src.Write("Box.Tdp.manifest", "pack sprites\nsprite box pics/missing.png\n");
    src.Write("Open.Mid", "a new song");
    RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("Box.Tdp.manifest:2: error:"), std::string::npos) << r.sErr;
    EXPECT_EQ(ReadFile(sDir + "/Box.Tdp"), sOld);
    EXPECT_EQ(ReadFile(sDir + "/Open.Mid"), "MThd song") << "nothing of the failed build is kept";
    EXPECT_FALSE(Exists(sDir + ".part"));

    src.Write("Box.Tdp.manifest", "pack sprites\nsprite box pics/box.png\n");
    src.Write("more/other.qs", "entry Zanbel.주인공설정 { Stage.Nothing(); }\n");
    r = RunQuill({"data", "build", src.Path(), sDir});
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
    RUNRESULT r = RunQuill({"data", "build", src.Path(), sDir});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("makes the same data file as"), std::string::npos) << r.sErr;
    EXPECT_NE(r.sErr.find("BOX.TDP"), std::string::npos) << r.sErr;
    EXPECT_FALSE(Exists(sDir));
    EXPECT_FALSE(Exists(sDir + ".part"));
}

TEST_F(DataBuildTest, WrongArgumentsAndAMissingSourceFolder) {
    TempDir out;
    EXPECT_EQ(RunQuill({"data"}).nExit, 2);
    EXPECT_EQ(RunQuill({"data", "make", out.Path(), out / "x"}).nExit, 2);
    EXPECT_EQ(RunQuill({"data", "build", out.Path()}).nExit, 2);
    RUNRESULT r = RunQuill({"data", "build", out / "nowhere", out / "x"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.sErr.find("nowhere: error: no such source folder"), std::string::npos) << r.sErr;
    EXPECT_FALSE(Exists(out / "x"));
}

} // namespace
