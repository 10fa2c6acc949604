// quill check: a data folder read as the game reads it, against the scripts that name its files.
#pragma once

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
