// A test run in a new empty folder of its own: the folder is made with the fixture, becomes the
// working directory (the game's data folder) after Base's set-up and is left before Base's
// tear-down.
#pragma once

#include "support/run.h"
#include "support/script_fixture.h"

#include <memory>

template <class Base> class FolderTest : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        pCwd = std::make_unique<WorkingDir>(dir.Path());
    }
    void TearDown() override {
        pCwd.reset();
        Base::TearDown();
    }

    TempDir dir;
    std::unique_ptr<WorkingDir> pCwd;
};
