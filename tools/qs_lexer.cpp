/*
 * Turns script source into tokens one at a time, with a single token of lookahead. All reading
 * goes through one byte index, and the line and column counters move along with it, so a token or
 * error can carry its position. Bad input throws a QSERROR, mostly after the offending input has
 * been passed, so a caller can catch it and ask for the next token. Names stay UTF-8, while quoted
 * texts come out as code-page-949 bytes. Entry names have their own reading rule and must be asked
 * for before anything is peeked.
 */
#include "tools/qs_lexer.h"

#include "tools/qs_text.h"

#include <cstdio>

std::string FormatQsError(const QSERROR& e) {
    std::string s = e.pos.pFile ? *e.pos.pFile : std::string("<source>");
    if (e.pos.nLine > 0)
        s += ":" + std::to_string(e.pos.nLine) + ":" + std::to_string(e.pos.nCol);
    return s + ": error: " + e.sMessage;
}

// A leading byte order mark is skipped without Step, so the first real character is still column
// 1.
QSLEXER::QSLEXER(std::shared_ptr<const std::string> pFileName, std::string sSource)
    : pFile(std::move(pFileName)), sText(std::move(sSource)) {
    if (sText.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
}

QSPOS QSLEXER::Here() const {
    QSPOS p;
    p.pFile = pFile;
    p.nLine = nLine;
    p.nCol = nCol;
    return p;
}

void QSLEXER::Fail(const QSPOS& pos, const std::string& sMessage) const {
    throw QSERROR{pos, sMessage};
}

// Works on whole characters, so that a multi-byte one is never split. The index moves only on
// invalid UTF-8, and then only if k is the current position.
std::string QSLEXER::CharAt(size_t k) {
    if (k >= sText.size())
        return "";
    int n = Utf8CharLength(sText, k);
    if (n == 0) {
        // Past the bad byte first, so that the next token starts behind it.
        QSPOS p = Here();
        if (k == i)
            Step(1);
        throw QSERROR{p, "invalid UTF-8 in the source"};
    }
    return sText.substr(k, n);
}

// Advances the column by one however many bytes are passed, so each call must cover exactly one
// character; that is why two-character marks take two Step(1) calls. After a newline the column is
// set to 0 and the final increment makes it 1.
void QSLEXER::Step(size_t nBytes) {
    for (size_t k = 0; k < nBytes; ++k)
        if (sText[i + k] == '\n') {
            ++nLine;
            nCol = 0;
        }
    i += nBytes;
    ++nCol;
}

void QSLEXER::SkipSpace() {
    for (;;) {
        if (i >= sText.size())
            return;
        char c = sText[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            Step(1);
        } else if (c == '/' && i + 1 < sText.size() && sText[i + 1] == '/') {
            while (i < sText.size() && sText[i] != '\n')
                Step(CharAt(i).size());
        } else if (c == '/' && i + 1 < sText.size() && sText[i + 1] == '*') {
            // An unclosed comment is reported where it opens, as the end of the file would tell
            // the writer little.
            QSPOS start = Here();
            Step(1);
            Step(1);
            for (;;) {
                if (i >= sText.size())
                    Fail(start, "comment not closed");
                if (sText[i] == '*' && i + 1 < sText.size() && sText[i + 1] == '/') {
                    Step(1);
                    Step(1);
                    break;
                }
                Step(CharAt(i).size());
            }
        } else {
            return;
        }
    }
}

// The reference points at the stored token, which Next moves out, so copy what must outlive that
// call. If Lex throws, bPeeked stays false and the next call lexes afresh. While a token is held,
// Here() is already behind it; use the token's own pos.
const QSTOKEN& QSLEXER::Peek() {
    if (!bPeeked) {
        peeked = Lex();
        bPeeked = true;
    }
    return peeked;
}

QSTOKEN QSLEXER::Next() {
    if (bPeeked) {
        bPeeked = false;
        return std::move(peeked);
    }
    return Lex();
}

QSTOKEN QSLEXER::Lex() {
    SkipSpace();
    QSTOKEN t;
    t.pos = Here();
    // The token's default kind is End, so asking again at the end keeps returning End.
    if (i >= sText.size())
        return t;
    std::string sChar = CharAt(i);
    unsigned char c = static_cast<unsigned char>(sChar[0]);
    if (c == '"')
        return LexText();
    if (c >= '0' && c <= '9') {
        t.eKind = QSTOK::Number;
        int nBase = 10;
        if (c == '0' && i + 1 < sText.size() && (sText[i + 1] == 'x' || sText[i + 1] == 'X')) {
            nBase = 16;
            Step(1);
            Step(1);
        }
        std::string sDigits;
        // The whole run of name characters is taken before any digit is checked, so "12ab" is one
        // bad number and not a number followed by a name.
        while (i < sText.size()) {
            std::string s = CharAt(i);
            if (!IsNameChar(s))
                break;
            sDigits += s;
            Step(s.size());
        }
        if (sDigits.empty())
            Fail(t.pos, "hexadecimal number without digits");
        long long n = 0;
        for (char d : sDigits) {
            // 99 exceeds either base, so one comparison rejects both foreign characters and hex
            // letters in a decimal number. For 0x1F, n goes 1, then 1 * 16 + 15 = 31.
            int v = (d >= '0' && d <= '9')   ? d - '0'
                    : (d >= 'a' && d <= 'f') ? d - 'a' + 10
                    : (d >= 'A' && d <= 'F') ? d - 'A' + 10
                                             : 99;
            if (v >= nBase)
                Fail(t.pos, "bad number '" + sDigits + "'");
            n = n * nBase + v;
            // Testing after each digit keeps n small enough that the next multiplication cannot
            // overflow.
            if (n > 0xFFFFFFFFFFLL)
                Fail(t.pos, "number too large");
        }
        t.nValue = n;
        t.sText = sDigits;
        return t;
    }
    if (IsNameStart(sChar)) {
        t.eKind = QSTOK::Name;
        while (i < sText.size()) {
            std::string s = CharAt(i);
            if (!IsNameChar(s))
                break;
            t.sText += s;
            Step(s.size());
        }
        return t;
    }
    static const char kPunct[] = "{}()[].,;=+-*/%";
    for (const char* p = kPunct; *p; ++p)
        if (c == static_cast<unsigned char>(*p)) {
            t.eKind = QSTOK::Punct;
            t.sText = sChar;
            Step(1);
            return t;
        }
    // Stepping past the character before throwing keeps the next call from meeting it again.
    Step(sChar.size());
    Fail(t.pos, "unexpected character '" + sChar + "'");
}

// A bad character inside a text is reported once the whole text has been read, so that lexing
// goes on behind it.
QSTOKEN QSLEXER::LexText() {
    QSTOKEN t;
    t.eKind = QSTOK::Text;
    t.pos = Here();
    Step(1);
    bool bBad = false;
    QSERROR first;
    // Hides the member Fail: this one only records the first error and lets the loop run on to the
    // closing quote.
    auto Fail = [&](const QSPOS& pos, const std::string& sMessage) {
        if (!bBad)
            first = QSERROR{pos, sMessage};
        bBad = true;
    };
    for (;;) {
        // Thrown at once, even over a recorded error, since no closing quote is left to look for.
        // The newline is not consumed.
        if (i >= sText.size() || sText[i] == '\n')
            throw QSERROR{t.pos, "text not closed on its line"};
        QSPOS pos = Here();
        int nLen = Utf8CharLength(sText, i);
        if (nLen == 0) {
            Fail(pos, "invalid UTF-8 in the source");
            Step(1);
            continue;
        }
        std::string sChar = sText.substr(i, nLen);
        if (sChar == "\"") {
            Step(1);
            if (bBad)
                throw first;
            return t;
        }
        if (sChar == "\\") {
            if (i + 1 >= sText.size())
                throw QSERROR{t.pos, "text not closed on its line"};
            char e = sText[i + 1];
            if (e == '"' || e == '\\') {
                t.sText += e;
                Step(1);
                Step(1);
            } else if (e == 'n' || e == 't') {
                t.sText += e == 'n' ? '\n' : '\t';
                Step(1);
                Step(1);
            } else if (e == 'x') {
                auto hex = [](char h) {
                    return (h >= '0' && h <= '9')   ? h - '0'
                           : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                           : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                    : -1;
                };
                int a = i + 2 < sText.size() ? hex(sText[i + 2]) : -1;
                int b = i + 3 < sText.size() ? hex(sText[i + 3]) : -1;
                if (a < 0 || b < 0) {
                    Fail(pos, "\\x needs two hexadecimal digits");
                    // Only the backslash is passed; what follows is read as ordinary text.
                    Step(1);
                    continue;
                }
                // The byte goes in as it is, without the encoding check below: \x41 gives 4 * 16 +
                // 1 = 65.
                t.sText += static_cast<char>(a * 16 + b);
                for (int k = 0; k < 4; ++k)
                    Step(1);
            } else {
                Fail(pos, std::string("unknown escape '\\") + e + "'");
                Step(1);
            }
            continue;
        }
        std::string sBytes;
        if (!EncodeCp949Char(sChar, sBytes)) {
            char aCode[16];
            unsigned long cp = 0;
            // The code point, for a message that names the character exactly.
            unsigned char c0 = static_cast<unsigned char>(sChar[0]);
            int nLen = static_cast<int>(sChar.size());
            // Payload bits of the lead byte, then six from each following byte: C3 A9 gives 3 << 6
            // | 0x29 = U+00E9.
            cp = nLen == 2 ? c0 & 0x1F : nLen == 3 ? c0 & 0x0F : c0 & 0x07;
            for (int k = 1; k < nLen; ++k)
                cp = cp << 6 | (static_cast<unsigned char>(sChar[k]) & 0x3F);
            snprintf(aCode, sizeof(aCode), "U+%04lX", cp);
            Fail(pos, "text not encodable in code page 949: '" + sChar + "' (" + aCode + ")");
        }
        t.sText += sBytes;
        Step(sChar.size());
    }
}

QSTOKEN QSLEXER::EntryName() {
    // A peeked token was lexed by the ordinary rules, where a full stop is punctuation, so
    // "Stage1.3" would arrive here only as "Stage1".
    if (bPeeked)
        return Next();
    SkipSpace();
    QSTOKEN t;
    t.pos = Here();
    if (i < sText.size() && sText[i] == '"')
        return LexText();
    t.eKind = QSTOK::Name;
    while (i < sText.size()) {
        std::string s = CharAt(i);
        if (!IsNameChar(s) && s != ".")
            break;
        t.sText += s;
        Step(s.size());
    }
    // Nothing has been consumed here, so the same character is still next.
    if (t.sText.empty())
        Fail(t.pos, "expected an entry name");
    return t;
}
