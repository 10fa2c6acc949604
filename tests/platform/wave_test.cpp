// A sound effect object on the headless machine: what a load keeps, what Play starts, and the
// name it keeps whole up to the last byte of its buffer. Every sound started is a "wave" event.
#include "platform/core/backend.h"
#include "support/folder_fixture.h"
#include "support/game_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class WaveTest : public FolderTest<HeadlessTest> {
  protected:
    // A file at a path of the data folder written with '/' folders.
    void Write(const std::string& sPath) {
        fs::path p = fs::path(dir.Path()) / sPath;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << "RIFF";
        ResetDataPathCache();
    }
    // The names of the sounds started since the last call, as the event lines write them (JSON:
    // a '\' doubled).
    std::vector<std::string> TakeWaves() {
        std::vector<std::string> a;
        const std::string sKey = "\"event\":\"wave\",\"name\":\"";
        for (const auto& e : headless::Events()) {
            size_t n = e.find(sKey);
            if (n != std::string::npos)
                a.push_back(e.substr(n + sKey.size(), e.rfind('"') - n - sKey.size()));
        }
        headless::ClearEvents();
        return a;
    }
};

TEST_F(WaveTest, ALoadedSoundPlaysUnderItsName) {
    Write("wave/Hit.wav");
    CWAVE wave(10);
    EXPECT_EQ(wave.Load("wave\\Hit.wav"), 1);
    headless::ClearEvents();
    EXPECT_EQ(wave.Play(), 1);
    EXPECT_EQ(wave.Play(), 1);
    EXPECT_EQ(TakeWaves(), (std::vector<std::string>{R"(wave\\Hit.wav)", R"(wave\\Hit.wav)"}));
}

TEST_F(WaveTest, NothingLoadedPlaysNothing) {
    CWAVE wave(10);
    EXPECT_EQ(wave.Play(), 0);
    EXPECT_TRUE(TakeWaves().empty());
}

// A failed load leaves the object without a sound, even one that an earlier load gave it: the
// old sound does not play in place of the missing one.
TEST_F(WaveTest, AFailedLoadDropsTheSoundOfAnEarlierOne) {
    Write("wave/Hit.wav");
    CWAVE wave(10);
    ASSERT_EQ(wave.Load("wave\\Hit.wav"), 1);
    headless::ClearEvents();
    EXPECT_EQ(wave.Load("wave\\Missing.wav"), 0);
    EXPECT_EQ(wave.szName[0], 0);
    const std::vector<std::string>& ev = headless::Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NE(ev[0].find("\"event\":\"open-failed\",\"name\":\"wave\\\\Missing.wav\""),
              std::string::npos)
        << ev[0];
    headless::ClearEvents();
    EXPECT_EQ(wave.Play(), 0);
    EXPECT_TRUE(TakeWaves().empty());
    // A later good load gives it a sound again.
    EXPECT_EQ(wave.Load("wave\\Hit.wav"), 1);
    headless::ClearEvents();
    EXPECT_EQ(wave.Play(), 1);
    EXPECT_EQ(TakeWaves(), std::vector<std::string>{R"(wave\\Hit.wav)"});
}

// The name buffer holds 259 bytes and its terminator: a name of 259 bytes is kept whole with the
// terminator in the buffer's last byte, a longer one is cut there, and nothing after the buffer
// is written.
TEST_F(WaveTest, TheNameFillsItsBufferToTheLastByteAndNoFurther) {
    struct CASE {
        size_t nFolder, nFile; // lengths of the folder name and of the file name before ".wav"
        size_t nKept;
    };
    // Folder, a backslash, file and ".wav": 200 + 1 + 54 + 4 = 259 bytes; then 300 and 258.
    const CASE aCases[] = {{200, 54, 259}, {200, 95, 259}, {200, 53, 258}};
    for (const CASE& c : aCases) {
        std::string sFolder(c.nFolder, 'd'), sFile(c.nFile, 'f');
        SCOPED_TRACE(c.nFile);
        Write(sFolder + "/" + sFile + ".wav");
        std::string sName = sFolder + "\\" + sFile + ".wav";
        // A voice count with no zero byte, and a buffer holding no zero byte before the load.
        CWAVE wave(0x0A0A);
        memset(wave.szName, 'z', sizeof(wave.szName));
        EXPECT_EQ(wave.Load(sName.c_str()), 1);
        std::string sKept = sName.substr(0, c.nKept);
        EXPECT_EQ(std::string(wave.szName), sKept);
        EXPECT_EQ(wave.nVoices, 0x0A0A) << "written past the name";
        headless::ClearEvents();
        EXPECT_EQ(wave.Play(), 1);
        EXPECT_EQ(TakeWaves(),
                  std::vector<std::string>{sFolder + R"(\\)" + sKept.substr(c.nFolder + 1)});
    }
}

} // namespace
