/*
 * Checks the Windows-style file calls (_lopen, _lread, _llseek, _lclose) against real files in a
 * scratch folder: how names are matched, what failures return, and when a later open must see new
 * bytes on disk. The fixture makes that folder the working directory, so the tests use relative
 * names. They write with the standard library, backdate a file with Age so that it looks long
 * unchanged, and read it through the calls under test, mostly by ReadVia.
 */
#include "platform/core/backend.h"
#include "support/game_fixture.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FilesTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // mkdtemp overwrites the six X's in place, so the template has to be a writable array, not
        // a string literal.
        char aTemplate[] = "/tmp/quill-files-XXXXXX";
        sDir = mkdtemp(aTemplate);
        char aCwd[4096];
        sOld = getcwd(aCwd, sizeof(aCwd));
        ASSERT_EQ(chdir(sDir.c_str()), 0);
    }
    void TearDown() override {
        // Leaves the scratch folder before deleting it, so that later tests do not start in a
        // working directory that is gone.
        ASSERT_EQ(chdir(sOld.c_str()), 0);
        ASSERT_EQ(system(("rm -rf '" + sDir + "'").c_str()), 0);
        HeadlessTest::TearDown();
    }
    void Write(const std::string& sName, const std::string& sData) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next open.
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
    // Dates a file's modification an hour back, as data that has not changed for a while.
    void Age(const char* pszName) {
        timespec aTimes[2];
        clock_gettime(CLOCK_REALTIME, &aTimes[0]);
        aTimes[0].tv_sec -= 3600;
        aTimes[1] = aTimes[0];
        ASSERT_EQ(utimensat(AT_FDCWD, pszName, aTimes, 0), 0);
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
    // One event for each refused open. The size is asserted first so that ev[1], the missing
    // file's, can be indexed.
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
    // This miss comes before the file exists, so a folder listing kept from it does not hold
    // LATE.TXT.
    EXPECT_EQ(ReadVia("late.txt"), "<none>");
    Write("LATE.TXT", "x");
    // The exact name is tried first, so only a differently cased name needs a fresh listing.
    ResetDataPathCache();
    EXPECT_EQ(ReadVia("late.txt"), "x");
}

TEST_F(FilesTest, AFileOpenedEveryFrameIsReadAnewWhenItChanges) {
    Write("Kipo.O", "first");
    Age("Kipo.O");
    // Opened often, as the per-frame script opens its file.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadVia("Kipo.O"), "first");
    // Rewritten in place with bytes of the same length.
    Write("Kipo.O", "again");
    // "first" and "again" are both five bytes, so the size cannot give the change away; the date,
    // an hour old before the rewrite, can.
    EXPECT_EQ(ReadVia("Kipo.O"), "again");
    EXPECT_EQ(ReadVia("Kipo.O"), "again");
    // Aged again and then grown: still the bytes on disk.
    Age("Kipo.O");
    EXPECT_EQ(ReadVia("Kipo.O"), "again");
    Write("Kipo.O", "a third text");
    EXPECT_EQ(ReadVia("kipo.o"), "a third text");
    // Replaced by another file under the same name.
    Write("other", "other");
    // rename keeps the modification time, so the replacement is dated an hour before the file it
    // replaces; looking only for a newer date would miss it.
    Age("other");
    ASSERT_EQ(rename("other", "Kipo.O"), 0);
    EXPECT_EQ(ReadVia("Kipo.O"), "other");
    // Removed.
    ASSERT_EQ(unlink("Kipo.O"), 0);
    EXPECT_EQ(ReadVia("Kipo.O"), "<none>");
}

// The bytes kept between opens are bounded (8 MB); a file that changes and then no longer fits
// beside the others is read from disk, never served from what it held before.
TEST_F(FilesTest, AChangedFileThatNoLongerFitsTheKeptBytesIsReadFromDisk) {
    const std::string sMegabyte(1 << 20, 'm');
    const std::string sHalf(1 << 19, 'h');
    // Returns the second read, since the first gives the file a chance to be kept.
    auto twice = [&](const char* pszName) {
        ReadVia(pszName);
        return ReadVia(pszName);
    };
    for (int i = 0; i < 7; ++i) {
        std::string sName = "pack" + std::to_string(i);
        Write(sName, sMegabyte);
        Age(sName.c_str());
        EXPECT_EQ(twice(sName.c_str()).substr(0, 4), "mmmm");
    }
    Write("filler", sHalf);
    Age("filler");
    twice("filler");
    Write("script", "old" + sHalf.substr(3));
    Age("script");
    EXPECT_EQ(twice("script").substr(0, 4), "oldh"); // 8 MB kept now
    // Seven files of 1 MB and two of half a megabyte make up the 8 MB exactly. Growing this one to
    // 1 MB would bring the total to 8.5 MB.
    Write("script", "new" + sMegabyte.substr(3));
    Age("script");
    EXPECT_EQ(twice("script").substr(0, 4), "newm");
    EXPECT_EQ(ReadVia("script").substr(0, 4), "newm");
}

TEST_F(FilesTest, TwoHandlesOnOneFileKeepTheirOwnPositions) {
    Write("data.bin", "0123456789");
    Age("data.bin");
    HFILE h1 = _lopen("data.bin", OF_READ);
    HFILE h2 = _lopen("data.bin", OF_READ);
    ASSERT_NE(h1, HFILE_ERROR);
    ASSERT_NE(h2, HFILE_ERROR);
    ASSERT_NE(h1, h2);
    char a[4];
    EXPECT_EQ(_lread(h1, a, 4), 4u);
    EXPECT_EQ(std::string(a, 4), "0123");
    EXPECT_EQ(_llseek(h2, 7, FILE_BEGIN), 7);
    EXPECT_EQ(_llseek(h2, -1, FILE_CURRENT), 6);
    EXPECT_EQ(_lread(h2, a, 2), 2u);
    EXPECT_EQ(std::string(a, 2), "67");
    EXPECT_EQ(_lread(h1, a, 2), 2u);
    EXPECT_EQ(std::string(a, 2), "45");
    EXPECT_EQ(_llseek(h1, -11, FILE_END), HFILE_ERROR) << "before the start";
    EXPECT_EQ(_llseek(h1, 20, FILE_BEGIN), 20) << "past the end is a place to read nothing";
    EXPECT_EQ(_lread(h1, a, 4), 0u);
    EXPECT_EQ(_lclose(h1), 0);
    EXPECT_EQ(_lread(h1, a, 1), static_cast<UINT>(HFILE_ERROR)) << "a closed handle";
    EXPECT_EQ(_lclose(h1), HFILE_ERROR);
    // h2 stood at 8 after reading "67", so only two of the four bytes asked for are left.
    EXPECT_EQ(_lread(h2, a, 4), 2u) << "the other handle is still open";
    EXPECT_EQ(std::string(a, 2), "89");
    EXPECT_EQ(_lclose(h2), 0);
}

} // namespace
