// Compiled scripts for tests, built by the real quill tool from .qs source text, and the few
// helpers a test needs to run them in a game object.
#pragma once

#include "support/run.h"

#include <string>
#include <vector>

class CGAME;

struct QSFILE {
    std::string sName; // path relative to the folder; subfolders are made as needed
    std::string sText; // UTF-8 source
};

// Writes the sources into DIR and runs `quill script build` on them, in the order given, with
// the output folder DIR (Kipo.O and Kipo.KWI).
RUNRESULT BuildScripts(const TempDir& dir, const std::vector<QSFILE>& files);
// The same for a single source, written as DIR/main.qs.
RUNRESULT BuildScripts(const TempDir& dir, const std::string& sSource);
// The same, failing the running test with quill's messages when the build fails.
void MakeScripts(const TempDir& dir, const std::vector<QSFILE>& files);
void MakeScripts(const TempDir& dir, const std::string& sSource);

// UTF-8 text as the code-page-949 bytes the game compares (fails the test when it cannot be
// encoded).
std::string Cp949(const std::string& sUtf8);

// LoadKeywords on DIR/Kipo.KWI, and RunScript of the entry named in UTF-8 from DIR/Kipo.O.
int LoadScripts(CGAME* pGame, const TempDir& dir);
int RunEntry(CGAME* pGame, const TempDir& dir, const std::string& sEntryUtf8);

// Makes a folder the working directory for the life of the object (the game reads its data
// files from there); the previous one is restored afterwards.
class WorkingDir {
  public:
    explicit WorkingDir(const std::string& sPath);
    ~WorkingDir();
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

  private:
    std::string sOld;
};
