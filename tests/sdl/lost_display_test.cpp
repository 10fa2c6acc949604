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
    // Up and showing its logo: the sound device, opened after the display, has begun to write.
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.Running() && ReadFile(dir / "audio.raw").size() < 44100 &&
           std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(run.Running()) << ReadFile(dir / "err.txt");
    ASSERT_GE(ReadFile(dir / "audio.raw").size(), 44100u) << ReadFile(dir / "err.txt");
    server.Kill();
    int nExit = run.Wait(5000);
    std::string sErr = ReadFile(dir / "err.txt");
    ASSERT_NE(nExit, -1) << "still running five seconds after its display died\n" << sErr;
    EXPECT_EQ(nExit, 1) << sErr;
    EXPECT_NE(sErr.find("quillobar: lost the connection to the display " + server.Display()),
              std::string::npos)
        << sErr;
}

} // namespace
