// The authoring guide (docs/authoring.md) as an author follows it: its commands, run as written
// from a folder that has the checkout's build and content where the guide expects them, make a
// data set from the demo's sources that builds, checks clean and plays the stage it names.
#include "shell/game.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string kGuide = QUILL_SOURCE_DIR "/docs/authoring.md";

struct GUIDE {
    std::vector<std::string> commands; // the lines of its sh blocks, in order
    std::vector<std::string> paths;    // every path it names in backticks
};

// The sh blocks, except those of "Build and check", which show the commands' general forms with
// SRC and DIR standing for the folders.
GUIDE ReadGuide() {
    GUIDE g;
    std::istringstream in(ReadFile(kGuide));
    std::string sLine, sHeading;
    bool bInSh = false, bInOther = false;
    const std::regex path("`((content|mygame|docs|tests)/[^` ]*|[A-Z]+\\.md)`");
    while (std::getline(in, sLine)) {
        if (bInSh || bInOther) {
            if (sLine.rfind("```", 0) == 0)
                bInSh = bInOther = false;
            else if (bInSh && !sLine.empty() && sLine[0] != '#' &&
                     sHeading.find("Build and check") == std::string::npos)
                g.commands.push_back(sLine);
            continue;
        }
        if (sLine.rfind("## ", 0) == 0)
            sHeading = sLine;
        if (sLine.rfind("```", 0) == 0) {
            (sLine == "```sh" ? bInSh : bInOther) = true;
            continue;
        }
        for (std::sregex_iterator it(sLine.begin(), sLine.end(), path), end; it != end; ++it)
            g.paths.push_back((*it)[1]);
    }
    return g;
}

std::vector<std::string> Words(const std::string& sLine) {
    std::istringstream in(sLine);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string After(const std::vector<std::string>& words, const std::string& sOption) {
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == sOption)
            return words[i + 1];
    return "";
}

TEST(AuthoringGuide, ItsCommandsBuildTheDemosSourcesIntoADataSetThatChecksCleanAndPlays) {
    GUIDE g = ReadGuide();
    TempDir dir;
    ASSERT_EQ(symlink(QUILL_BINARY_DIR, (dir / "build").c_str()), 0);
    ASSERT_EQ(symlink(QUILL_SOURCE_DIR "/content", (dir / "content").c_str()), 0);
    std::vector<std::string> play;
    for (const auto& sCommand : g.commands) {
        SCOPED_TRACE(sCommand);
        RUNRESULT r = RunProgram("/bin/sh", {"-c", "cd \"$0\" && " + sCommand, dir.Path()});
        ASSERT_EQ(r.nExit, 0) << r.sOut << r.sErr;
        EXPECT_EQ(r.sErr, "");
        // The guide says that building and checking print nothing on the demo's sources.
        if (sCommand.rfind("build/quill data build ", 0) == 0 ||
            sCommand.rfind("build/quill check ", 0) == 0) {
            EXPECT_EQ(r.sOut, "");
        }
        if (sCommand.rfind("build/quillobar-headless ", 0) == 0)
            play = Words(sCommand);
    }
    auto ran = [&](const std::string& sStart) {
        for (const auto& s : g.commands)
            if (s.rfind(sStart, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(ran("build/quill data build mygame mydata"));
    EXPECT_TRUE(ran("build/quill check mydata --src mygame"));
    ASSERT_FALSE(play.empty()) << "the guide plays no stage headless";
    EXPECT_TRUE(ran("cp -r content/data/. mygame/"));

    // The stage the guide names has begun: play from the first frame, at that stage, with no
    // message box and no file that failed to open.
    const std::string sStage = After(play, "--stage");
    const long nFrames = std::stol(After(play, "--frames"));
    EXPECT_EQ(sStage, "푸른숲");
    EXPECT_EQ(nFrames, 600);
    std::vector<std::string> states = ReadLines(dir / After(play, "--state"));
    ASSERT_EQ(states.size(), static_cast<size_t>(nFrames));
    for (size_t i = 0; i < states.size(); ++i) {
        const std::string& s = states[i];
        ASSERT_EQ(JsonNumber(s, "frame", -1), static_cast<long long>(i + 1));
        ASSERT_EQ(JsonNumber(s, "bPlay", -1), 1) << s;
        ASSERT_EQ(JsonNumber(s, "bScreen", -1), SCREEN_NONE) << s;
        ASSERT_EQ(JsonNumber(s, "nStageNo", -1), 1) << s;
        ASSERT_EQ(JsonText(s, "stage"), sStage) << s;
    }
    std::vector<std::string> events = ReadLines(dir / After(play, "--events"));
    bool bSong = false;
    for (const auto& e : events) {
        EXPECT_NE(JsonText(e, "event"), "messagebox") << e;
        EXPECT_NE(JsonText(e, "event"), "open-failed") << e;
        bSong = bSong || (JsonText(e, "event") == "music" && JsonText(e, "op") == "play" &&
                          JsonText(e, "name") == "Stage1.Mid");
    }
    EXPECT_TRUE(bSong) << "the first stage's song was not started";

    // Every file and folder the guide names is there: the checkout's own, and those the copy
    // made in the author's folder.
    for (const auto& sPath : g.paths) {
        bool bMade = sPath.rfind("mygame/", 0) == 0;
        EXPECT_TRUE(PathExists(bMade ? dir / sPath : QUILL_SOURCE_DIR "/" + sPath)) << sPath;
    }
}

} // namespace
