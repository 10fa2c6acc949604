// The tests of the real backend run on a private X display, never on the desktop of whoever
// runs them, so that sizes and screenshots are the same everywhere.
#include "xdisplay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class XvfbEnvironment : public ::testing::Environment {
  public:
    // A death test's child runs on the display of the test that made it.
    void SetUp() override {
        if (getenv("QUILL_SDL_TEST_DISPLAY"))
            return;
        std::string sError;
        if (!StartXvfb(sError))
            FAIL() << sError;
        setenv("QUILL_SDL_TEST_DISPLAY", getenv("DISPLAY"), 1);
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
    // Songs that the programs and the backend render in the background go to a cache folder of
    // this run (each fixture test has its own inside its folder), never to the user's.
    char szCache[] = "/tmp/quill-cache-XXXXXX";
    bool bOwnCache = !getenv("QUILL_SDL_TEST_CACHE") && mkdtemp(szCache);
    if (bOwnCache)
        setenv("QUILL_SDL_TEST_CACHE", szCache, 1);
    if (const char* psz = getenv("QUILL_SDL_TEST_CACHE"))
        setenv("XDG_CACHE_HOME", psz, 1);
    int nResult = RUN_ALL_TESTS();
    if (bOwnCache) {
        std::error_code ec;
        std::filesystem::remove_all(szCache, ec);
    }
    return nResult;
}
