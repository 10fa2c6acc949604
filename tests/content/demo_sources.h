// Copies of the demo's sources changed for a test: the stage list cut down to the last stage, and
// entries taken out of a script, built into a data folder of their own.
#pragma once

#include "support/pack_fixture.h"
#include "support/run.h"

#include <filesystem>
#include <string>
#include <vector>

// Removes the entry "항목 NAME {" … "}" from a script's text; false when there is none.
inline bool EraseEntry(std::string& sText, const std::string& sName) {
    size_t n = sText.find("항목 " + sName + " {\n");
    if (n == std::string::npos)
        return false;
    size_t nEnd = sText.find("\n}\n", n);
    if (nEnd == std::string::npos)
        return false;
    sText.erase(n, nEnd + 3 - n);
    return true;
}

// Builds the demo with only its last stage, less the entries named, into dir/data; returns an
// empty text on success, else what went wrong.
inline std::string BuildLastStageOnly(const TempDir& dir, const std::vector<std::string>& erase) {
    namespace fs = std::filesystem;
    std::string sSrc = dir / "src";
    fs::copy(QUILL_BINARY_DIR "/content/src", sSrc, fs::copy_options::recursive);
    std::string sText = ReadFile(sSrc + "/scripts/zanbel.qs");
    const std::string sFirst = "무대.스테이지(1, \"푸른숲\");";
    size_t n = sText.find(sFirst);
    if (n == std::string::npos)
        return "the stage list has changed";
    sText.replace(n, sFirst.size(), "무대.스테이지(1, \"달빛봉우리\");");
    for (const char* psz :
         {"    무대.스테이지(2, \"노을해안\");\n", "    무대.스테이지(3, \"달빛봉우리\");\n"}) {
        size_t k = sText.find(psz);
        if (k == std::string::npos)
            return std::string("the stage list has changed: ") + psz;
        sText.erase(k, std::string(psz).size());
    }
    dir.Write("src/scripts/zanbel.qs", sText);
    std::string sStage = ReadFile(sSrc + "/scripts/stage3.qs");
    for (const auto& s : erase)
        if (!EraseEntry(sStage, s))
            return s + ": the last stage has changed";
    dir.Write("src/scripts/stage3.qs", sStage);
    RUNRESULT r = RunQuill({"data", "build", sSrc, dir / "data"});
    return r.nExit == 0 ? "" : r.sErr;
}
