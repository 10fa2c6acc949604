// Display palette objects.
#include "../display.h"

#include <cstring>

LONG CDDPALETTE::GetEntries(DWORD, DWORD dwBase, DWORD dwCount, PALENTRY* pEntries) {
    // The count is compared with what is left after dwBase, as dwBase + dwCount could wrap. Base
    // 256 with count 0 passes and copies nothing.
    if (!pEntries || dwBase > 256 || dwCount > 256 - dwBase)
        return -1;
    memcpy(pEntries, aEntry + dwBase, dwCount * sizeof(PALENTRY));
    return DD_OK;
}

DWORD CDDPALETTE::AddRef() {
    return ++nRef;
}

DWORD CDDPALETTE::Release() {
    // The count is kept in a local because nRef is gone after the delete.
    DWORD n = --nRef;
    if (n == 0)
        delete this;
    return n;
}

LONG CDDRAW::CreatePalette(DWORD, const PALENTRY* pEntries, CDDPALETTE** ppPalette, void*) {
    if (!ppPalette)
        return -1;
    CDDPALETTE* p = new CDDPALETTE;
    // pEntries must hold all 256 colours.
    if (pEntries)
        memcpy(p->aEntry, pEntries, sizeof(p->aEntry));
    else
        memset(p->aEntry, 0, sizeof(p->aEntry));
    *ppPalette = p;
    return DD_OK;
}
