// Tokens of the script source language.
#pragma once

#include <memory>
#include <string>

struct QSPOS {
    std::shared_ptr<const std::string> pFile;
    int nLine = 0;
    int nCol = 0; // in characters, from 1
};

// A source error, reported as "file:line:col: error: message".
struct QSERROR {
    QSPOS pos;
    std::string sMessage;
};
std::string FormatQsError(const QSERROR& e);

enum class QSTOK { End, Name, Number, Text, Punct };

struct QSTOKEN {
    QSTOK eKind = QSTOK::End;
    std::string sText; // Name: UTF-8; Text: code-page-949 bytes; Punct: the character
    long long nValue = 0;
    QSPOS pos;
    bool Is(const char* pszPunct) const { return eKind == QSTOK::Punct && sText == pszPunct; }
};

class QSLEXER {
  public:
    QSLEXER(std::shared_ptr<const std::string> pFile, std::string sText);
    // Throw QSERROR on bad input.
    const QSTOKEN& Peek();
    QSTOKEN Next();
    // An entry name where one is due: a string literal, or a run of name characters and full
    // stops ("Stage1.3", "Zanbel.시작"). Nothing may have been peeked.
    QSTOKEN EntryName();
    QSPOS Here() const;

  private:
    QSTOKEN Lex();
    QSTOKEN LexText();
    void SkipSpace();
    // The next character's bytes (not consumed); empty at the end.
    std::string CharAt(size_t i);
    void Step(size_t nBytes);
    [[noreturn]] void Fail(const QSPOS& pos, const std::string& sMessage) const;

    std::shared_ptr<const std::string> pFile;
    std::string sText;
    size_t i = 0;
    int nLine = 1;
    int nCol = 1;
    bool bPeeked = false;
    QSTOKEN peeked;
};
