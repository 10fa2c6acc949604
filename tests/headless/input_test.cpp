/*
 * Tests the text format for key input and its effect on the key table. ParseKeyScript turns lines
 * of frame, sign and key name into a KEYSCRIPT of key changes, and reads seed, length and
 * screenshot requests out of comments; on failure it returns false with a message that names the
 * line. A further test hands changes straight to headless::SetInput and steps frames to see when
 * gabKey follows. The last one checks the two key name lookups against each other.
 */
#include "support/game_fixture.h"

namespace {

using InputTest = HeadlessTest;

TEST_F(InputTest, ParsesChangesCommentsAndBothKeyNameFormsInFrameOrder) {
    KEYSCRIPT ks;
    std::string sError;
    // Written in the order 120, 135, 7, 120, the changes come out as 7, 120, 120, 135. The sort
    // has to be stable, or a press and release within one frame could swap.
    ASSERT_TRUE(ParseKeyScript("# start\n120 +DIK_RETURN\n\n135 -RETURN  # let go\n"
                               "  7 +DIK_LEFT\n120 +DIK_SPACE\n",
                               ks, sError))
        << sError;
    const auto& v = ks.changes;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].nFrame, 7);
    EXPECT_EQ(v[0].nCode, DIK_LEFT);
    EXPECT_EQ(v[1].nFrame, 120);
    EXPECT_EQ(v[1].nCode, DIK_RETURN) << "changes of one frame keep their order";
    EXPECT_TRUE(v[1].bDown);
    EXPECT_EQ(v[2].nCode, DIK_SPACE);
    EXPECT_EQ(v[3].nCode, DIK_RETURN);
    EXPECT_FALSE(v[3].bDown);
    EXPECT_FALSE(ks.bSeed);
    EXPECT_EQ(ks.nFrames, 0);
}

TEST_F(InputTest, OneLetterKeyNamesNeedNoPrefix) {
    KEYSCRIPT ks;
    std::string sError;
    ASSERT_TRUE(ParseKeyScript("5 +A\n6 -A\n", ks, sError)) << sError;
    ASSERT_EQ(ks.changes.size(), 2u);
    EXPECT_EQ(ks.changes[0].nCode, DIK_A);
    EXPECT_TRUE(ks.changes[0].bDown);
    EXPECT_FALSE(ks.changes[1].bDown);
}

TEST_F(InputTest, RecordingCommentsCarryTheSeedAndTheLength) {
    KEYSCRIPT ks;
    std::string sError;
    // 4294967295 is the largest 32-bit value, so one more must be refused, not wrapped to 0.
    // "seedling" only begins with the keyword and stays a plain comment.
    ASSERT_TRUE(
        ParseKeyScript("# seed 4294967295\n# frames 300\n# seedling 5\n10 +DIK_A\n", ks, sError))
        << sError;
    EXPECT_TRUE(ks.bSeed);
    EXPECT_EQ(ks.nSeed, 4294967295u);
    EXPECT_EQ(ks.nFrames, 300);
    EXPECT_FALSE(ParseKeyScript("# seed 4294967296\n", ks, sError));
    EXPECT_EQ(sError, "line 1: seed 4294967296 is not 0 to 4294967295");
    ASSERT_TRUE(ParseKeyScript("# seed 0\n", ks, sError)) << sError;
    // A seed of 0 is a real seed, so bSeed, not the value, tells whether one was given.
    EXPECT_TRUE(ks.bSeed);
    EXPECT_EQ(ks.nSeed, 0u);
    ASSERT_TRUE(ParseKeyScript("# frames 1\n", ks, sError)) << sError;
    EXPECT_EQ(ks.nFrames, 1);
    // ks still holds a length of 1 from the parse before, so the 0 below also shows that a parse
    // starts from a cleared KEYSCRIPT.
    ASSERT_TRUE(ParseKeyScript("# frames 300 more\n# seed 7 or so\n", ks, sError)) << sError;
    EXPECT_EQ(ks.nFrames, 0) << "the number must be the whole comment";
    EXPECT_FALSE(ks.bSeed);
    EXPECT_FALSE(ParseKeyScript("\n# frames 0\n", ks, sError));
    EXPECT_EQ(sError, "line 2: frames 0 is not 1 to 100000000");
}

TEST_F(InputTest, ScreenshotCommentsAskForPicturesByFrameInTheOrderWritten) {
    KEYSCRIPT ks;
    std::string sError;
    // The file name runs to the end of the line, keeping inner spaces and losing trailing ones.
    // Without a number after the word, as in "of the boss", the line is a plain comment.
    ASSERT_TRUE(ParseKeyScript("# screenshot 300 title shot.png  \n"
                               "20 +DIK_A # screenshot 100000000 /tmp/last.png\n"
                               "#screenshot 7 b.png\n"
                               "# screenshot of the boss\n# screenshots 4 c.png\n",
                               ks, sError))
        << sError;
    // Shots keep the order of the text, 300 before 7, while key changes are sorted by frame.
    ASSERT_EQ(ks.shots.size(), 3u);
    EXPECT_EQ(ks.shots[0].nFrame, 300);
    EXPECT_EQ(ks.shots[0].sFile, "title shot.png");
    EXPECT_EQ(ks.shots[1].nFrame, 100000000);
    EXPECT_EQ(ks.shots[1].sFile, "/tmp/last.png");
    EXPECT_EQ(ks.shots[2].nFrame, 7);
    EXPECT_EQ(ks.shots[2].sFile, "b.png");
    ASSERT_EQ(ks.changes.size(), 1u);
    EXPECT_EQ(ks.changes[0].nFrame, 20);
    // A negative number still counts as a number, so this is an error and not a plain comment.
    EXPECT_FALSE(ParseKeyScript("1 +DIK_A\n# screenshot -3 a.png\n", ks, sError));
    EXPECT_EQ(sError, "line 2: screenshot frame -3 is not 1 to 100000000");
    EXPECT_FALSE(ParseKeyScript("# screenshot 100000001 a.png\n", ks, sError));
    EXPECT_EQ(sError, "line 1: screenshot frame 100000001 is not 1 to 100000000");
    EXPECT_FALSE(ParseKeyScript("# screenshot 5\n", ks, sError));
    EXPECT_EQ(sError, "line 1: screenshot 5 names no file");
}

TEST_F(InputTest, RejectsBadLinesNamingTheLine) {
    struct {
        const char* pszText;
        const char* pszMessage;
    } aCases[] = {
        {"10 +DIK_RETURN\nx +DIK_A\n", "line 2: bad frame number 'x'"},
        {"0 +DIK_A\n", "line 1: bad frame number '0'"},
        {"100000000 +DIK_A\n100000001 +DIK_A\n", "line 2: bad frame number '100000001'"},
        {"5 DIK_A\n", "line 1: expected +KEY or -KEY after the frame"},
        {"5\n", "line 1: expected +KEY or -KEY after the frame"},
        {"5 +DIK_NOPE\n", "line 1: unknown key 'DIK_NOPE'"},
        {"5 +DIK_A extra\n", "line 1: unexpected 'extra'"},
    };
    for (const auto& c : aCases) {
        KEYSCRIPT ks;
        std::string sError;
        EXPECT_FALSE(ParseKeyScript(c.pszText, ks, sError)) << c.pszText;
        EXPECT_EQ(sError, c.pszMessage);
    }
}

TEST_F(InputTest, KeyHoldsFromTheReadOfItsWorkedFrameOn) {
    // Frames count from 1 and the loop from 0, so the press at frame 3 shows at index 2 and the
    // release at frame 5 at index 4.
    headless::SetInput({{3, DIK_SPACE, true}, {5, DIK_SPACE, false}});
    std::vector<int> held;
    for (int i = 0; i < 6; ++i) {
        TavuFrameStart();
        GetKeyState();
        held.push_back(gabKey[DIK_SPACE] ? 1 : 0);
        TavuFrameEnd(1);
    }
    EXPECT_EQ(held, (std::vector<int>{0, 0, 1, 1, 0, 0}));
}

TEST_F(InputTest, KeyNamesRoundTrip) {
    for (int n = 0; n < 256; ++n) {
        // Codes without a name give null and are skipped. Two codes sharing one name would fail
        // here, as the name can lead back to only one of them.
        const char* psz = KeyNameByCode(n);
        if (psz) {
            EXPECT_EQ(KeyCodeByName(psz), n) << psz;
        }
    }
    EXPECT_EQ(KeyCodeByName("DIK_LWIN"), 0xDB);
    EXPECT_EQ(KeyCodeByName(""), -1);
}

} // namespace
