// The instruction word of the compiled script file: its kinds and the layout of its four fields,
// with the one encoder and decoder the engine, the tools and the tests share.
#pragma once

#include "../platform/types.h"

// Instruction word kinds.
constexpr int SCRIPT_KIND_HEADER = 0;
constexpr int SCRIPT_KIND_END = 1;
constexpr int SCRIPT_KIND_PROPERTY = 2;
constexpr int SCRIPT_KIND_METHOD = 3; // 3 to 7 are all method calls; the compiler writes 3

// One field of the word: its lowest bit and its mask once shifted down.
struct WORDFIELD {
    int nShift;
    DWORD dwMask;
};
// Bits 0-2 kind, 3-11 class id, 12-21 object number, 22-31 member number.
constexpr WORDFIELD kWordKind = {0, 0x7};
constexpr WORDFIELD kWordClass = {3, 0x1FF};
constexpr WORDFIELD kWordObject = {12, 0x3FF};
constexpr WORDFIELD kWordMember = {22, 0x3FF};

constexpr DWORD PutWordField(WORDFIELD f, int n) {
    return (static_cast<DWORD>(n) & f.dwMask) << f.nShift;
}
constexpr int GetWordField(WORDFIELD f, DWORD dw) {
    return static_cast<int>((dw >> f.nShift) & f.dwMask);
}

// An instruction word from its four fields (each cut to its width).
constexpr DWORD ScriptWord(int nKind, int nClass, int nObject, int nMember) {
    return PutWordField(kWordKind, nKind) | PutWordField(kWordClass, nClass) |
           PutWordField(kWordObject, nObject) | PutWordField(kWordMember, nMember);
}

struct WORDFIELDS {
    int nKind, nClass, nObject, nMember;
};
constexpr WORDFIELDS SplitWord(DWORD dw) {
    return {GetWordField(kWordKind, dw), GetWordField(kWordClass, dw),
            GetWordField(kWordObject, dw), GetWordField(kWordMember, dw)};
}
