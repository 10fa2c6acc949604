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

    HFILE hFile;
    CKWI* pKWI;
    char szText[256];
    BYTE bEof; // a read ran past the end of the file; what it returned was filled with zeros
};
