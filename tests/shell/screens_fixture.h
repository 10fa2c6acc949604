// A bare game dressed for the fixed screens (logo, title, game over), run in a folder with the
// main pack of MakeMainPack, "GameOver.Mid" and "Stage1.RGB".
#pragma once

#include "scenery/stage.h"
#include "shell/screens.h"
#include "support/data_dir_fixture.h"
#include "support/main_pack.h"

#include <string>

// Writes the screens' files; MakeMainPack's result.
inline std::string WriteScreenFiles(TempDir& dir) {
    std::string sPack = MakeMainPack(dir);
    dir.Write("GameOver.Mid", "MThd");
    WriteTestColourMap(dir / "Stage1.RGB");
    return sPack;
}

// The colour map, the font, the scenery and the system pack the screens draw with.
inline void DressScreens(CGAME* pGame) {
    ASSERT_TRUE(gpRgbMap->Load("Stage1.RGB"));
    pGame->pFont = new CFONT;
    RemakeStage(pGame);
    pGame->pSysPack = new CTDPL;
    ASSERT_TRUE(pGame->pSysPack->Open("Lumorian.Tdp"));
}
