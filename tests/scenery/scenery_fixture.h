// Scenery tests: a fresh headless display, a working folder as the data folder, a colour map
// loaded from a file in it, and the scenery object made after it, as start-up makes them.
#pragma once

#include "platform/core/backend.h"
#include "platform/headless/headless.h"
#include "platform/core/libfile.h"
#include "platform/core/rgbfile.h"
#include "scenery/stage.h"
#include "shell/game.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/script_fixture.h"
#include "support/pack_fixture.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

typedef std::vector<PALENTRY> PALETTE;

inline PALETTE PaletteOf(const PALENTRY* p) {
    return PALETTE(p, p + 256);
}

inline bool SameColors(const PALENTRY* a, const PALENTRY* b) {
    for (int i = 0; i < 256; ++i)
        if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen || a[i].peBlue != b[i].peBlue)
            return false;
    return true;
}

// A colour map in which every channel value occurs.
inline PALETTE RampPalette() {
    PALETTE pal(256);
    for (int i = 0; i < 256; ++i)
        pal[i] = PALENTRY{BYTE(i), BYTE(255 - i), BYTE((i * 37) & 0xFF), 0};
    return pal;
}

inline PALETTE FlatPalette(BYTE r, BYTE g, BYTE b) {
    return PALETTE(256, PALENTRY{r, g, b, 0});
}

class SceneryTest : public FolderTest<HeadlessTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        ASSERT_TRUE(InitDDraw(nullptr, 320, 200, 8, 3));
        gpRgbMap = new CRGBMAP;
        ASSERT_TRUE(gpRgbMap->Load(WriteMap("start.RGB", RampPalette()).c_str()));
        pStage = new CSTAGE;
    }
    void TearDown() override {
        delete pStage;
        pStage = nullptr;
        CloseDDraw();
        FolderTest::TearDown();
    }
    // Builds a colour-map file in the data folder with quill from a list of the colours and
    // returns its name.
    std::string WriteMap(const std::string& sName, const PALETTE& pal) {
        std::string sList;
        for (const PALENTRY& e : pal)
            sList += std::to_string(e.peRed) + " " + std::to_string(e.peGreen) + " " +
                     std::to_string(e.peBlue) + "\n";
        dir.Write(sName + ".txt", sList);
        RUNRESULT r = RunQuill({"rgb", "build", dir / (sName + ".txt"), "-o", dir / sName});
        EXPECT_EQ(r.nExit, 0) << "quill rgb build " << sName << ":\n" << r.sErr;
        return sName;
    }
    const PALENTRY* Shown() const { return headless::ShownPalette(); }
    // Puts a palette on the display that no scenery operation makes.
    void ShowMarker() {
        CDDPALETTE* p = nullptr;
        PALETTE marker = FlatPalette(1, 2, 3);
        ASSERT_EQ(lpDD->CreatePalette(DDPCAPS_8BIT, marker.data(), &p, nullptr), DD_OK);
        SetPalette(p);
        p->Release();
    }
    bool MarkerShown() const {
        PALETTE marker = FlatPalette(1, 2, 3);
        return SameColors(Shown(), marker.data());
    }

    CSTAGE* pStage = nullptr;
};
