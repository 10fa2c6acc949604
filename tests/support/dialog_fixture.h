// A bare game dressed for dialogue lists, run in a folder with a stage colour map, a scene
// colour map, a face pack, a scene pack and a song.
#pragma once

#include "platform/core/rgbfile.h"
#include "scenery/stage.h"
#include "script/dialog.h"
#include "support/data_dir_fixture.h"
#include "support/main_pack.h"
#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <fstream>
#include <string>
#include <vector>

constexpr BYTE kFaceIndex = 100; // every pixel of the face in "Face.Tdp"
constexpr BYTE kSceneIndex = 77; // every pixel of the scene in "Scene.Tdp"
constexpr int kSceneWhite = 40;  // (255,255,255) in the scene colour map: the test map's 215

// The scene colour map: the test map's colours in reverse order, so a look-up tells the two apart
// (white is index 40 in it and 215 in the stage's).
inline void WriteSceneColourMap(const std::string& sPath) {
    PALENTRY aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = TestColour(255 - i);
    std::vector<BYTE> file = EncodeRgbMap(aPal);
    std::ofstream(sPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

class DialogGameTest : public DataDirGameTest<DialogGameTest> {
  public:
    // "Stage1.RGB", "Lumorian.RGB" (the scene map), "Face.Tdp" (one 40x40 face), "Scene.Tdp"
    // (one 320x200 scene) and "Song.Mid".
    static void WriteFiles(TempDir& dir) {
        WriteTestColourMap(dir / "Stage1.RGB");
        WriteSceneColourMap(dir / "Lumorian.RGB");
        WriteIndexedPicture(dir / "face.png", 40, 40, std::vector<BYTE>(1600, kFaceIndex));
        WriteIndexedPicture(dir / "scene.png", 320, 200, std::vector<BYTE>(320 * 200, kSceneIndex));
        MakePack(dir, "Face.Tdp", "pack sprites\nsprite face.png\n");
        MakePack(dir, "Scene.Tdp", "pack sprites\nsprite scene.png\n");
        dir.Write("Song.Mid", "MThd");
    }

  protected:
    void SetUp() override {
        DataDirGameTest::SetUp();
        for (auto& p : gapTrans)
            p = new CTRANS;
        pGame->pFont = new CFONT;
        RemakeStage(pGame);
        ASSERT_TRUE(pGame->pStage->LoadColorMap("Stage1.RGB", 0));
    }
    // Compiles the statements as one entry and runs it: the list it writes starts at once.
    void Script(const std::string& sBody) {
        TempDir scripts;
        MakeScripts(scripts, "entry 이야기 {\n" + sBody + "\n}\n");
        ASSERT_EQ(LoadScripts(pGame, scripts), 1);
        ASSERT_EQ(RunEntry(pGame, scripts, "이야기"), 1);
    }
};
