// File-system checks the quill commands share: inputs that are folders, outputs that are inputs.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// True when the path names a folder (following links).
bool IsFolder(const std::string& sPath);
// True when both paths name one existing file, however they are spelled (links included).
bool SameFile(const std::string& sA, const std::string& sB);
// Prints "OUT: error: would replace the input IN" and returns true when the output is one of
// the inputs.
bool OutputIsInput(const std::string& sOut, const std::vector<std::string>& inputs);
// Reads a whole file of at most nMax bytes. On failure sReason says why, in the words of
// strerror where the system gives one ("Is a directory", "No such file or directory").
bool ReadInputFile(const std::string& sPath, std::vector<BYTE>& data, size_t nMax,
                   std::string& sReason);
