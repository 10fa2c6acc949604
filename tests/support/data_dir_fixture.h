// A bare game whose test suite shares one folder of data files, written once for the suite by
// the suite's own static WriteFiles, and which every test of the suite runs in.
#pragma once

#include "support/game_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"

#include <memory>

template <class Suite> class DataDirGameTest : public BareGameTest {
  protected:
    static void SetUpTestSuite() {
        pDir = std::make_unique<TempDir>();
        Suite::WriteFiles(*pDir);
    }
    static void TearDownTestSuite() { pDir.reset(); }
    void SetUp() override {
        BareGameTest::SetUp();
        pCwd = std::make_unique<WorkingDir>(pDir->Path());
    }
    void TearDown() override {
        BareGameTest::TearDown();
        pCwd.reset();
    }

    static inline std::unique_ptr<TempDir> pDir;
    std::unique_ptr<WorkingDir> pCwd;
};
