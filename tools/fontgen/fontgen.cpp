// Builds the game's bitmap font from GNU Unifont: code page 949 in 8 x 16 cells, a double-byte
// character in two. Usage: quill-fontgen UNIFONT.hex OUT.Fnt
#include "platform/core/fontfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Rows run from top to bottom with the leftmost pixel in the highest bit. In a 16-pixel glyph, row
// y is the byte pair rows[2 * y] and rows[2 * y + 1].
struct GLYPH {
    int nW = 0;             // 8 or 16
    std::vector<BYTE> rows; // 16 rows, nW / 8 bytes each
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads lines of the form CODE:HEX into the map and gives up at the first malformed one, naming
// its line. When a code appears twice the later line wins.
bool ReadUnifont(const char* pszPath, std::map<unsigned, GLYPH>& glyphs) {
    std::ifstream in(pszPath);
    if (!in) {
        fprintf(stderr, "%s: error: cannot open (%s)\n", pszPath, strerror(errno));
        return false;
    }
    std::string line;
    int nLine = 0;
    while (std::getline(in, line)) {
        ++nLine;
        // getline removes only the line feed, so a file with CR LF endings would otherwise have
        // one digit too many on each line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        std::string hex = colon == std::string::npos ? "" : line.substr(colon + 1);
        unsigned cp = 0;
        // 32 digits are 16 rows of one byte and 64 are 16 rows of two. At most six digits are
        // allowed for the code, which covers all of Unicode and cannot overflow cp.
        bool bOk = colon != std::string::npos && colon > 0 && colon <= 6 &&
                   (hex.size() == 32 || hex.size() == 64);
        for (size_t i = 0; bOk && i < colon; ++i) {
            int d = HexDigit(line[i]);
            bOk = d >= 0;
            // For a bad digit d is -1 and cp becomes meaningless, but bOk is already false, so the
            // loop ends and the line is refused before cp is used.
            cp = cp * 16 + static_cast<unsigned>(d);
        }
        GLYPH g;
        g.nW = hex.size() == 64 ? 16 : 8;
        for (size_t i = 0; bOk && i + 1 < hex.size(); i += 2) {
            int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            bOk = hi >= 0 && lo >= 0;
            g.rows.push_back(static_cast<BYTE>(hi * 16 + lo));
        }
        if (!bOk) {
            fprintf(stderr, "%s:%d: error: not a glyph line 'CODE:HEX' of 32 or 64 digits\n",
                    pszPath, nLine);
            return false;
        }
        glyphs[cp] = std::move(g);
    }
    return true;
}

// The Unicode character of a code-page-949 byte pair, or 0 when it has none.
unsigned Cp949Char(iconv_t cd, BYTE lead, BYTE trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8];
    char* pIn = in;
    size_t nIn = 2;
    char* pOut = reinterpret_cast<char*>(out);
    size_t nOut = sizeof(out);
    // Puts the converter back in its starting state, so that a pair that failed before has no
    // effect on this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    // Exactly one character of four bytes must come out and both input bytes must be used up. The
    // output buffer has room for two, so a pair that converts to two characters is seen and counts
    // as having none.
    if (r == static_cast<size_t>(-1) || nIn != 0 || sizeof(out) - nOut != 4)
        return 0;
    // Puts the bytes together lowest first, whatever the byte order of the machine. The pair B0 A1
    // gives 00 AC 00 00, which is U+AC00.
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<unsigned>(out[3]) << 24);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s UNIFONT.hex OUT.Fnt\n", argv[0]);
        return 2;
    }
    std::map<unsigned, GLYPH> glyphs;
    if (!ReadUnifont(argv[1], glyphs))
        return 1;
    auto find = [&](unsigned cp) -> const GLYPH* {
        auto it = glyphs.find(cp);
        return it == glyphs.end() ? nullptr : &it->second;
    };
    // The replacement must be 8 pixels wide because it fills a single cell, and for pairs is drawn
    // once in each of two. The pointer stays valid since the map is not changed after reading.
    const GLYPH* pBad = find(0xFFFD);
    if (!pBad || pBad->nW != 8) {
        fprintf(stderr, "%s: error: no 8-pixel replacement glyph U+FFFD\n", argv[1]);
        return 1;
    }
    // Naming the byte order in the target keeps a byte order mark out of the output, which would
    // break the test for exactly four bytes.
    iconv_t cd = iconv_open("UTF-32LE", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        fprintf(stderr, "%s: error: iconv knows no CP949\n", argv[0]);
        return 1;
    }

    // The buffer starts as zeros, so cells that are skipped below, such as those of the control
    // bytes, come out blank.
    std::vector<BYTE> out(kFontFileSize, 0);
    memcpy(out.data(), kabFontMagic, 4);
    // The version is stored low byte first, independent of the machine.
    out[4] = kFontVersion & 0xFF;
    out[5] = kFontVersion >> 8;
    out[6] = kFontCellW;
    out[7] = kFontCellH;
    // Single bytes: printable ASCII as itself, control bytes blank, the rest the replacement.
    for (int c = 0; c < 256; ++c) {
        const GLYPH* g = c >= 0x20 && c < 0x7F ? find(static_cast<unsigned>(c)) : nullptr;
        if (c < 0x20 || c == 0x7F)
            continue;
        // An ASCII character that is missing or 16 pixels wide also gets the replacement; a wide
        // one would not fit the cell.
        if (!g || g->nW != 8)
            g = pBad;
        memcpy(&out[kFontHeader + c * kFontCellH], g->rows.data(), kFontCellH);
    }
    // Pairs: the character's glyph, an 8-pixel one centred in the two cells, the replacement
    // twice for a pair with no character.
    int nMapped = 0;
    for (int lead = kFontLeadFirst; lead <= kFontLeadLast; ++lead)
        for (int trail = kFontTrailFirst; trail <= kFontTrailLast; ++trail) {
            // Pairs follow the single bytes, ordered by lead and then by trail. The first pair has
            // index 0, the next trail adds 1 and the next lead adds kFontTrails.
            BYTE* p = &out[kFontHeader + kFontSingleBytes +
                           ((lead - kFontLeadFirst) * kFontTrails + (trail - kFontTrailFirst)) *
                               kFontDoubleGlyph];
            unsigned cp = Cp949Char(cd, static_cast<BYTE>(lead), static_cast<BYTE>(trail));
            // A pair can have a character for which the font holds no glyph. It gets the
            // replacement too and is not counted in nMapped.
            const GLYPH* g = cp ? find(cp) : nullptr;
            if (g)
                ++nMapped;
            for (int y = 0; y < kFontCellH; ++y) {
                if (!g) {
                    p[2 * y] = pBad->rows[y];
                    p[2 * y + 1] = pBad->rows[y];
                } else if (g->nW == 16) {
                    p[2 * y] = g->rows[2 * y];
                    p[2 * y + 1] = g->rows[2 * y + 1];
                } else {
                    // Moves the row four pixels to the right across the cell border: 0xFF becomes
                    // 0x0F in the left cell and 0xF0 in the right one. The cast drops the bits
                    // shifted out at the top.
                    p[2 * y] = static_cast<BYTE>(g->rows[y] >> 4);
                    p[2 * y + 1] = static_cast<BYTE>(g->rows[y] << 4);
                }
            }
        }
    iconv_close(cd);
    // A file can be well formed and still hold few of the characters needed. The count catches
    // that before anything is written.
    if (nMapped < 10000) {
        fprintf(stderr, "%s: error: only %d code-page-949 characters found; is this Unifont?\n",
                argv[1], nMapped);
        return 1;
    }

    // Written beside the target and then renamed, so a failed run never leaves a half-written font
    // under the final name. The process number keeps two runs from sharing a temporary file.
    std::string sTemp = std::string(argv[2]) + ".tmp" + std::to_string(getpid());
    FILE* f = fopen(sTemp.c_str(), "wb");
    bool bOk = f && fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose stands before bOk so that the file is closed even after a short write. Its result
    // counts because buffered data may fail to reach the disk only then.
    bOk = f && fclose(f) == 0 && bOk;
    if (!bOk || rename(sTemp.c_str(), argv[2]) != 0) {
        fprintf(stderr, "%s: error: cannot write (%s)\n", argv[2], strerror(errno));
        remove(sTemp.c_str());
        return 1;
    }
    return 0;
}
