/*
 * Appends each value to one growing byte string, low byte first, so an entry's offset is simply
 * the length before its header is written.
 */
#include "tools/qs_object.h"

DWORD SCRIPTIMAGE::BeginEntry(const std::string& sName, DWORD dwHeader) {
    DWORD nOffset = Offset();
    Word(dwHeader);
    String(sName);
    return nOffset;
}

void SCRIPTIMAGE::Word(DWORD dw) {
    Long(dw);
}

void SCRIPTIMAGE::Char(int n) {
    sBytes += static_cast<char>(n & 0xFF);
}

void SCRIPTIMAGE::Short(int n) {
    sBytes += static_cast<char>(n & 0xFF);
    sBytes += static_cast<char>((n >> 8) & 0xFF);
}

void SCRIPTIMAGE::Long(DWORD n) {
    for (int i = 0; i < 4; ++i)
        sBytes += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// One length byte precedes the text, hence the limit; no terminator follows.
void SCRIPTIMAGE::String(const std::string& s) {
    size_t n = s.size() > 255 ? 255 : s.size();
    sBytes += static_cast<char>(n);
    sBytes.append(s, 0, n);
}
