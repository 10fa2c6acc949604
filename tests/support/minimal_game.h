// The smallest data folder the game starts in: a main pack, a colour map, a keyword table and
// the two start entries (empty), and an opening song.
#pragma once

#include "support/folder_fixture.h"
#include "support/game_fixture.h"
#include "support/run.h"

void MakeMinimalGame(const TempDir& dir);

// Each test runs in a minimal data folder of its own, on a fresh headless machine.
class MinimalGameTest : public FolderTest<HeadlessTest> {
  protected:
    void SetUp() override {
        FolderTest::SetUp();
        MakeMinimalGame(dir);
    }
};
