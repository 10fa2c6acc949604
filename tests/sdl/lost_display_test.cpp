// A game program whose X display goes away under it ends at once, saying why.
#include "program_run.h"
#include "support/run.h"
#include "xdisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

TEST(LostDisplayTest, ProgramEndsPromptlyWithAMessageWhenItsXServerDies) {
    OTHERXVFB server;
    ASSERT_FALSE(server.Display().empty()) << "a second Xvfb did not start";
    TempDir dir;
    RealRun run(QUILL_BIN_640,
                {{"DISPLAY", server.Display()},
                 {"SDL_AUDIODRIVER", "disk"},
                 {"SDL_DISKAUDIOFILE", dir / "audio.raw"},
                 {"XDG_CONFIG_HOME", dir / "config"}},
                dir / "err.txt");
    ASSERT_TRUE(WaitUntilSounding(run, dir / "audio.raw")) << ReadFile(dir / "err.txt");
    ExpectEndOnLostDisplay(run, server, dir / "err.txt");
}

} // namespace
