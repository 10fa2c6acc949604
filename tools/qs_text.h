// Text of the script sources: UTF-8 in the source, code page 949 in the compiled files.
#pragma once

#include <string>

// Bytes of the UTF-8 character starting at s[i]; 0 when the bytes there are not valid UTF-8.
int Utf8CharLength(const std::string& s, size_t i);
// Whether a character (its UTF-8 bytes) may stand in a name: letters, digits, '_' and every
// character beyond ASCII.
bool IsNameStart(const std::string& sChar);
bool IsNameChar(const std::string& sChar);

// One UTF-8 character to code page 949; false when it has no encoding there.
bool EncodeCp949Char(const std::string& sUtf8Char, std::string& sOut);
// UTF-8 text to code page 949; false when some character has no encoding.
bool EncodeCp949(const std::string& sUtf8, std::string& sOut);
// Code page 949 to UTF-8 when every byte belongs to a character that converts back to the same
// bytes; false otherwise.
bool DecodeCp949Exact(const std::string& sCp949, std::string& sOut);

// A string literal of the source language that compiles to exactly these bytes: characters that
// convert both ways as themselves, everything else as \xHH escapes.
std::string QuoteCp949(const std::string& sCp949);
