#include "platform/backend.h"
#include "support/game_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FilesTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        char aTemplate[] = "/tmp/quill-files-XXXXXX";
        sDir = mkdtemp(aTemplate);
        char aCwd[4096];
        sOld = getcwd(aCwd, sizeof(aCwd));
        ASSERT_EQ(chdir(sDir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(sOld.c_str()), 0);
        ASSERT_EQ(system(("rm -rf '" + sDir + "'").c_str()), 0);
        HeadlessTest::TearDown();
    }
    void Write(const std::string& sName, const std::string& sData) {
        std::ofstream(sName, std::ios::binary) << sData;
    }
    std::string ReadVia(const char* pszName) {
        HFILE h = _lopen(pszName, OF_READ);
        if (h == HFILE_ERROR)
            return "<none>";
        char a[64] = {0};
        UINT n = _lread(h, a, sizeof(a) - 1);
        _lclose(h);
        return std::string(a, n);
    }
    std::string sDir, sOld;
};

TEST_F(FilesTest, BackslashFoldersAndAnyLetterCaseFindTheFile) {
    ASSERT_EQ(mkdir("wave", 0777), 0);
    Write("wave/Hit.wav", "hit");
    Write("Stage1.RGB", "map");
    EXPECT_EQ(ReadVia("wave\\Hit.wav"), "hit");
    EXPECT_EQ(ReadVia("WAVE\\hit.WAV"), "hit");
    EXPECT_EQ(ReadVia("stage1.rgb"), "map");
    EXPECT_EQ(ReadVia("missing.rgb"), "<none>");
}

TEST_F(FilesTest, CodePage949NamesOpenTheirUtf8Files) {
    ASSERT_EQ(mkdir("wave", 0777), 0);
    Write("wave/Vantre 기모으기.wav", "charge");
    // "wave\Vantre 기모으기.wav" in code page 949
    EXPECT_EQ(ReadVia("wave\\Vantre \xB1\xE2\xB8\xF0\xC0\xB8\xB1\xE2.wav"), "charge");
    EXPECT_EQ(ReadVia("WAVE\\vantre \xB1\xE2\xB8\xF0\xC0\xB8\xB1\xE2.WAV"), "charge");
}

TEST_F(FilesTest, FailedOpenIsLoggedAndAFolderIsNotAFile) {
    ASSERT_EQ(mkdir("Kipo.O", 0777), 0);
    EXPECT_EQ(_lopen("Kipo.O", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen("nothing.here", OF_READ), HFILE_ERROR);
    const auto& ev = headless::Events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_NE(ev[1].find("\"event\":\"open-failed\",\"name\":\"nothing.here\""), std::string::npos);
}

TEST_F(FilesTest, SeekAndReadFollowTheFile) {
    Write("data.bin", "0123456789");
    HFILE h = _lopen("data.bin", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_llseek(h, 4, FILE_BEGIN), 4);
    char a[4];
    EXPECT_EQ(_lread(h, a, 3), 3u);
    EXPECT_EQ(std::string(a, 3), "456");
    EXPECT_EQ(_llseek(h, -2, FILE_END), 8);
    EXPECT_EQ(_lread(h, a, 4), 2u) << "a read past the end gives what is there";
    EXPECT_EQ(_lread(h, a, 4), 0u);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(_lread(-1, a, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_llseek(-1, 0, FILE_BEGIN), HFILE_ERROR);
}

TEST_F(FilesTest, NewFilesAreFoundAfterTheCacheIsReset) {
    EXPECT_EQ(ReadVia("late.txt"), "<none>");
    Write("LATE.TXT", "x");
    // The exact name is tried first, so only a differently cased name needs a fresh listing.
    ResetDataPathCache();
    EXPECT_EQ(ReadVia("late.txt"), "x");
}

} // namespace
