// Writing the pack container (docs/pack.md).
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

struct PACKENTRYDATA {
    std::string sName; // code page 949, at most 255 bytes
    BYTE bKind = 0;    // PACK_ kind
    std::vector<BYTE> aData;
};

// The bytes of a whole pack; false with a message naming sWhat when it cannot be addressed.
bool EncodePack(const std::vector<PACKENTRYDATA>& aEntry, const std::string& sWhat,
                std::vector<BYTE>& aBytes, std::string& sError);
// Writes bytes to a temporary file beside sPath and renames it over sPath, so a failed write
// leaves no file behind. False with a message naming sPath on failure.
bool WriteFileAtomically(const std::string& sPath, const std::vector<BYTE>& aBytes,
                         std::string& sError);
