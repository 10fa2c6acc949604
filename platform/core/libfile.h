// Whole files for the library's own formats (pictures, colour maps, the font).
#pragma once

#include "../types.h"

#include <cstddef>
#include <string>
#include <vector>

// Reads a data file named as the data names it (through the data file layer). False when it
// cannot be opened or read, or is larger than nMax bytes.
bool ReadDataFile(const char* pszName, std::vector<BYTE>& data, size_t nMax);
// Reads a file by its path on disk. False when it cannot be read or is larger than nMax bytes.
bool ReadDiskFile(const std::string& sPath, std::vector<BYTE>& data, size_t nMax);
// Writes a file through a temporary file and a rename, so no half-written file is left.
bool WriteFileAtomic(const std::string& sPath, const std::vector<BYTE>& data);
