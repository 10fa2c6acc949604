// Writes the pictures, palettes and songs of the real programs' test data set into a source
// folder for `quill data build`: every picture full of colours, so a screenshot can tell it
// from a blank screen, and an opening song short enough to loop several times in a test.
#include "sounds.h"
#include "tools/png.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A 6 x 6 x 6 colour cube, then greys; index 0 black, 255 the see-through index.
PALENTRY Colour(int i) {
    if (i < 216)
        return {BYTE(i / 36 * 51), BYTE(i / 6 % 6 * 51), BYTE(i % 6 * 51), 0};
    BYTE g = static_cast<BYTE>(5 + (i - 216) * 6);
    return {g, g, g, 0};
}

bool Picture(const std::string& sPath, int nW, int nH, int nSeed) {
    std::vector<BYTE> px(static_cast<size_t>(nW) * nH);
    for (int y = 0; y < nH; ++y)
        for (int x = 0; x < nW; ++x)
            px[static_cast<size_t>(y) * nW + x] =
                static_cast<BYTE>(1 + (x / 8 + y / 8 * 7 + nSeed * 13) % 215);
    PALENTRY aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = Colour(i);
    std::string sError;
    if (!WritePngIndexed(sPath, nW, nH, px.data(), aPal, sError, 255)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s SOURCE-FOLDER\n", argv[0]);
        return 2;
    }
    std::string sDir = argv[1];
    mkdir((sDir + "/pics").c_str(), 0777);
    bool bOk = Picture(sDir + "/pics/logo.png", 128, 64, 0) &&
               Picture(sDir + "/pics/title.png", 320, 200, 1) &&
               Picture(sDir + "/pics/gameover.png", 320, 200, 2);
    for (int i = 2; i <= 5; ++i)
        bOk = bOk && Picture(sDir + "/pics/menu" + std::to_string(i) + ".png", 100, 30, i);
    for (int i = 0; i <= 4; ++i)
        bOk = bOk && Picture(sDir + "/pics/status" + std::to_string(i) + ".png", 16, 8, i);
    for (int i = 0; i <= 9; ++i)
        bOk = bOk && Picture(sDir + "/pics/digit" + std::to_string(i) + ".png", 8, 8, i);
    // Colour map and palette files: a picture of all 256 indices carries the palette.
    for (const char* p :
         {"Stage1.RGB.png", "TavuLogo.Plt.png", "Title.Plt.png", "GameOver.Plt.png"})
        bOk = bOk && Picture(sDir + "/" + p, 16, 16, 0);
    if (!bOk)
        return 1;
    // One chord of 300 ms in a song of a second; the game loops it.
    WriteMidi(sDir + "/Open.Mid", {{60, 0, 300}, {64, 0, 300}, {67, 0, 300}}, 1000);
    WriteMidi(sDir + "/GameOver.Mid", {{48, 0, 500}}, 800);
    return 0;
}
