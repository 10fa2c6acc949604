// quill rgb build: a colour map (.RGB) from a PNG, a PCX or a text list of colours.
#include "png.h"
#include "quill.h"
#include "tools/paths.h"

#include "platform/core/libfile.h"
#include "platform/core/pcx.h"
#include "platform/core/rgbfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: quill rgb build INPUT -o FILE.RGB\n"
    "INPUT is a PNG (its palette, or its colours when it has none), a PCX or .Plt picture\n"
    "(its palette), or a text list with one colour 'r g b' (0 to 255) a line and # comments.\n"
    "Colours not given are black. The file format: docs/formats.md.\n";

// Returns 2, the exit code for a wrong command line; a failed conversion exits with 1. A null
// pszWhy prints the usage text alone.
int Usage(const char* pszWhy) {
    if (pszWhy)
        fprintf(stderr, "quill rgb: %s\n", pszWhy);
    fputs(kUsage, stderr);
    return 2;
}

// The result is false in every case, so a reader can report and leave in one statement, as in
// return Fail(...).
bool Fail(const std::string& sWhere, const std::string& sWhat) {
    fprintf(stderr, "%s: error: %s\n", sWhere.c_str(), sWhat.c_str());
    return false;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The size test comes first because s.size() - n would wrap around for a string shorter than the
// ending.
bool EndsWith(const std::string& s, const char* pszEnd) {
    size_t n = strlen(pszEnd);
    return s.size() >= n && s.compare(s.size() - n, n, pszEnd) == 0;
}

// Fills pPal from index 0 and leaves the remaining entries as the caller set them. ReadPng's
// message is printed as it stands, without Fail adding the path again.
bool FromPng(const std::string& sPath, PALENTRY* pPal) {
    PNGPICTURE pic;
    std::string sError;
    if (!ReadPng(sPath, pic, sError)) {
        fprintf(stderr, "%s\n", sError.c_str());
        return false;
    }
    if (pic.bIndexed) {
        for (size_t i = 0; i < pic.aPalette.size() && i < 256; ++i)
            pPal[i] =
                PALENTRY{pic.aPalette[i].peRed, pic.aPalette[i].peGreen, pic.aPalette[i].peBlue, 0};
        return true;
    }
    // A picture without a palette gives its colours in the order they first appear.
    int n = 0;
    // Four bytes make a pixel and the fourth is ignored, so pixels that differ only there count as
    // one colour. Red, blue, red gives entry 0 red and entry 1 blue.
    for (size_t i = 0; i + 3 < pic.aPixels.size(); i += 4) {
        PALENTRY e{pic.aPixels[i], pic.aPixels[i + 1], pic.aPixels[i + 2], 0};
        bool bSeen = false;
        for (int k = 0; k < n && !bSeen; ++k)
            bSeen = pPal[k].peRed == e.peRed && pPal[k].peGreen == e.peGreen &&
                    pPal[k].peBlue == e.peBlue;
        if (bSeen)
            continue;
        // Tested after the search, so a picture with exactly 256 colours passes and only a 257th
        // distinct one fails.
        if (n == 256)
            return Fail(sPath, "more than 256 colours and no palette");
        pPal[n++] = e;
    }
    return true;
}

// Copies the first nColors entries, which relies on nColors being at most 256, the size of the
// caller's array.
bool FromPcx(const std::string& sPath, PALENTRY* pPal) {
    std::vector<BYTE> file;
    std::string sReason;
    if (!ReadInputFile(sPath, file, 64u << 20, sReason))
        return Fail(sPath, "cannot read: " + sReason);
    PCXPICTURE pic;
    std::string sError;
    if (!DecodePcx(file, pic, sError))
        return Fail(sPath, sError);
    for (int i = 0; i < pic.nColors; ++i)
        pPal[i] = pic.aPal[i];
    return true;
}

// Each colour line takes the next entry, so the order of lines is the order of the palette. Unlike
// the colours of a PNG without a palette, repeated colours keep their own entries.
bool FromText(const std::string& sPath, PALENTRY* pPal) {
    std::vector<BYTE> file;
    std::string sReason;
    if (!ReadInputFile(sPath, file, 1u << 20, sReason))
        return Fail(sPath, "cannot read: " + sReason);
    std::string sText(file.begin(), file.end());
    // A UTF-8 byte order mark would otherwise stick to the first word and make its digit test
    // fail. On a text shorter than three bytes, compare simply finds no match.
    if (sText.compare(0, 3, "\xEF\xBB\xBF") == 0)
        sText.erase(0, 3);
    std::istringstream in(sText);
    std::string sLine;
    int nLine = 0;
    int n = 0;
    while (std::getline(in, sLine)) {
        // Blank and comment lines are counted too, so the number in an error message matches the
        // one an editor shows.
        ++nLine;
        const std::string sWhere = sPath + ":" + std::to_string(nLine);
        size_t hash = sLine.find('#');
        if (hash != std::string::npos)
            sLine.erase(hash);
        // Splitting on white space also drops the carriage return of a CRLF line.
        std::istringstream words(sLine);
        std::vector<std::string> aWord;
        for (std::string w; words >> w;)
            aWord.push_back(w);
        if (aWord.empty())
            continue;
        if (aWord.size() != 3)
            return Fail(sWhere, "expected three numbers 'r g b', found " +
                                    std::to_string(aWord.size()) + " words");
        int v[3];
        for (int c = 0; c < 3; ++c) {
            const std::string& w = aWord[c];
            // Digits only and at most three of them, so stoi sees 999 at the most and cannot
            // throw. "256" parses and fails the range test; "-1" and "1000" become -1 and fail
            // there as well.
            bool bDigits = !w.empty() && w.size() <= 3 &&
                           w.find_first_not_of("0123456789") == std::string::npos;
            v[c] = bDigits ? std::stoi(w) : -1;
            if (v[c] < 0 || v[c] > 255)
                return Fail(sWhere, "'" + w + "' is not a number from 0 to 255");
        }
        if (n == 256)
            return Fail(sWhere, "more than 256 colours");
        pPal[n++] =
            PALENTRY{static_cast<BYTE>(v[0]), static_cast<BYTE>(v[1]), static_cast<BYTE>(v[2]), 0};
    }
    if (n == 0)
        return Fail(sPath, "no colours");
    return true;
}

} // namespace

int QuillRgb(int argc, char** argv) {
    if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 2 || strcmp(argv[1], "build") != 0)
        return Usage(argc < 2 ? "no command" : "unknown command");
    if (QuillAsksForHelp(argc - 2, argv + 2)) {
        fputs(kUsage, stdout);
        return 0;
    }
    std::string sIn, sOut;
    for (int i = 2; i < argc; ++i) {
        // When -o is the last word this test fails, and the next branch reports it as an unknown
        // option. A single "-" is taken as an input name.
        if (!strcmp(argv[i], "-o") && i + 1 < argc)
            sOut = argv[++i];
        else if (argv[i][0] == '-' && argv[i][1])
            return Usage((std::string("unknown option ") + argv[i]).c_str());
        else if (sIn.empty())
            sIn = argv[i];
        else
            return Usage("more than one input");
    }
    if (sIn.empty() || sOut.empty())
        return Usage("an input and -o FILE are needed");

    if (OutputIsInput(sOut, {sIn}))
        return 1;
    // Zeroed here, which is what makes the entries a reader does not fill black.
    PALENTRY aPal[256] = {};
    // Only the copy used to pick the reader is lowered; the file is opened under the name as
    // typed. Any other ending is read as a text list.
    const std::string sLower = Lower(sIn);
    bool bOk;
    if (EndsWith(sLower, ".png"))
        bOk = FromPng(sIn, aPal);
    else if (EndsWith(sLower, ".pcx") || EndsWith(sLower, ".plt"))
        bOk = FromPcx(sIn, aPal);
    else
        bOk = FromText(sIn, aPal);
    if (!bOk)
        return 1;
    if (!WriteFileAtomic(sOut, EncodeRgbMap(aPal))) {
        Fail(sOut, std::string("cannot write: ") + strerror(errno));
        return 1;
    }
    return 0;
}
