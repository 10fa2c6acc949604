// Replays the fuzzers' corpora: every file must pass through its reader without a fault, files
// named ok-* must be accepted and files named bad-* refused.
#include "support/fuzz_targets.h"
#include "support/run.h"

#include "shell/game.h"
#include "shell/random.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string kCorpus = std::string(QUILL_SOURCE_DIR) + "/tests/fuzz/corpus";

// Leaves out names that start with a dot, which drops the . and .. entries too; the order is
// whatever readdir gives. A folder that can't be opened yields an empty list, which the test
// reports as a missing corpus.
std::vector<std::string> List(const std::string& sDir) {
    std::vector<std::string> v;
    if (DIR* d = opendir(sDir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                v.emplace_back(e->d_name);
        closedir(d);
    }
    return v;
}

// The parameter is both the name given to FuzzTargetByName and the name of the reader's folder
// under the corpus.
class CorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusTest, EveryFilePassesItsReaderSafely) {
    FUZZTARGET fn = FuzzTargetByName(GetParam());
    ASSERT_NE(fn, nullptr);
    std::vector<std::string> files = List(kCorpus + "/" + GetParam());
    ASSERT_FALSE(files.empty()) << "no corpus for " << GetParam();
    for (const auto& sName : files) {
        SCOPED_TRACE(sName);
        std::string s = ReadFile(kCorpus + "/" + GetParam() + "/" + sName);
        int r = fn(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        // Searching back from position 0 matches only at the start of the name. A file with
        // neither prefix just has to get through, its result unchecked.
        if (sName.rfind("ok-", 0) == 0) {
            EXPECT_EQ(r, 1);
        } else if (sName.rfind("bad-", 0) == 0) {
            EXPECT_EQ(r, 0);
        }
    }
}

int Replay(FUZZTARGET fn, const std::string& sFile) {
    std::string s = ReadFile(kCorpus + "/" + sFile);
    return fn(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The script targets' games free the game's globals, the colour map and the drawers among them;
// the readers that draw with these make them again, and the games find none of them left.
TEST(ScriptTargetTest, EveryGameStartsFromCleanGlobalsAndLeavesNoneBehind) {
    const char* const apszScripts[][2] = {{"script-run", "script-run/demo-03.O"},
                                          {"script-play", "script-play/base-keys"}};
    for (const auto& a : apszScripts) {
        SCOPED_TRACE(a[1]);
        ASSERT_EQ(Replay(FuzzSprite, "sprite/ok-49.spr"), 1);
        ASSERT_NE(gpRgbMap, nullptr);
        gnRandState = 12345; // what an earlier game left
        Replay(FuzzTargetByName(a[0]), a[1]);
        EXPECT_EQ(gpRgbMap, nullptr);
        for (CTRANS* p : gapTrans)
            EXPECT_EQ(p, nullptr);
        EXPECT_EQ(gpGame, nullptr);
        EXPECT_EQ(pTallyBmp, nullptr);
        EXPECT_EQ(gnRandState, 1u);
        EXPECT_EQ(Replay(FuzzSprite, "sprite/ok-49.spr"), 1) << "the drawers made again";
        EXPECT_NE(gapTrans[5], nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, CorpusTest,
                         ::testing::Values("keyword-table", "script-run", "pack", "animation",
                                           "sprite", "pcx", "color-map", "script-play", "compiler",
                                           "disasm", "manifest", "key-script", "ani-decode", "png",
                                           "color-list", "font", "midi", "settings"),
                         [](const auto& info) {
                             std::string s = info.param;
                             for (auto& c : s)
                                 if (c == '-')
                                     c = '_';
                             return s;
                         });

} // namespace
