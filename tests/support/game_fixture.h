// A fresh headless machine and the game's globals at their starting values for each test, and a
// game object with just the devices, the play-field bitmap, an empty colour map and an empty
// scenery, for tests of the frame that need no data files.
#pragma once

#include "platform/headless/headless.h"
#include "res/profile.h"
#include "scenery/stage.h"
#include "shell/game.h"
#include "support/game_globals.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The texts (UTF-8) of the message boxes shown so far, in order.
inline std::vector<std::string> Messages() {
    std::vector<std::string> a;
    for (const auto& e : headless::Events()) {
        size_t n = e.find("\"text\":\"");
        if (e.find("\"messagebox\"") != std::string::npos && n != std::string::npos)
            a.push_back(e.substr(n + 8, e.rfind('"') - n - 8));
    }
    return a;
}

// The game's scenery made again after a test has loaded its colour map into gpRgbMap, in the order
// of start-up: the scenery takes its palettes from the colour map when it is made.
inline void RemakeStage(CGAME* pGame) {
    delete pGame->pStage;
    pGame->pStage = new CSTAGE;
}

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset(1000);
        ResetGameGlobals();
    }
    void TearDown() override {
        headless::Reset(0);
        ResetGameGlobals();
    }
};

class BareGameTest : public HeadlessTest {
  protected:
    void StartBare(const DISPLAYPROFILE* pProfile) {
        gpProfile = pProfile;
        ASSERT_TRUE(InitDDraw(nullptr, pProfile->nWidth, pProfile->nHeight, 8, 3));
        pGame = new CGAME;
        pGame->pBmp = new CBMP(320, 200);
        pGame->pMidi = new CMIDI;
        gpRgbMap = new CRGBMAP;
        pGame->pStage = new CSTAGE;
    }
    void SetUp() override {
        HeadlessTest::SetUp();
        StartBare(&gProfile640);
    }
    void TearDown() override {
        if (pGame) {
            pGame->Close();
            delete pGame;
            pGame = nullptr;
        }
        HeadlessTest::TearDown();
    }
    // Moves the clock past the pacing, so the next call is a worked frame.
    int Work() {
        headless::SetClock(static_cast<DWORD>(gdwNextFrame) + 1);
        return pGame->Frame();
    }
    void Restart(const DISPLAYPROFILE* pProfile) {
        pGame->Close();
        delete pGame;
        pGame = nullptr;
        headless::Reset(1000);
        ResetGameGlobals();
        StartBare(pProfile);
    }

    CGAME* pGame = nullptr;
};
