#include "png.h"

#include <cstdio>
#include <png.h>

bool WritePngIndexed(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
                     const PALENTRY* pPalette, std::string& sError) {
    std::string sTemp = sPath + ".part";
    FILE* f = fopen(sTemp.c_str(), "wb");
    if (!f) {
        sError = sPath + ": cannot write";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        remove(sTemp.c_str());
        sError = sPath + ": PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, nW, nH, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color aColors[256];
    for (int i = 0; i < 256; ++i)
        aColors[i] = {pPalette[i].peRed, pPalette[i].peGreen, pPalette[i].peBlue};
    png_set_PLTE(png, info, aColors, 256);
    png_write_info(png, info);
    for (int y = 0; y < nH; ++y)
        png_write_row(png, const_cast<png_bytep>(pPixels + static_cast<size_t>(y) * nW));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fclose(f) != 0 || rename(sTemp.c_str(), sPath.c_str()) != 0) {
        remove(sTemp.c_str());
        sError = sPath + ": cannot write";
        return false;
    }
    return true;
}
