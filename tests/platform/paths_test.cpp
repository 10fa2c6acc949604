// Where the programs look for their data folder and their font, in the order the platform page
// gives, with the XDG variables and the working directory of each case.
#include "platform/core/paths.h"
#include "support/run.h"
#include "support/script_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sys/stat.h>

namespace {

// Sets variables for one test and puts back what was there.
class Env {
  public:
    ~Env() {
        for (auto& [sName, sOld] : saved)
            sOld.first ? setenv(sName.c_str(), sOld.second.c_str(), 1) : unsetenv(sName.c_str());
    }
    void Set(const std::string& sName, const char* pszValue) {
        if (!saved.count(sName)) {
            const char* p = getenv(sName.c_str());
            saved[sName] = {p != nullptr, p ? p : ""};
        }
        pszValue ? setenv(sName.c_str(), pszValue, 1) : unsetenv(sName.c_str());
    }

  private:
    std::map<std::string, std::pair<bool, std::string>> saved;
};

class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        env.Set("QUILLOBAR_DATA", nullptr);
        env.Set("QUILLOBAR_FONT", nullptr);
        env.Set("XDG_DATA_HOME", (dir / "home").c_str());
        env.Set("XDG_DATA_DIRS", (dir / "sys1:" + dir / "sys2").c_str());
    }
    // A data folder: one that holds the keyword file.
    std::string Data(const std::string& sWhere, const char* pszKwi = "Kipo.KWI") {
        std::string s = dir / sWhere;
        EXPECT_EQ(system(("mkdir -p " + s).c_str()), 0);
        dir.Write(sWhere + "/" + pszKwi, "x");
        return s;
    }
    std::string Found(const std::string& sOption = "") {
        std::string sDir, sError;
        EXPECT_TRUE(FindDataDir(sOption, sDir, sError)) << sError;
        return sDir;
    }
    TempDir dir;
    Env env;
};

TEST_F(PathsTest, DataFolderComesFromTheOptionTheVariableTheWorkingDirectoryThenXdg) {
    mkdir((dir / "elsewhere").c_str(), 0777);
    WorkingDir cwd(dir / "elsewhere");
    std::string sSys2 = Data("sys2/quillobar/data");
    EXPECT_EQ(Found(), sSys2);
    std::string sSys1 = Data("sys1/quillobar/data", "kipo.kwi");
    EXPECT_EQ(Found(), sSys1) << "the first of XDG_DATA_DIRS, the name in any case";
    std::string sHome = Data("home/quillobar/data");
    EXPECT_EQ(Found(), sHome) << "XDG_DATA_HOME before XDG_DATA_DIRS";
    dir.Write("elsewhere/KIPO.KWI", "x");
    EXPECT_EQ(Found(), ".") << "a working directory that holds the data";
    std::string sVar = Data("var");
    env.Set("QUILLOBAR_DATA", sVar.c_str());
    EXPECT_EQ(Found(), sVar);
    EXPECT_EQ(Found(sSys2), sSys2) << "--data wins";
    // A folder named is taken even without the keyword file; one that is not there is refused.
    EXPECT_EQ(Found(dir.Path()), dir.Path());
    std::string sDir, sError;
    EXPECT_FALSE(FindDataDir(dir / "nothing", sDir, sError));
    EXPECT_EQ(sError, dir / "nothing" + " (--data): no such data folder");
    env.Set("QUILLOBAR_DATA", (dir / "gone").c_str());
    EXPECT_FALSE(FindDataDir("", sDir, sError));
    EXPECT_EQ(sError, dir / "gone" + " (QUILLOBAR_DATA): no such data folder");
}

TEST_F(PathsTest, WithoutXdgDataHomeTheHomeFolderIsUsed) {
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("HOME", (dir / "me").c_str());
    mkdir((dir / "elsewhere").c_str(), 0777);
    WorkingDir cwd(dir / "elsewhere");
    std::string sHome = Data("me/.local/share/quillobar/data");
    EXPECT_EQ(Found(), sHome);
}

TEST_F(PathsTest, WithNoInstalledDataTheBuildsDataBesideTheProgramIsUsed) {
    // This test program sits in the build folder, beside the demo data.
    mkdir((dir / "elsewhere").c_str(), 0777);
    WorkingDir cwd(dir / "elsewhere");
    EXPECT_EQ(Found(), QUILL_BINARY_DIR "/data");
}

TEST_F(PathsTest, TheFontIsTheVariableAloneElseBesideTheProgramThenThePrefixes) {
    env.Set("QUILLOBAR_FONT", (dir / "my.fnt").c_str());
    EXPECT_EQ(FontCandidates(), std::vector<std::string>{dir / "my.fnt"});
    std::string sError;
    EXPECT_EQ(FindFontFile(sError), "");
    EXPECT_EQ(sError, "the font Tavu.Fnt is missing; looked for " + dir / "my.fnt");
    env.Set("QUILLOBAR_FONT", nullptr);
    std::vector<std::string> v = FontCandidates();
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(v[0], QUILL_BINARY_DIR "/share/Tavu.Fnt");
    EXPECT_EQ(v[1], QUILL_BINARY_DIR "/../share/quillobar/Tavu.Fnt");
    EXPECT_EQ(v[2], QUILL_BINARY_DIR "/Tavu.Fnt");
    EXPECT_EQ(FindFontFile(sError), QUILL_BINARY_DIR "/share/Tavu.Fnt");
}

} // namespace
