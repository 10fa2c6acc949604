// Read-only data files. Names are the data's own: '\' separates folders, letters may differ in
// case from the file on disk and may be code-page-949 bytes.
#pragma once

#include "types.h"

constexpr HFILE HFILE_ERROR = -1;
constexpr int OF_READ = 0;
constexpr int FILE_BEGIN = 0;
constexpr int FILE_CURRENT = 1;
constexpr int FILE_END = 2;

HFILE _lopen(const char* pszName, int nMode);
UINT _lread(HFILE hFile, void* pBuf,
            UINT nBytes); // bytes read; 0 at the end, HFILE_ERROR on a bad handle
LONG _llseek(HFILE hFile, LONG nOffset, int nOrigin); // new position or HFILE_ERROR
HFILE _lclose(HFILE hFile);
