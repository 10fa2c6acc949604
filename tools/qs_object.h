// Writing the compiled script file: entries of instruction words and their arguments.
#pragma once

#include "platform/types.h"
#include "script/word.h"

#include <string>

// The bytes of a script file under construction, little-endian throughout.
class SCRIPTIMAGE {
  public:
    DWORD Offset() const { return static_cast<DWORD>(sBytes.size()); }
    // The entry header (a kind-0 word of the given value) and the stored name; returns the
    // entry's offset. Names and texts longer than 255 bytes are cut to 255.
    DWORD BeginEntry(const std::string& sName, DWORD dwHeader = 0);
    void End(DWORD dwEnd = 1) { Word(dwEnd); }
    void Word(DWORD dw);
    void Word(int nKind, int nClass, int nObject, int nMember) {
        Word(ScriptWord(nKind, nClass, nObject, nMember));
    }
    void Char(int n);
    void Short(int n);
    void Long(DWORD n);
    void String(const std::string& s);
    void Bytes(const std::string& s) { sBytes += s; }
    const std::string& Data() const { return sBytes; }

  private:
    std::string sBytes;
};
