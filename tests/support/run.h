// Running the project's programs from tests.
#pragma once

#include <string>
#include <vector>

struct RUNRESULT {
    int nExit = -1;
    std::string sOut;
    std::string sErr;
};

// Runs a program with arguments (no shell), capturing both outputs.
RUNRESULT RunProgram(const std::string& sProgram, const std::vector<std::string>& args);
// A new empty folder under /tmp, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return sPath; }
    std::string operator/(const std::string& s) const { return sPath + "/" + s; }
    void Write(const std::string& sName, const std::string& sData) const;
    // Removes everything in the folder, which stays, empty.
    void Clear() const;

  private:
    std::string sPath;
};
std::string ReadFile(const std::string& sPath);
// Whether anything (file, folder, link target) is at the path.
bool PathExists(const std::string& sPath);
// Makes one folder; false when it cannot (it exists already, or its parent does not).
bool MakeFolder(const std::string& sPath);
// A number or a text field of one JSON line of the runner's output; nMissing, or an empty text,
// when the line has no such field.
long long JsonNumber(const std::string& sLine, const std::string& sKey, long long nMissing);
std::string JsonText(const std::string& sLine, const std::string& sKey);
// The objects of an array field of one JSON line of the runner's output (objects without nested
// objects, as the runner writes its enemies and shots), each as its own text, so that no field of
// another object is taken for one of it.
std::vector<std::string> JsonObjects(const std::string& sLine, const std::string& sArray);
std::vector<std::string> ReadLines(const std::string& sPath);
