// The smallest data folder the game starts in: a main pack, a colour map, a keyword table and
// the two start entries (empty), and an opening song.
#pragma once

#include "support/game_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"

#include <memory>

void MakeMinimalGame(const TempDir& dir);

// Each test runs in a minimal data folder of its own, on a fresh headless machine.
class MinimalGameTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        MakeMinimalGame(dir);
        pWork = std::make_unique<WorkingDir>(dir.Path());
    }
    void TearDown() override {
        pWork.reset();
        HeadlessTest::TearDown();
    }
    TempDir dir;
    std::unique_ptr<WorkingDir> pWork;
};
