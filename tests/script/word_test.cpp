#include "script/word.h"

#include <gtest/gtest.h>

namespace {

struct WORDCASE {
    int nKind, nClass, nObject, nMember;
    DWORD dw;
};

// Bits 0-2 kind, 3-11 class, 12-21 object, 22-31 member, worked out by hand.
// clang-format off
constexpr WORDCASE kaWord[] = {
    {3, 1,    0,    12,   0x0300000Bu},
    {3, 2,    3,    17,   0x04403013u},
    {2, 4,    5,    6,    0x01805022u},
    {0, 256,  0,    0,    0x00000800u}, // the class's top bit
    {0, 0,    1,    0,    0x00001000u}, // the object's lowest bit
    {0, 0,    512,  0,    0x00200000u}, // the object's top bit
    {0, 0,    0,    1,    0x00400000u}, // the member's lowest bit
    {1, 0,    0,    512,  0x80000001u},
    {7, 511,  1023, 1023, 0xFFFFFFFFu},
};
// clang-format on

TEST(ScriptWordTest, FieldsSitInTheirBitsBothWays) {
    for (const WORDCASE& c : kaWord) {
        SCOPED_TRACE(c.dw);
        EXPECT_EQ(ScriptWord(c.nKind, c.nClass, c.nObject, c.nMember), c.dw);
        WORDFIELDS f = SplitWord(c.dw);
        EXPECT_EQ(f.nKind, c.nKind);
        EXPECT_EQ(f.nClass, c.nClass);
        EXPECT_EQ(f.nObject, c.nObject);
        EXPECT_EQ(f.nMember, c.nMember);
    }
}

TEST(ScriptWordTest, ValuesWiderThanTheirFieldAreCutAndNeverReachTheNext) {
    EXPECT_EQ(ScriptWord(8, 512, 1024, 1024), 0u);
    EXPECT_EQ(ScriptWord(9, 513, 1025, 1025), 0x00401009u);
    EXPECT_EQ(ScriptWord(-1, 0, 0, 0), 0x00000007u);
}

} // namespace
