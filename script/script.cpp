// The reader of one script run: the file, the entry's start, and the argument reads.
#include "script.h"

#include "../platform/files.h"
#include "kwi.h"
#include "word.h"

#include <cstring>

// HFILE_ERROR stands for no open file, so Close does nothing before the first Open or when called
// twice.
CSCRIPT::CSCRIPT() : hFile(HFILE_ERROR), pKWI(nullptr), bEof(0) {
    szText[0] = 0;
}

CSCRIPT::~CSCRIPT() {
    Close();
}

// Can be reused, as an earlier file is closed first. The keyword table is borrowed: it must
// outlive the reads and is not freed here.
int CSCRIPT::Open(const char* pszName, CKWI* pTable) {
    Close();
    bEof = 0;
    hFile = _lopen(pszName, OF_READ);
    if (hFile == HFILE_ERROR)
        return 0;
    pKWI = pTable;
    return 1;
}

void CSCRIPT::Close() {
    if (hFile != HFILE_ERROR)
        _lclose(hFile);
    hFile = HFILE_ERROR;
}

// Finds the entry through the table's nValue, then checks that a header word and the same name
// stand at that offset, so a table that does not fit the file is refused. On success the next read
// is the entry's first command word.
int CSCRIPT::Seek(const char* pszName) {
    if (!pKWI || hFile == HFILE_ERROR)
        return 0;
    KWIENTRY* pItem = pKWI->GetItem(pKWI->Find(pszName));
    if (!pItem)
        return 0;
    // Offsets beyond what a signed seek can reach cannot be in the file.
    if (pItem->nValue > 0x7FFFFFFFu)
        return 0;
    LONG nOffset = static_cast<LONG>(pItem->nValue);
    if (_llseek(hFile, nOffset, FILE_BEGIN) != nOffset)
        return 0;
    bEof = 0;
    DWORD dwWord = ReadWord();
    if (bEof || GetWordField(kWordKind, dwWord) != SCRIPT_KIND_HEADER)
        return 0;
    ReadString();
    return !bEof && strcmp(szText, pszName) == 0;
}

namespace {

// Reads nBytes (at most 4) little-endian; bytes past the end of the file read as zero.
DWORD ReadLe(HFILE hFile, int nBytes, BYTE& bEof) {
    BYTE a[4] = {0, 0, 0, 0};
    UINT n = _lread(hFile, a, static_cast<UINT>(nBytes));
    if (n != static_cast<UINT>(nBytes)) {
        bEof = 1;
        // A failed _lread returns HFILE_ERROR, which is huge as a UINT; it counts as no bytes
        // read.
        if (n > static_cast<UINT>(nBytes))
            n = 0;
        for (int i = static_cast<int>(n); i < nBytes; ++i)
            a[i] = 0;
    }
    return static_cast<DWORD>(a[0]) | static_cast<DWORD>(a[1]) << 8 |
           static_cast<DWORD>(a[2]) << 16 | static_cast<DWORD>(a[3]) << 24;
}

} // namespace

// The cast through signed char keeps negatives: byte 0xFF gives -1, not 255.
int CSCRIPT::ReadChar() {
    return static_cast<signed char>(static_cast<BYTE>(ReadLe(hFile, 1, bEof)));
}

int CSCRIPT::ReadShort() {
    return static_cast<short>(static_cast<WORD>(ReadLe(hFile, 2, bEof)));
}

int CSCRIPT::ReadLong() {
    return static_cast<LONG>(ReadLe(hFile, 4, bEof));
}

// Each call overwrites szText, so the text must be used or copied before the next one.
char* CSCRIPT::ReadString() {
    int nLength = static_cast<int>(ReadLe(hFile, 1, bEof));
    UINT n = nLength > 0 ? _lread(hFile, szText, static_cast<UINT>(nLength)) : 0;
    if (n != static_cast<UINT>(nLength)) {
        bEof = 1;
        if (n > static_cast<UINT>(nLength))
            n = 0;
    }
    szText[n] = 0;
    return szText;
}

DWORD CSCRIPT::ReadWord() {
    return ReadLe(hFile, 4, bEof);
}

LONG CSCRIPT::Tell() const {
    return _llseek(hFile, 0, FILE_CURRENT);
}

// Moves the position only; bEof keeps its value.
void CSCRIPT::Return(LONG nPos) {
    _llseek(hFile, nPos, FILE_BEGIN);
}
