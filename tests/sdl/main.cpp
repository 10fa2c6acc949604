// The tests of the real backend run on a private X display, never on the desktop of whoever
// runs them, so that sizes and screenshots are the same everywhere.
#include "xdisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

class XvfbEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string sError;
        if (!StartXvfb(sError))
            FAIL() << sError;
    }
    // SDL leaves the display before it goes away.
    void TearDown() override {
        SDL_Quit();
        StopXvfb();
    }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
    return RUN_ALL_TESTS();
}
