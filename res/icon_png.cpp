// quill-icon: writes the program icon "KIPOICON" as a PNG picture of a given size, each pixel of
// the 32 x 32 art a square block, for the desktop's icon theme.
#include "../tools/png.h"
#include "icon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const ICONART* pArt = FindIconArt("KIPOICON");
    int nSize = argc == 3 ? atoi(argv[2]) : 0;
    if (!pArt || nSize < pArt->nW || nSize % pArt->nW != 0) {
        fprintf(stderr, "usage: quill-icon FILE.png SIZE (a whole multiple of 32)\n");
        return 2;
    }
    int k = nSize / pArt->nW;
    std::vector<BYTE> px(static_cast<size_t>(nSize) * nSize * 4);
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x) {
            const char* pszRow = pArt->apszRows[y / k];
            const char* pKey = strchr(pArt->pszKeys, pszRow[x / k]);
            uint32_t c = (pKey && *pKey) ? pArt->auRgba[pKey - pArt->pszKeys] : 0;
            BYTE* p = &px[(static_cast<size_t>(y) * nSize + x) * 4];
            p[0] = static_cast<BYTE>(c >> 24);
            p[1] = static_cast<BYTE>(c >> 16);
            p[2] = static_cast<BYTE>(c >> 8);
            p[3] = static_cast<BYTE>(c);
        }
    std::string sError;
    if (!WritePngRgba(argv[1], nSize, nSize, px.data(), sError)) {
        fprintf(stderr, "quill-icon: %s\n", sError.c_str());
        return 1;
    }
    return 0;
}
