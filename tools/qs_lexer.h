// Tokens of the script source language.
#pragma once

#include <memory>
#include <string>

struct QsPos {
    std::shared_ptr<const std::string> pFile;
    int nLine = 0;
    int nCol = 0; // in characters, from 1
};

// A source error, reported as "file:line:col: error: message".
struct QsError {
    QsPos pos;
    std::string sMessage;
};
std::string FormatQsError(const QsError& e);

enum class QsTok { End, Name, Number, Text, Punct };

struct QsToken {
    QsTok eKind = QsTok::End;
    std::string sText; // Name: UTF-8; Text: code-page-949 bytes; Punct: the character
    long long nValue = 0;
    QsPos pos;
    bool Is(const char* pszPunct) const { return eKind == QsTok::Punct && sText == pszPunct; }
};

class QsLexer {
  public:
    QsLexer(std::shared_ptr<const std::string> pFile, std::string sText);
    // Throw QsError on bad input.
    const QsToken& Peek();
    QsToken Next();
    // An entry name where one is due: a string literal, or a run of name characters and full
    // stops ("Stage1.3", "Zanbel.시작"). Nothing may have been peeked.
    QsToken EntryName();
    QsPos Here() const;

  private:
    QsToken Lex();
    QsToken LexText();
    void SkipSpace();
    // The next character's bytes (not consumed); empty at the end.
    std::string CharAt(size_t i);
    void Step(size_t nBytes);
    [[noreturn]] void Fail(const QsPos& pos, const std::string& sMessage) const;

    std::shared_ptr<const std::string> pFile;
    std::string sText;
    size_t i = 0;
    int nLine = 1;
    int nCol = 1;
    bool bPeeked = false;
    QsToken peeked;
};
