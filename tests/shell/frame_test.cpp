#include "support/game_fixture.h"

TEST_F(HeadlessTest, Placeholder) { EXPECT_TRUE(true); }
