// The bitmap font file (Tavu.Fnt): byte table in docs/formats.md.
#pragma once

#include "../types.h"

#include <cstddef>

constexpr BYTE kabFontMagic[4] = {'Q', 'F', 'N', 'T'};
constexpr int kFontVersion = 1;
constexpr int kFontCellW = 8;
constexpr int kFontCellH = 16;
constexpr size_t kFontHeader = 8;
constexpr int kFontLeadFirst = 0x81, kFontLeadLast = 0xFE;
constexpr int kFontTrailFirst = 0x41, kFontTrailLast = 0xFE;
constexpr int kFontLeads = kFontLeadLast - kFontLeadFirst + 1;
constexpr int kFontTrails = kFontTrailLast - kFontTrailFirst + 1;
constexpr size_t kFontSingleBytes = 256 * kFontCellH; // one byte a row
constexpr size_t kFontDoubleGlyph = 2 * kFontCellH;   // two bytes a row
constexpr size_t kFontFileSize = kFontHeader + kFontSingleBytes +
                                 static_cast<size_t>(kFontLeads) * kFontTrails * kFontDoubleGlyph;
constexpr const char* kpszFontFile = "Tavu.Fnt";
