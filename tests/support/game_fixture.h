// A fresh headless machine and game object for a test.
#pragma once

#include "platform/headless/headless.h"
#include "res/profile.h"
#include "shell/game.h"

#include <gtest/gtest.h>

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        headless::Reset(1000);
        gpProfile = &gProfile640;
    }
    void TearDown() override { headless::Reset(0); }
};
