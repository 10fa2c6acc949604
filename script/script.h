// The reader of one script run.
#pragma once

#include "../platform/types.h"

class CKWI;

class CSCRIPT {
  public:
    CSCRIPT();
    ~CSCRIPT();
    CSCRIPT(const CSCRIPT&) = delete;
    CSCRIPT& operator=(const CSCRIPT&) = delete;

    int Open(const char* pszName, CKWI* pTable);
    void Close();
    int Seek(const char* pszName);
    int ReadChar();
    int ReadShort();
    int ReadLong();
    char* ReadString();
    DWORD ReadWord();
    // Where the next read starts, and a return there: an argument read ahead of its turn is
    // given back when its command stops before reaching it.
    LONG Tell() const;
    void Return(LONG nPos);

    HFILE hFile;
    CKWI* pKWI;
    char szText[256];
    // A read ran past the end of the file; what it returned was filled with zeros. A command
    // whose arguments ran past the end does nothing, and the run stops after it.
    BYTE bEof;
};
