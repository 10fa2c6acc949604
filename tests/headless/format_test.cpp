#include "platform/core/backend.h"
#include "platform/messages.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FormatTest, FormatsLikeTheWindowsFunction) {
    char a[64];
    EXPECT_EQ(wsprintfA(a, "%s.%d", "Stage1", 3), 8);
    EXPECT_STREQ(a, "Stage1.3");
    wsprintfA(a, "%s.%s", "Stage1", "\xB9\xDD\xBA\xB9"); // "반복"
    EXPECT_STREQ(a, "Stage1.\xB9\xDD\xBA\xB9");
    wsprintfA(a, "%-4d|%04x|%c", 7, 255, 'Q');
    EXPECT_STREQ(a, "7   |00ff|Q");
}

TEST(FormatTest, LongTextIsCutToTheBufferWithoutSplittingADoubleByteCharacter) {
    char a[8];
    EXPECT_EQ(wsprintfA(a, "%s", "abcdefghijk"), 7);
    EXPECT_STREQ(a, "abcdefg");
    // "ab" then three Hangul syllables: the cut falls inside the third one.
    wsprintfA(a, "%s", "ab\xB0\xA1\xB0\xA2\xB0\xA3");
    EXPECT_STREQ(a, "ab\xB0\xA1\xB0\xA2");
    char b[1];
    EXPECT_EQ(wnsprintfA(b, sizeof(b), "%s", "x"), 0);
    EXPECT_EQ(b[0], 0);
}

TEST(FormatTest, CodePageConversionBothWays) {
    EXPECT_EQ(Cp949ToUtf8("\xBD\xBA\xC5\xA9\xB8\xB3\xC6\xAE \xBF\xA1\xB7\xAF"), "스크립트 에러");
    bool bOk = false;
    EXPECT_EQ(Utf8ToCp949("문제발생", &bOk), "\xB9\xAE\xC1\xA6\xB9\xDF\xBB\xFD");
    EXPECT_TRUE(bOk);
    Utf8ToCp949("\xF0\x9F\x98\x80", &bOk); // an emoji has no code-page-949 form
    EXPECT_FALSE(bOk);
    // A cut double-byte character converts to a replacement, not to nothing.
    EXPECT_EQ(Cp949ToUtf8("a\xB0"), "a\xEF\xBF\xBD");
}

} // namespace
