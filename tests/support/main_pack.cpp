/*
 * Generates the data that tests draw from: a pack of 22 single-colour pictures and a 256-colour
 * map. The pack builder takes sizes and indices from the same function tests can call, so their
 * expectations agree with the pack.
 */
#include "support/main_pack.h"

#include "platform/core/rgbfile.h"
#include "support/pack_fixture.h"

#include <fstream>

#include <vector>

// Entry 3 takes the default and is 23 x 10 pixels of index 43. No entry uses 255, the manifest's
// transparent index.
MAINPICTURE MainPicture(int nEntry) {
    switch (nEntry) {
    case 0:
        return {40, 20, 7};
    case 1:
        return {320, 200, 9};
    case 21:
        return {320, 200, 30};
    default:
        // Menu, status and digit pictures: small and each of its own colour.
        return {20 + nEntry, 10, 40 + nEntry};
    }
}

std::string MakeMainPack(const TempDir& dir) {
    std::string sManifest = "pack sprites\ntransparent 255\n";
    for (int i = 0; i < 22; ++i) {
        MAINPICTURE m = MainPicture(i);
        std::string sName = "main" + std::to_string(i) + ".png";
        WriteIndexedPicture(dir / sName, m.nW, m.nH,
                            std::vector<BYTE>(static_cast<size_t>(m.nW) * m.nH, BYTE(m.nIndex)));
        sManifest += "sprite p" + std::to_string(i) + " " + sName + "\n";
    }
    return MakePack(dir, "Lumorian.Tdp", sManifest);
}

// Index 100 gives red 100 / 36 = 2, green 16 % 6 = 4 and blue 100 % 6 = 4: (102, 204, 204).
PALENTRY TestColour(int i) {
    if (i < 216)
        return {BYTE(i / 36 * 51), BYTE(i / 6 % 6 * 51), BYTE(i % 6 * 51), 0};
    BYTE g = static_cast<BYTE>(5 + (i - 216) * 6);
    return {g, g, g, 0};
}

void WriteTestColourMap(const std::string& sPath) {
    PALENTRY aPal[256];
    for (int i = 0; i < 256; ++i)
        aPal[i] = TestColour(i);
    std::vector<BYTE> file = EncodeRgbMap(aPal);
    std::ofstream(sPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}
