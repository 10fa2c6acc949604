// The keyword table: names of classes, objects and script entries with their ids and values.
#pragma once

#include "../platform/types.h"

struct KWIENTRY {
    char* pszName;
    BYTE bTag;
    char* pszAux2;
    DWORD nExtra;
    DWORD nValue;
    short nClass;
    char* pszAux1;
};

class CKWI {
  public:
    CKWI();
    ~CKWI();
    CKWI(const CKWI&) = delete;
    CKWI& operator=(const CKWI&) = delete;

    int Load(const char* pszPath);
    int Find(const char* pszName) const;
    KWIENTRY* GetItem(int nIndex) const;

    KWIENTRY* pEntry;
    char* pPool;
    int nCount;
};
