/*
 * Fills a folder with a one-picture pack, compiled scripts and a song file, using the quill
 * helpers.
 */
#include "minimal_game.h"

#include "support/pack_fixture.h"
#include "support/script_fixture.h"

#include <gtest/gtest.h>

void MakeMinimalGame(const TempDir& dir) {
    std::vector<BYTE> pixels(16 * 8);
    // The 128 pixels take the indices 1 to 128, so none is 0.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<BYTE>(1 + i % 200);
    WriteIndexedPicture(dir / "logo.png", 16, 8, pixels);
    MakePack(dir, "Lumorian.Tdp", "sprite logo.png\n");
    MakeScripts(dir, "entry Zanbel.주인공설정 {}\nentry Zanbel.시작 {}\n");
    dir.Write("Open.Mid", "MThd");
}
