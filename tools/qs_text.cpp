/*
 * Moves script text between UTF-8 and code page 949 one character at a time, so that a conversion
 * either keeps every character or fails. Both directions go through two shared iconv descriptors,
 * opened on first use and reset before each run. Decoding depends on encoding: a two-byte pair
 * counts as a character only if its UTF-8 form encodes back to the same pair. Quoting uses that
 * same test to choose between showing a character and escaping its bytes.
 */
#include "tools/qs_text.h"

#include <cerrno>
#include <cstdio>
#include <iconv.h>

namespace {

// One conversion descriptor per direction, kept for the life of the process.
class CONVERTER {
  public:
    // iconv_open returns (iconv_t)-1 on failure. Ok() tests for that value, so a failed open makes
    // Run return false and leaves the destructor nothing to close.
    CONVERTER(const char* pszTo, const char* pszFrom) : cd(iconv_open(pszTo, pszFrom)) {}
    ~CONVERTER() {
        if (Ok())
            iconv_close(cd);
    }
    CONVERTER(const CONVERTER&) = delete;
    CONVERTER& operator=(const CONVERTER&) = delete;
    bool Ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
    // Converts the whole input; false when any of it does not convert.
    bool Run(const std::string& sIn, std::string& sOut) {
        sOut.clear();
        if (!Ok())
            return false;
        // Puts the descriptor back in its initial state, because an earlier Run may have returned
        // in the middle of a conversion.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* pIn = const_cast<char*>(sIn.data());
        size_t nIn = sIn.size();
        char aBuf[64];
        while (nIn > 0) {
            char* pOut = aBuf;
            size_t nOut = sizeof(aBuf);
            size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
            sOut.append(aBuf, pOut - aBuf);
            // E2BIG only means that aBuf is full: iconv has advanced pIn and nIn, so the next pass
            // goes on from there. Other errors mean an invalid or cut-off sequence.
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
            if (r != static_cast<size_t>(-1) && r > 0)
                return false; // a character replaced by an approximation
        }
        char* pOut = aBuf;
        size_t nOut = sizeof(aBuf);
        if (iconv(cd, nullptr, nullptr, &pOut, &nOut) == static_cast<size_t>(-1))
            return false;
        sOut.append(aBuf, pOut - aBuf);
        return true;
    }

  private:
    iconv_t cd;
};

CONVERTER& ToCp949() {
    static CONVERTER c("CP949", "UTF-8");
    return c;
}

CONVERTER& FromCp949() {
    static CONVERTER c("UTF-8", "CP949");
    return c;
}

bool IsAsciiLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

} // namespace

// Rebuilds the code point and then checks it. EA B0 80 gives 0xA, 0x2B0, then 0xAC00, so the
// result is 3.
int Utf8CharLength(const std::string& s, size_t i) {
    if (i >= s.size())
        return 0;
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n;
    unsigned long nMin;
    unsigned long cp;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        nMin = 0x80;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        nMin = 0x800;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        nMin = 0x10000;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (d & 0x3F);
    }
    // nMin refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values above
    // 0x10FFFF are not valid UTF-8 either.
    if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool IsNameStart(const std::string& sChar) {
    unsigned char c = static_cast<unsigned char>(sChar[0]);
    return c >= 0x80 || IsAsciiLetter(c);
}

bool IsNameChar(const std::string& sChar) {
    unsigned char c = static_cast<unsigned char>(sChar[0]);
    return IsNameStart(sChar) || (c >= '0' && c <= '9');
}

// ASCII is copied without iconv. An empty input converts to nothing, and the test for empty output
// turns that into false.
bool EncodeCp949Char(const std::string& sUtf8Char, std::string& sOut) {
    if (sUtf8Char.size() == 1 && static_cast<unsigned char>(sUtf8Char[0]) < 0x80) {
        sOut = sUtf8Char;
        return true;
    }
    return ToCp949().Run(sUtf8Char, sOut) && !sOut.empty();
}

// sOut is cleared before sUtf8 is read, so the two must be different strings. On failure sOut
// keeps the characters encoded before the bad one.
bool EncodeCp949(const std::string& sUtf8, std::string& sOut) {
    sOut.clear();
    for (size_t i = 0; i < sUtf8.size();) {
        int n = Utf8CharLength(sUtf8, i);
        std::string sChar;
        if (n == 0 || !EncodeCp949Char(sUtf8.substr(i, n), sChar))
            return false;
        sOut += sChar;
        i += n;
    }
    return true;
}

namespace {

// The UTF-8 text of the code-page-949 character at s[i] and its length in bytes, when it
// converts and converts back to the same bytes; 0 otherwise.
int DecodeOne(const std::string& s, size_t i, std::string& sOut) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        sOut.assign(1, static_cast<char>(c));
        return 1;
    }
    if (c < 0x81 || c > 0xFE || i + 1 >= s.size())
        return 0;
    std::string sPair = s.substr(i, 2);
    std::string sBack;
    // The pair must give exactly one UTF-8 character, so the length of the first one has to equal
    // the length of the whole result.
    if (!FromCp949().Run(sPair, sOut) || Utf8CharLength(sOut, 0) != static_cast<int>(sOut.size()))
        return 0;
    if (!EncodeCp949Char(sOut, sBack) || sBack != sPair)
        return 0;
    return 2;
}

} // namespace

bool DecodeCp949Exact(const std::string& sCp949, std::string& sOut) {
    sOut.clear();
    for (size_t i = 0; i < sCp949.size();) {
        std::string sChar;
        int n = DecodeOne(sCp949, i, sChar);
        if (n == 0)
            return false;
        sOut += sChar;
        i += n;
    }
    return true;
}

// Bytes 41 FF 0A become "A\xFF\n" with the quotes included. A high byte that starts no exact pair
// is escaped alone, and the byte after it is then examined afresh.
std::string QuoteCp949(const std::string& sCp949) {
    std::string s = "\"";
    for (size_t i = 0; i < sCp949.size();) {
        unsigned char c = static_cast<unsigned char>(sCp949[i]);
        std::string sChar;
        int n = c >= 0x80 ? DecodeOne(sCp949, i, sChar) : 0;
        if (n == 2) {
            s += sChar;
            i += 2;
            continue;
        }
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\t') {
            s += "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char a[8];
            snprintf(a, sizeof(a), "\\x%02X", c);
            s += a;
        }
        ++i;
    }
    return s + "\"";
}
