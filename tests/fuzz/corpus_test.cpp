// Replays the fuzzers' corpora: every file must pass through its reader without a fault, files
// named ok-* must be accepted and files named bad-* refused.
#include "support/fuzz_targets.h"
#include "support/run.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string kCorpus = std::string(QUILL_SOURCE_DIR) + "/tests/fuzz/corpus";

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
        if (sName.rfind("ok-", 0) == 0) {
            EXPECT_EQ(r, 1);
        } else if (sName.rfind("bad-", 0) == 0) {
            EXPECT_EQ(r, 0);
        }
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
