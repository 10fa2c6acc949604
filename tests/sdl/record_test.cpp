/*
 * Drives the recording and replaying of keys by counting worked frames instead of time. A test
 * names its files through settings, opens the window, and then alternates Key and Frame; the
 * recording is compared once FinishRecording has given it its final name. Settings come before
 * Open, since the backend is reset when one changes. Refused replay files end the process, so
 * those cases run in a child.
 */
#include "sdl_fixture.h"

#include <fstream>
#include <unistd.h>

namespace {

class RecordTest : public SdlTest {
  protected:
    void Open() {
        MakeWindow();
        ASSERT_TRUE(InitDDraw(hWnd, 64, 48, 8, 3));
    }
    // The pump handles the event at once, so the key change belongs to the next worked frame.
    void Key(SDL_Scancode nScan, bool bDown) {
        SDL_Event e{};
        e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(sdlbackend::Window());
        e.key.keysym.scancode = nScan;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        BackendPump(0);
    }
    // One worked frame; whether Return was held in it.
    bool Frame(int nResult = 1) {
        TavuFrameStart();
        GetKeyState();
        // The key table is read after GetKeyState and within the frame, as a game would read it.
        bool b = gabKey[DIK_RETURN] != 0;
        TavuFrameEnd(nResult);
        return b;
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the setting names it.
    void WriteReplay(const std::string& sText) {
        std::ofstream(dir / "replay.txt") << sText;
        Setting("QUILLOBAR_REPLAY", dir / "replay.txt");
    }
    // The lines of a file without its comments other than the seed and the frame count.
    static std::vector<std::string> Essentials(const std::string& sPath) {
        std::vector<std::string> v;
        // Other comment lines in a recording are left out, so the tests do not depend on their
        // wording. Empty lines are kept and would show up as a difference.
        for (const auto& s : ReadLines(sPath))
            if (s.empty() || s[0] != '#' || s.rfind("# seed", 0) == 0 ||
                s.rfind("# frames", 0) == 0)
                v.push_back(s);
        return v;
    }
};

TEST_F(RecordTest, RecordingWritesTheSeedAndTheKeysByWorkedFrame) {
    Setting("QUILLOBAR_RECORD", dir / "rec.txt");
    Open();
    DWORD nSeed = timeGetTime();
    Frame();
    Key(SDL_SCANCODE_RETURN, true);
    Frame();
    Frame();
    Key(SDL_SCANCODE_RETURN, false);
    Key(SDL_SCANCODE_LEFT, true);
    Frame();
    Frame();
    EXPECT_TRUE(access((dir / "rec.txt.part").c_str(), F_OK) == 0) << "written as it goes";
    sdlbackend::FinishRecording();
    EXPECT_NE(access((dir / "rec.txt.part").c_str(), F_OK), 0);
    // Return goes down after one frame and counts from frame 2. It comes up after three frames,
    // together with Left going down, and both are written for frame 4 in the order they happened.
    EXPECT_EQ(Essentials(dir / "rec.txt"),
              (std::vector<std::string>{"# seed " + std::to_string(nSeed), "2 +DIK_RETURN",
                                        "4 -DIK_RETURN", "4 +DIK_LEFT", "# frames 5"}));
}

TEST_F(RecordTest, ReplayGivesItsSeedAndKeysInsteadOfTheKeyboard) {
    WriteReplay("# seed 123456\n3 +DIK_RETURN # held from the third frame\n5 -DIK_RETURN\n");
    Open();
    EXPECT_EQ(timeGetTime(), 123456u) << "the clock starts at the recorded seed";
    Key(SDL_SCANCODE_RETURN, true); // the player's keys do not count
    std::vector<bool> held;
    for (int i = 0; i < 6; ++i)
        held.push_back(Frame());
    // Entries count from 0 and frames from 1, so "3 +" and "5 -" hold the key in entries 2 and 3.
    // Had the pushed Return counted, the first two entries would be true.
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, true, false, false}));
}

TEST_F(RecordTest, ReplayEndsTheRunAfterItsFrameCountThroughTheDestroyMessage) {
    WriteReplay("# seed 5\n# frames 3\n2 +DIK_SPACE\n");
    Open();
    Frame();
    Frame();
    EXPECT_EQ(Count(WM_DESTROY), 0);
    Frame();
    // Nothing here pumps messages between the frames, so the frame calls themselves must have
    // delivered WM_DESTROY to the window procedure.
    EXPECT_EQ(Count(WM_DESTROY), 1);
    MSG msg{};
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(RecordTest, ReplayOfAGameThatEndedItselfAddsNoDestroy) {
    WriteReplay("# frames 2\n");
    Open();
    Frame();
    // A result of 0 says that the game ended itself in this frame, which is also the last one of
    // the replay. A WM_DESTROY on top of that would be one too many.
    Frame(0);
    EXPECT_EQ(Count(WM_DESTROY), 0);
}

TEST_F(RecordTest, RecordingAReplayWritesTheSameRun) {
    // Two keys in frame 2 check that the order within a frame survives, and the frame count is
    // accepted after the keys as well as before them.
    WriteReplay("# seed 4242\n2 +DIK_RETURN\n2 +DIK_UP\n6 -DIK_UP\n9 -DIK_RETURN\n# frames 12\n");
    Setting("QUILLOBAR_RECORD", dir / "again.txt");
    Open();
    EXPECT_EQ(timeGetTime(), 4242u);
    for (int i = 0; i < 12; ++i)
        Frame();
    sdlbackend::FinishRecording();
    EXPECT_EQ(Essentials(dir / "again.txt"),
              (std::vector<std::string>{"# seed 4242", "2 +DIK_RETURN", "2 +DIK_UP", "6 -DIK_UP",
                                        "9 -DIK_RETURN", "# frames 12"}));
}

TEST_F(RecordTest, BadReplayFileStopsTheProgramNamingFileAndLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The messages are matched as regular expressions, hence the escaped plus sign. The seed in
    // the last case is larger than 32 bits can hold (4294967295).
    const BADREPLAY aCases[] = {
        {"1 +DIK_RETURN\n2 +DIK_NOPE\n", "replay.txt: error: line 2: unknown key 'DIK_NOPE'"},
        {"0 +DIK_RETURN\n", "replay.txt: error: line 1: bad frame number '0'"},
        {"x +DIK_RETURN\n", "replay.txt: error: line 1: bad frame number 'x'"},
        {"3 DIK_RETURN\n", "replay.txt: error: line 1: expected \\+KEY or -KEY"},
        {"3 +DIK_RETURN more\n", "replay.txt: error: line 1: unexpected 'more'"},
        {"# seed 99999999999\n", "replay.txt: error: line 1: seed 99999999999 is not 0 to"},
    };
    for (const auto& c : aCases)
        ExpectReplayRefused(c);
}

TEST_F(RecordTest, MissingReplayFileStopsTheProgramNamingIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The setting is made inside the child, so the test process keeps its own environment. The
    // exit(0) is reached only if the missing file was accepted, and then the check for code 2
    // fails.
    EXPECT_EXIT(
        {
            Setting("QUILLOBAR_REPLAY", dir / "none.txt");
            sdlbackend::Replaying();
            exit(0);
        },
        testing::ExitedWithCode(2), "none.txt: error: cannot read the replay");
}

} // namespace
