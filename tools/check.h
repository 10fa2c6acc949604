// quill check: a data folder read as the game reads it, against the scripts that name its files.
#pragma once

#include "qs_compiler.h"

#include <string>
#include <vector>

struct CHECKRESULT {
    std::vector<std::string> messages; // "file:line: error|warning: ..." in the order found
    int nErrors = 0;
    int nWarnings = 0;
};

// Checks the data folder sDir; sources are the script files (.qs) the folder's scripts were
// compiled from, for the files and entries they name. Relative paths are taken from the working
// directory and kept as given in the messages. sShownDir names the folder in messages (sDir when
// empty).
CHECKRESULT CheckDataFolder(const std::string& sDir, const std::vector<std::string>& sources,
                            const std::string& sShownDir = {});

// The line table "quill script build" writes beside the compiled files as "Kipo.LIN": for each
// offset of "Kipo.O" where an entry, an instruction word or an argument starts, the source file
// and line it was written at. Text: "quill line table 1", the files as "file PATH" lines, then
// one "OFFSET FILE LINE" line each, FILE counting the file lines from 0.
std::string LineTableText(const std::vector<QSLINE>& lines);
