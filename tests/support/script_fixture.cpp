/*
 * Writes script sources into a temporary folder, compiles them there with the quill tool and hands
 * the compiled files to a game object. A build has to come first, because LoadScripts and RunEntry
 * read the Kipo.KWI and Kipo.O it leaves in the folder. Builds and changes of the working
 * directory both end with a reset of the data path cache, so that a later lookup starts afresh.
 */
#include "support/script_fixture.h"

#include "platform/core/backend.h"
#include "shell/game.h"
#include "support/pack_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void MakeParents(const std::string& sRoot, const std::string& sName) {
    // Makes the folders from the top down: a/b/c.qs gives a, then a/b. For a folder that exists
    // already mkdir fails without effect, so its result is not read.
    for (size_t i = sName.find('/'); i != std::string::npos; i = sName.find('/', i + 1))
        mkdir((sRoot + "/" + sName.substr(0, i)).c_str(), 0777);
}

} // namespace

RUNRESULT BuildScripts(const TempDir& dir, const std::vector<QSFILE>& files) {
    std::vector<std::string> args{"script", "build"};
    for (const auto& f : files) {
        MakeParents(dir.Path(), f.sName);
        dir.Write(f.sName, f.sText);
        args.push_back(dir / f.sName);
    }
    args.push_back("-o");
    args.push_back(dir.Path());
    RUNRESULT r = RunQuill(args);
    ResetDataPathCache();
    return r;
}

RUNRESULT BuildScripts(const TempDir& dir, const std::string& sSource) {
    return BuildScripts(dir, std::vector<QSFILE>{{"main.qs", sSource}});
}

void MakeScripts(const TempDir& dir, const std::vector<QSFILE>& files) {
    RUNRESULT r = BuildScripts(dir, files);
    // ASSERT_EQ returns from this function alone, so the calling test runs on after a failed
    // build.
    ASSERT_EQ(r.nExit, 0) << "quill script build:\n" << r.sErr;
}

void MakeScripts(const TempDir& dir, const std::string& sSource) {
    MakeScripts(dir, std::vector<QSFILE>{{"main.qs", sSource}});
}

std::string Cp949(const std::string& sUtf8) {
    bool bOk = false;
    std::string s = Utf8ToCp949(sUtf8, &bOk);
    EXPECT_TRUE(bOk) << "not encodable in code page 949: " << sUtf8;
    return s;
}

int LoadScripts(CGAME* pGame, const TempDir& dir) {
    return pGame->LoadKeywords((dir / "Kipo.KWI").c_str());
}

int RunEntry(CGAME* pGame, const TempDir& dir, const std::string& sEntryUtf8) {
    return pGame->RunScript((dir / "Kipo.O").c_str(), Cp949(sEntryUtf8).c_str());
}

WorkingDir::WorkingDir(const std::string& sPath) {
    char aCwd[4096];
    // When getcwd fails, sOld stays empty and the destructor does not try to go back.
    if (getcwd(aCwd, sizeof(aCwd)))
        sOld = aCwd;
    EXPECT_EQ(chdir(sPath.c_str()), 0) << sPath;
    ResetDataPathCache();
}

WorkingDir::~WorkingDir() {
    if (!sOld.empty() && chdir(sOld.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << sOld;
    ResetDataPathCache();
}
