// The window's own handlers: WM_SETCURSOR sets no cursor, so no mouse pointer shows, and each
// of them answers 0.
#include "platform/core/backend.h"
#include "shell/winmain.h"
#include "support/game_fixture.h"
#include "support/minimal_game.h"
#include "support/script_fixture.h"

#include <memory>

namespace {

class CursorTest : public MinimalGameTest {};

TEST_F(CursorTest, SetCursorMessageLeavesNoCursor) {
    headless::SetFrameLimit(1);
    ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    HCURSOR hArrow = LoadArrowCursor();
    ASSERT_NE(hArrow, nullptr);
    SetCursor(hArrow);
    EXPECT_EQ(WndProc(ghWnd, WM_SETCURSOR, 0, 0), 0);
    // SetCursor returns the cursor it replaces, so null here proves the handler had removed the
    // arrow. The same call puts the arrow back, which gives the second message something to
    // remove.
    EXPECT_EQ(SetCursor(hArrow), nullptr) << "the message took the arrow away";
    EXPECT_EQ(WndProc(ghWnd, WM_SETCURSOR, 0, 0), 0);
    EXPECT_EQ(SetCursor(nullptr), nullptr);
}

TEST_F(CursorTest, TheGamesOwnHandlersAnswerZero) {
    headless::SetFrameLimit(1);
    // WinMain has to run first: it leaves the window in ghWnd, and the messages below are handed
    // straight to its handler.
    ASSERT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(WndProc(ghWnd, WM_CREATE, 0, 0), 0);
    EXPECT_EQ(WndProc(ghWnd, MM_MCINOTIFY, 0, 0), 0) << "with no game object";
    EXPECT_EQ(WndProc(ghWnd, WM_DESTROY, 0, 0), 0);
}

} // namespace
