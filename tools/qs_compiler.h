// The script compiler: .qs sources (UTF-8) to the compiled script file and its keyword table.
#pragma once

#include <string>
#include <vector>

struct QSSOURCE {
    std::string sPath; // for messages, and the folder that includes are read from
    std::string sText;
};

// Where a piece of the compiled script was written: an instruction word, or an argument behind it.
struct QSLINE {
    unsigned nOffset = 0; // in "Kipo.O"
    std::string sFile;    // the source as it was named
    int nLine = 0;
};

struct QSOUTPUT {
    std::string sObject;            // the bytes of "Kipo.O"
    std::string sKeywords;          // the bytes of "Kipo.KWI"
    std::vector<std::string> files; // every source file read, includes too, as they were named
    std::vector<QSLINE> lines;      // in the order of their offsets
};

// Compiles the sources in order (includes are read from disk, each file once). On failure
// returns false with one "file:line:col: error: ..." line per error.
bool CompileQs(const std::vector<QSSOURCE>& sources, QSOUTPUT& out,
               std::vector<std::string>& errors);
// The same for source files on disk.
bool CompileQsFiles(const std::vector<std::string>& paths, QSOUTPUT& out,
                    std::vector<std::string>& errors);

// Where a keyword table's string pool first holds the string s (followed by its NUL), or npos.
// A source's pool(...) places every string that its name(...) gives no offset for there.
size_t QsPoolOffset(const std::string& sPool, const std::string& s);

// Source-language words that no name may take.
bool IsQsReserved(const std::string& sName);
