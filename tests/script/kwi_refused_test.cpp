// Keyword tables whose header counts are refused leave the table in place, whatever the counts.
#include "script/kwi.h"
#include "support/game_fixture.h"
#include "support/run.h"

#include <string>

namespace {

std::string Le32(DWORD n) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

class KwiRefusedTest : public HeadlessTest {
  protected:
    TempDir dir;
    CKWI kwi;
};

TEST_F(KwiRefusedTest, HeaderCountsAtTheEdgesOfTheirRangeAreRefusedWithoutOverflow) {
    // One record "a" with class 3, value 7: the table each refused file must leave alone.
    std::string sGood = Le32(1) + Le32(2) + std::string("a\0", 2) + Le32(0) + Le32(0) + Le32(0) +
                        std::string(1, '\0') + std::string("\x03\x00", 2) + Le32(7) + Le32(0);
    dir.Write("good.KWI", sGood);
    ASSERT_EQ(kwi.Load((dir / "good.KWI").c_str()), 1);
    const DWORD kaCounts[][2] = {
        {1, 0x80000000u}, {0x80000000u, 0x80000000u}, {0x80000000u, 2},
        {0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu},           {0x7FFFFFFFu, 0x7FFFFFFFu},
    };
    for (const auto& c : kaCounts) {
        SCOPED_TRACE(std::to_string(c[0]) + " " + std::to_string(c[1]));
        dir.Write("bad.KWI", Le32(c[0]) + Le32(c[1]) + std::string(64, 'x'));
        EXPECT_EQ(kwi.Load((dir / "bad.KWI").c_str()), 0);
        EXPECT_EQ(kwi.nCount, 1);
        ASSERT_EQ(kwi.Find("a"), 0);
        EXPECT_EQ(kwi.GetItem(0)->nClass, 3);
        EXPECT_EQ(kwi.GetItem(0)->nValue, 7u);
    }
}

} // namespace
