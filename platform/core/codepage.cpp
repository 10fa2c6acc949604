// Code page 949 <-> UTF-8 through iconv, used only at the edges (file names, message boxes, logs).
#include "../codepage.h"

#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

std::string Convert(const char* pszTo, const char* pszFrom, const std::string& s, bool* pOk,
                    const char* pszBad) {
    if (pOk)
        *pOk = true;
    iconv_t cd = iconv_open(pszTo, pszFrom);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (pOk)
            *pOk = false;
        return s;
    }
    std::string out;
    out.reserve(s.size() * 2);
    const char* pIn = s.data();
    size_t nIn = s.size();
    char aBuf[256];
    while (nIn > 0) {
        char* pOut = aBuf;
        size_t nOut = sizeof(aBuf);
        size_t r = iconv(cd, const_cast<char**>(&pIn), &nIn, &pOut, &nOut);
        out.append(aBuf, pOut - aBuf);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // An invalid or cut sequence: one replacement for one byte, then go on.
            if (pOk)
                *pOk = false;
            out += pszBad;
            ++pIn;
            --nIn;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Cp949ToUtf8(const std::string& s) {
    return Convert("UTF-8", "CP949", s, nullptr, "\xEF\xBF\xBD");
}

std::string Utf8ToCp949(const std::string& s, bool* pOk) {
    return Convert("CP949", "UTF-8", s, pOk, "?");
}
