/*
 * Turns a list of records into the bytes of a KWI file: two 32-bit sizes, a pool of zero-ended
 * strings, then records of 23 bytes that refer to the pool by offset. KwiFileBytes keeps the order
 * it is given, so a caller that wants sorted names runs SortKwiRecords first.
 */
#include "tools/kwi_writer.h"

#include <algorithm>
#include <map>

namespace {

// Low byte first on any machine: 0x01020304 gives 04 03 02 01.
void Put32(std::string& s, DWORD n) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
}

} // namespace

// Compares bytes as unsigned, because with a signed char the bytes from 0x80 up would sort before
// the ASCII letters.
bool KwiNameLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

// The sort is stable, so records of the same name keep their order.
void SortKwiRecords(std::vector<KWIRECORD>& records) {
    std::stable_sort(records.begin(), records.end(), [](const KWIRECORD& a, const KWIRECORD& b) {
        return KwiNameLess(a.sName, b.sName);
    });
}

std::string KwiFileBytes(const std::vector<KWIRECORD>& records) {
    std::string sPool;
    std::map<std::string, DWORD> offsets;
    auto place = [&](const std::string& s) -> DWORD {
        // Equal strings share one pool entry.
        auto it = offsets.find(s);
        if (it != offsets.end())
            return it->second;
        DWORD n = static_cast<DWORD>(sPool.size());
        sPool += s;
        sPool += '\0';
        offsets.emplace(s, n);
        return n;
    };
    // Puts the empty string at offset 0. With no records the pool stays empty and the file is 8
    // bytes long.
    if (!records.empty())
        place("");
    std::string sRecords;
    for (const auto& r : records) {
        Put32(sRecords, place(r.sName));
        Put32(sRecords, place(r.sAux1));
        Put32(sRecords, place(r.sAux2));
        sRecords += static_cast<char>(r.bTag);
        WORD nClass = static_cast<WORD>(r.nClass);
        sRecords += static_cast<char>(nClass & 0xFF);
        sRecords += static_cast<char>(nClass >> 8);
        Put32(sRecords, r.nValue);
        Put32(sRecords, r.nExtra);
    }
    std::string sFile;
    Put32(sFile, static_cast<DWORD>(records.size()));
    Put32(sFile, static_cast<DWORD>(sPool.size()));
    return sFile + sPool + sRecords;
}
