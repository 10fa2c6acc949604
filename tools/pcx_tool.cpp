// quill pcx: PNG pictures to PCX (palette files, pictures) and back.
#include "png.h"
#include "quill.h"
#include "tools/paths.h"

#include "platform/bitmap.h"
#include "platform/core/libfile.h"
#include "platform/core/pcx.h"
#include "platform/core/rgbfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: quill pcx from-png IN.png OUT.pcx [--map FILE.RGB]\n"
    "       quill pcx to-png IN.pcx OUT.png\n"
    "An indexed PNG keeps its indices and palette; any other PNG is mapped to the colours of\n"
    "the colour map given with --map (alpha is ignored). Palette files (.Plt) are PCX pictures.\n";

// Wrong usage gives exit code 2; failures while converting give 1.
int Usage(const std::string& sWhy) {
    fprintf(stderr, "quill pcx: %s\n", sWhy.c_str());
    fputs(kUsage, stderr);
    return 2;
}

int Fail(const std::string& sWhere, const std::string& sWhat) {
    fprintf(stderr, "%s: error: %s\n", sWhere.c_str(), sWhat.c_str());
    return 1;
}

// Either kind of picture ends up as indices plus a 256-colour palette, and is then encoded the
// same way. For an indexed picture the colour map is only checked against the output path, never
// read.
int FromPng(const std::string& sIn, const std::string& sOut, const std::string& sMap) {
    if (OutputIsInput(sOut, {sIn, sMap}))
        return 1;
    PNGPICTURE pic;
    std::string sError;
    if (!ReadPng(sIn, pic, sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    // PCX keeps its picture bounds in 16-bit fields.
    if (pic.nW > 65535 || pic.nH > 65535)
        return Fail(sIn, "a PCX picture is at most 65535 pixels a side");
    PALENTRY aPal[256] = {};
    std::vector<BYTE> pixels;
    if (pic.bIndexed) {
        // A palette with fewer than 256 colours leaves the remaining entries black.
        for (size_t i = 0; i < pic.aPalette.size() && i < 256; ++i)
            aPal[i] =
                PALENTRY{pic.aPalette[i].peRed, pic.aPalette[i].peGreen, pic.aPalette[i].peBlue, 0};
        pixels = pic.aPixels;
    } else {
        if (sMap.empty())
            return Fail(sIn, "a picture without a palette needs a colour map (--map FILE.RGB)");
        std::vector<BYTE> file;
        // The limit is one byte above kRgbFileSize, so a file that is one byte too long still
        // reaches DecodeRgbMap.
        if (!ReadInputFile(sMap, file, kRgbFileSize + 1, sError))
            return Fail(sMap, "cannot read: " + sError);
        // The same file serves twice: DecodeRgbMap gives the palette stored in the PCX, and
        // CRGBMAP gives the index of each pixel. With two different files the indices would point
        // at the wrong colours.
        if (!DecodeRgbMap(file, aPal, sError))
            return Fail(sMap, sError);
        CRGBMAP map;
        if (!map.Load(sMap.c_str()))
            return Fail(sMap, "cannot load the colour map");
        pixels.resize(static_cast<size_t>(pic.nW) * pic.nH);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Four bytes a pixel, so pixel 3 starts at byte 12. The fourth byte, alpha, is not
            // read.
            const BYTE* p = &pic.aPixels[4 * i];
            pixels[i] = static_cast<BYTE>(map.Color(p[0], p[1], p[2]));
        }
        // Leaves the flags at zero, as in the indexed branch.
        for (auto& e : aPal)
            e.peFlags = 0;
    }
    std::vector<BYTE> out = EncodePcx(pic.nW, pic.nH, pixels.data(), pic.nW, aPal);
    if (out.empty())
        return Fail(sIn, "cannot be written as PCX");
    if (!WriteFileAtomic(sOut, out))
        return Fail(sOut, std::string("cannot write: ") + strerror(errno));
    return 0;
}

int ToPng(const std::string& sIn, const std::string& sOut) {
    if (OutputIsInput(sOut, {sIn}))
        return 1;
    std::vector<BYTE> file;
    std::string sError;
    // 64u << 20 is 67108864 bytes, or 64 MiB.
    if (!ReadInputFile(sIn, file, 64u << 20, sError))
        return Fail(sIn, "cannot read: " + sError);
    PCXPICTURE pic;
    if (!DecodePcx(file, pic, sError))
        return Fail(sIn, sError);
    if (!WritePngIndexed(sOut, pic.nW, pic.nH, pic.aPixels.data(), pic.aPal, sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// argv[1] is the command and the files and options start at argv[2]. Help is looked for before the
// files are counted, so it works without them and returns 0.
int QuillPcx(int argc, char** argv) {
    if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2)
        return Usage("no command");
    const std::string sCommand = argv[1];
    if (sCommand != "from-png" && sCommand != "to-png")
        return Usage("unknown command '" + sCommand + "'");
    if (QuillAsksForHelp(argc - 2, argv + 2)) {
        fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::string> aFile;
    std::string sMap;
    for (int i = 2; i < argc; ++i) {
        // --map counts only for from-png and with a value after it; otherwise it falls through and
        // is reported as an unknown option. If it is given twice, the last one wins. A lone "-" is
        // taken as a file name.
        if (!strcmp(argv[i], "--map") && i + 1 < argc && sCommand == "from-png")
            sMap = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1])
            return Usage(std::string("unknown option ") + argv[i]);
        else
            aFile.push_back(argv[i]);
    }
    if (aFile.size() != 2)
        return Usage("an input and an output file are needed");
    return sCommand == "from-png" ? FromPng(aFile[0], aFile[1], sMap) : ToPng(aFile[0], aFile[1]);
}
