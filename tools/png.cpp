#include "png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <sys/stat.h>

namespace {

// Largest side accepted, so a corrupt header cannot ask for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
// The longest chunk besides the picture data that is read (text, profiles and the like).
constexpr png_alloc_size_t kMaxChunk = 8u << 20;

struct READERROR {
    std::string sMessage;
};

void OnReadError(png_structp png, png_const_charp pszMessage) {
    auto* pError = static_cast<READERROR*>(png_get_error_ptr(png));
    if (pError) {
        std::string s = pszMessage ? pszMessage : "unknown error";
        // libpng's own word for a file that ends early says little to a content author.
        pError->sMessage = s == "Read Error" ? "truncated PNG file" : "bad PNG file: " + s;
    }
    png_longjmp(png, 1);
}

// Warnings are passed over, but for a chunk longer than the limit: libpng only warns and then
// takes the memory all the same, so that one ends the reading.
void OnReadWarning(png_structp png, png_const_charp pszMessage) {
    if (pszMessage && strstr(pszMessage, "chunk data is too large"))
        OnReadError(png, pszMessage);
}

struct FILECLOSER {
    void operator()(FILE* f) const { fclose(f); }
};

// Reads the whole picture once the reader is set up; kept apart from ReadPng so that no C++
// object with a destructor lives in the frame that libpng's error handler jumps back to.
bool ReadRows(png_structp png, png_infop info, PNGPICTURE& picture, std::vector<png_bytep>& aRows,
              READERROR& error) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_uint_32 nW = 0, nH = 0;
    int nDepth = 0, nType = 0;
    png_get_IHDR(png, info, &nW, &nH, &nDepth, &nType, nullptr, nullptr, nullptr);
    if (nW == 0 || nH == 0 || nW > kMaxSide || nH > kMaxSide) {
        error.sMessage =
            "picture size " + std::to_string(nW) + "x" + std::to_string(nH) + " is out of range";
        return false;
    }
    bool bGreyIndexed = nType == PNG_COLOR_TYPE_GRAY && nDepth <= 8;
    picture.bIndexed = nType == PNG_COLOR_TYPE_PALETTE || bGreyIndexed;
    picture.aPalette.clear();
    picture.aAlpha.clear();
    if (nType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pColors = nullptr;
        int nColors = 0;
        png_get_PLTE(png, info, &pColors, &nColors);
        for (int i = 0; i < nColors && i < 256; ++i)
            picture.aPalette.push_back({pColors[i].red, pColors[i].green, pColors[i].blue, 0});
        picture.aAlpha.assign(picture.aPalette.size(), 255);
        png_bytep pTrans = nullptr;
        int nTrans = 0;
        if (png_get_tRNS(png, info, &pTrans, &nTrans, nullptr))
            for (int i = 0; i < nTrans && i < static_cast<int>(picture.aAlpha.size()); ++i)
                picture.aAlpha[i] = pTrans[i];
        if (nDepth < 8)
            png_set_packing(png);
    } else if (bGreyIndexed) {
        // Low-depth grey keeps its levels as indices 0..2^depth-1, with a ramp to match.
        int nLevels = 1 << nDepth;
        for (int i = 0; i < nLevels; ++i) {
            BYTE c = static_cast<BYTE>(i * 255 / (nLevels - 1));
            picture.aPalette.push_back({c, c, c, 0});
        }
        picture.aAlpha.assign(picture.aPalette.size(), 255);
        png_color_16p pTransGrey = nullptr;
        if (png_get_tRNS(png, info, nullptr, nullptr, &pTransGrey) && pTransGrey &&
            pTransGrey->gray < picture.aAlpha.size())
            picture.aAlpha[pTransGrey->gray] = 0;
        if (nDepth < 8)
            png_set_packing(png);
    } else {
        if (nDepth == 16)
            png_set_strip_16(png);
        if (nType == PNG_COLOR_TYPE_GRAY || nType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
        else if (!(nType & PNG_COLOR_MASK_ALPHA))
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t nRowBytes = png_get_rowbytes(png, info);
    size_t nWant = picture.bIndexed ? nW : 4 * static_cast<size_t>(nW);
    if (nRowBytes != nWant) {
        error.sMessage = "unsupported PNG layout";
        return false;
    }
    picture.nW = static_cast<int>(nW);
    picture.nH = static_cast<int>(nH);
    picture.aPixels.assign(nRowBytes * nH, 0);
    aRows.resize(nH);
    for (png_uint_32 y = 0; y < nH; ++y)
        aRows[y] = picture.aPixels.data() + y * nRowBytes;
    png_read_image(png, aRows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool ReadPng(const std::string& sPath, PNGPICTURE& picture, std::string& sError) {
    std::unique_ptr<FILE, FILECLOSER> file(fopen(sPath.c_str(), "rb"));
    // A folder opens for reading but has nothing to read.
    struct stat st;
    if (!file || (fstat(fileno(file.get()), &st) == 0 && S_ISDIR(st.st_mode))) {
        sError = sPath + ": error: cannot open: " + strerror(file ? EISDIR : errno);
        return false;
    }
    png_byte aSignature[8] = {};
    if (fread(aSignature, 1, 8, file.get()) != 8 || png_sig_cmp(aSignature, 0, 8) != 0) {
        sError = sPath + ": error: not a PNG file";
        return false;
    }
    READERROR error;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnReadError, OnReadWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        sError = sPath + ": error: out of memory";
        return false;
    }
    png_init_io(png, file.get());
    png_set_sig_bytes(png, 8);
    // A chunk other than the picture data is refused by its length before memory is taken for
    // it, so a small file cannot ask for gigabytes.
    png_set_chunk_malloc_max(png, kMaxChunk);
    std::vector<png_bytep> aRows;
    bool bOk = ReadRows(png, info, picture, aRows, error);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!bOk) {
        picture = PNGPICTURE();
        sError = sPath + ": error: " + error.sMessage;
        return false;
    }
    return true;
}

namespace {

// One writer for both layouts: the palette is used only for indexed pictures.
bool WritePng(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
              const PALENTRY* pPalette, int nTransparent, std::string& sError) {
    std::string sTemp = sPath + ".part";
    FILE* f = fopen(sTemp.c_str(), "wb");
    if (!f) {
        sError = sPath + ": error: cannot write";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(f);
        remove(sTemp.c_str());
        sError = sPath + ": error: PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, nW, nH, 8, pPalette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color aColors[256];
    if (pPalette) {
        for (int i = 0; i < 256; ++i)
            aColors[i] = {pPalette[i].peRed, pPalette[i].peGreen, pPalette[i].peBlue};
        png_set_PLTE(png, info, aColors, 256);
        if (nTransparent >= 0 && nTransparent < 256) {
            png_byte aAlpha[256];
            for (int i = 0; i < 256; ++i)
                aAlpha[i] = i == nTransparent ? 0 : 255;
            png_set_tRNS(png, info, aAlpha, nTransparent + 1, nullptr);
        }
    }
    png_write_info(png, info);
    size_t nRow = static_cast<size_t>(nW) * (pPalette ? 1 : 4);
    for (int y = 0; y < nH; ++y)
        png_write_row(png, const_cast<png_bytep>(pPixels + static_cast<size_t>(y) * nRow));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fclose(f) != 0 || rename(sTemp.c_str(), sPath.c_str()) != 0) {
        remove(sTemp.c_str());
        sError = sPath + ": error: cannot write";
        return false;
    }
    return true;
}

} // namespace

bool WritePngIndexed(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
                     const PALENTRY* pPalette, std::string& sError, int nTransparent) {
    return WritePng(sPath, nW, nH, pPixels, pPalette, nTransparent, sError);
}

bool WritePngRgba(const std::string& sPath, int nW, int nH, const BYTE* pPixels,
                  std::string& sError) {
    return WritePng(sPath, nW, nH, pPixels, nullptr, -1, sError);
}
