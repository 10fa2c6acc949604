// Writing the keyword table file: records sorted by name as unsigned bytes, one string pool.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// What the compiler's tag byte says a name is (the game reads no tag).
constexpr BYTE KWI_TAG_CLASS = 1;
constexpr BYTE KWI_TAG_OBJECT = 2;
constexpr BYTE KWI_TAG_ENTRY = 3;

struct KWIRECORD {
    std::string sName; // code-page-949 bytes, no NUL
    short nClass = 0;
    DWORD nValue = 0;
    BYTE bTag = 0;
    DWORD nExtra = 0;
    std::string sAux1; // empty strings share the pool's first byte
    std::string sAux2;
};

// The order the table's binary search needs: byte by byte, bytes as unsigned.
bool KwiNameLess(const std::string& a, const std::string& b);
void SortKwiRecords(std::vector<KWIRECORD>& records);
// The file's bytes for the records as given; sort them first for a table the game can search.
// The pool starts with an empty string (when there are records) and holds every other string
// once, in the order the records first use it.
std::string KwiFileBytes(const std::vector<KWIRECORD>& records);
