// The game's texts are code-page-949 bytes; the programs' command lines and outputs are UTF-8.
#pragma once

#include <string>

// Code page 949 <-> UTF-8 (iconv). Bytes that do not convert become U+FFFD / '?'.
std::string Cp949ToUtf8(const std::string& s);
std::string Utf8ToCp949(const std::string& s, bool* pOk = nullptr);
