// Script argument bytes as the compiler encodes them, for feeding a handler directly.
#pragma once

#include <string>

class ARGS {
  public:
    ARGS& Char(int n) {
        s += static_cast<char>(n);
        return *this;
    }
    ARGS& Short(int n) {
        s += static_cast<char>(n & 0xFF);
        s += static_cast<char>((n >> 8) & 0xFF);
        return *this;
    }
    ARGS& Long(int n) {
        Short(n & 0xFFFF);
        return Short((n >> 16) & 0xFFFF);
    }
    ARGS& Str(const std::string& sText) {
        s += static_cast<char>(sText.size());
        s += sText;
        return *this;
    }
    std::string s;
};
